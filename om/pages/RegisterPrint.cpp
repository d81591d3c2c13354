// The pages of one register record or one list line: organizations,
// profiles, and an SSI's record, registration, attached groups and group
// include table. Every text field of a record is read through OmRecordText:
// its length word is the gateway's and may claim more than the field holds,
// and its bytes may be any.
#include "om/pages/RegisterPrint.h"
#include "om/OmGroups.h"

#include "om/pages/OmPages.h"
#include "om/pages/RegisterAccess.h"
#include "om/pages/RegisterTexts.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

using Line = CBoundedString<128>;

// One row of a lookup table: a numeric code from a record and the fixed text printed for it.
struct NameEntry {
    std::uint32_t value;
    const char* text;
};

// Searches the table from the start and returns the text of the first row whose value matches.
// When no row matches, the caller's fallback is returned unchanged, and that fallback may be
// nullptr, as the security-set line uses it.
template <std::size_t N> const char* NameOf(const NameEntry (&names)[N], std::uint32_t value, const char* other)
{
    for (const NameEntry& entry : names)
        if (entry.value == value)
            return entry.text;
    return other;
}

constexpr NameEntry kSsiKindNames[] = {
    { SSI_KIND_MOBILE, "Mobile" },
    { SSI_KIND_GROUP, "Group" },
    { SSI_KIND_APPLICATION, "Application" },
    { SSI_KIND_DIAL_IN, "DialIn" },
    { SSI_KIND_EMERGENCY, "Emergency" },
};
constexpr NameEntry kSsiListKindNames[] = {
    { SSI_KIND_MOBILE, "Mobile" },
    { SSI_KIND_GROUP, "Group " },
    { SSI_KIND_APPLICATION, "Appl. " },
    { SSI_KIND_DIAL_IN, "DialIn" },
    { SSI_KIND_EMERGENCY, "Emerg." },
};
constexpr NameEntry kIncludeKindNames[] = {
    { SSI_KIND_MOBILE, "Mob." },
    { SSI_KIND_GROUP, "Grp." },
    { SSI_KIND_APPLICATION, "Appl" },
    { SSI_KIND_DIAL_IN, "Dial" },
    { SSI_KIND_EMERGENCY, "Emrg" },
};
// Keyed by the profile's securityMode; any value without a row prints as "Reserved".
constexpr NameEntry kSecurityModeNames[] = {
    { 0, "Auth=No AIE=No (Class 1)" },
    { 1, "Auth=Opt AIE=No (Class 1)" },
    { 2, "Auth=Mand AIE=No (Class 1)" },
    { 3, "Auth=Opt AIE=Opt (Class 3)" },
    { 4, "Auth=Mand AIE=Mand (Class 3)" },
};
constexpr NameEntry kKeyStreamNames[] = { { 0, "TEA1" }, { 1, "TEA2" }, { 2, "TEA3" }, { 3, "TEA4" } };
constexpr NameEntry kSecuritySetNames[] = { { 0, "Cleared" }, { 1, "Unencrypted" }, { 2, "Encrypted" } };
constexpr NameEntry kCallTransferNames[] = {
    { 0, "None" },
    { 1, "Not Reachable" },
    { 2, "No Answer" },
    { 3, "Busy" },
    { 4, "Unconditional" },
    { 5, "Number Change" },
};
// Indexed by three bits of an attached-group entry, so the eight entries cover every possible
// index. Each text is seven characters wide, the width of the ScanPri heading.
constexpr const char* kScanPriorityNames[8]
    = { "No Prio", "Resv 1 ", "No Scan", "Low    ", "Normal ", "High   ", "Resv 6 ", "Resv 7 " };

// A PIN above this value prints as "None" on the SSI page, a PIN of 0 prints as "Barred", and any
// PIN in between is shown only as the mask text.
constexpr std::uint32_t kPinHighest = 999999999;
// Keeps the low 24 bits of an attached-group or group-include entry, where the number sits. The
// bits above hold per-entry flags, which the attached-groups page reads separately.
constexpr std::uint32_t kEntryUserNumberMask = 0xFFFFFF;

Line Label(const char* label)
{
    return Line(label);
}

// Builds the full address by OR-ing the record's host part into the network base, so the host
// value must only have bits that the base leaves clear.
Line Address(std::uint32_t base, std::uint32_t host)
{
    return Line(FormatIpAddressPadded(base | host));
}

// "Barred" for a range whose highest value is 0, else "low=>high".
template <typename Format> Line Range(std::uint32_t low, std::uint32_t high, Format format)
{
    if (high == 0)
        return Line("Barred");
    // For example, low 3 and high 9 with the zero4 formatter give "0003=>0009". A high value of 0
    // prints "Barred" even when low is non-zero.
    return Line(format(low)) + "=>" + format(high);
}

// Checks that the index names a configured subscriber slot before any page reads the slot. On
// failure it assigns the error text to the reply, which replaces anything already in it, and
// returns false so the page stops.
bool GoodSubscriber(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber)
{
    // The bound is checked first, so Slot is never called with an index outside the table.
    if (subscriber >= kSubscriberSlots) {
        reply = "Error: Invalid Subscriber Index!\r";
        return false;
    }
    if (reg.subscribers.Slot(subscriber).inUse == 0) {
        reply = "Error:  Subscriber not configured!\r";
        return false;
    }
    return true;
}

// The home organization of an SSI's profile, as the SSI pages and lists name it.
std::uint32_t OrganizationOf(const CSubscriberRegister& reg, const SsiRecord& record)
{
    return OmProfileAt(reg, record.profile).homeOrganization;
}

// Lines 1 to 4 of the registration and attached-groups pages; false when
// the state is 0 and the page ends there.
bool AppendRegistrationHead(OmReply& reply, const SsiRecord& record, const RegistrationRecord& registration)
{
    OmAppendLine(
        reply, Label("User Number........:  ") + (record.userNumber != 0 ? FormatUInt(record.userNumber) : ""));
    OmAppendLine(reply, Label("Description........:  ") + OmRecordText(record.description));
    OmAppendLine(reply, Label("Registration Status:  ") + RegistrationStateText(registration.state));
    // A state of 0 stops the page after the status line, so the node, time and group lines are
    // never printed for that record.
    return registration.state != 0;
}

void AppendRegistrationPlace(OmReply& reply, const RegistrationRecord& registration)
{
    OmAppendLine(reply, Label("Registration Node..:  ") + FormatUIntZeroPadded(registration.node, 3));
    OmAppendLine(reply, Label("Registr. Date/Time.:  ") + FormatPackedDateTime(registration.time));
}

// Puts the eight stored bytes together with tei[7] as the most significant byte. For example,
// bytes {1,0,0,0,0,0,0,0} give a TEI of 1, and an all-zero array gives 0, which the SSI page
// prints as blank.
std::uint64_t TeiOf(const SsiRecord& record)
{
    std::uint64_t tei = 0;
    for (int i = 7; i >= 0; --i)
        tei = (tei << 8) | record.tei[i];
    return tei;
}

} // namespace

// ---- Flag masks -----------------------------------------------------------

bool ParseFlagMask16(const CBoundedString<128>& text, std::uint16_t& mask)
{
    // The result is built in a local and written to mask only after all 16 characters pass the
    // check. A failed parse therefore leaves the caller's value unchanged.
    std::uint16_t value = 0;
    for (std::uint16_t i = 0; i < 16; ++i) {
        const char c = text[i];
        if (c != '+' && c != '-')
            return false;
        // The first character becomes bit 15. For example, "+" followed by fifteen "-" gives
        // 0x8000.
        value = static_cast<std::uint16_t>((value << 1) | (c == '+' ? 1 : 0));
    }
    mask = value;
    return true;
}

// Gives exactly 16 characters, bit 15 first. For example, 0x8001 gives "+", then fourteen "-",
// then "+". ParseFlagMask16 reads this text back to the same mask.
CBoundedString<16> FormatFlagMask16(std::uint16_t mask)
{
    CBoundedString<16> text;
    for (int bit = 15; bit >= 0; --bit)
        text.AppendChar((mask >> bit) & 1 ? '+' : '-');
    return text;
}

// ---- Raw look-ups -------------------------------------------------------------

const ProfileRecord& OmProfileAt(const CSubscriberRegister& reg, std::uint32_t profile)
{
    // A profile number at or above kProfileCount returns the table's default record instead of
    // indexing past the table. Every profile lookup on these pages goes through this check.
    return profile < kProfileCount ? reg.profiles.Slot(profile) : CProfileTable::DefaultRecord();
}

namespace {

// Returns -1 when the key is past the index's size. It also returns -1 when the stored entry is
// not a valid subscriber slot, so an empty or stale entry never reaches Slot.
int Entry(const std::uint16_t* index, std::uint32_t size, std::uint32_t key)
{
    if (key >= size || index[key] >= kSubscriberSlots)
        return -1;
    return index[key];
}

} // namespace

int OmSsiIndexEntry(const CSubscriberRegister& reg, std::uint32_t ssi)
{
    return Entry(reg.subscribers.SsiIndex(), kSsiIndexSize, ssi);
}
int OmUserNumberIndexEntry(const CSubscriberRegister& reg, std::uint32_t number)
{
    return Entry(reg.subscribers.UserNumberIndex(), kUserNumberIndexSize, number);
}
int OmIpHostIndexEntry(const CSubscriberRegister& reg, std::uint32_t host)
{
    return Entry(reg.subscribers.IpHostIndex(), kIpHostIndexSize, host);
}

// ---- Organizations --------------------------------------------------------------

void OmAppendOrganizationPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t number)
{
    // Find returns nullptr for an organization that is not configured. In that case the reply is
    // overwritten with the error text and nothing else is printed.
    const OrganizationRecord* record = reg.organizations.Find(number);
    if (record == nullptr) {
        reply = "Organization not configured!\r";
        return;
    }
    // Each range line formats both of its ends with one of these formatters, so the two ends
    // always match in width and style.
    auto zero4 = [](std::uint32_t v) { return FormatUIntZeroPadded(v, 4); };
    auto zero8 = [](std::uint32_t v) { return FormatUIntZeroPadded(v, 8); };
    auto plain = [](std::uint32_t v) { return FormatUInt(v); };
    auto address = [base](std::uint32_t host) { return FormatIpAddressPadded(base | host); };
    OmAppendLine(reply, Label("*************** Organization=") + FormatUIntZeroPadded(number, 3) + " ****************");
    OmAppendLine(reply, Label("Description...........:  ") + TrimRight(Line(OmRecordText(record->description))));
    OmAppendLine(reply, Label("API Profile range.....:  ") + Range(record->profileLow, record->profileHigh, zero4));
    OmAppendLine(reply, Label("API SSI range.........:  ") + Range(record->ssiLow, record->ssiHigh, zero8));
    OmAppendLine(
        reply, Label("API User Number range.:  ") + Range(record->userNumberLow, record->userNumberHigh, plain));
    OmAppendLine(reply, Label("API IP Address range..:  ") + Range(record->ipHostLow, record->ipHostHigh, address));
    // Bit 31 of the organization flags controls the publishing restriction.
    OmAppendLine(reply, Label("Publishing restriction:  ") + FormatYesNo((record->flags >> 31) & 1));
    OmAppendLine(reply, "Dynamic:");
    // Unlike the fields above, the lines under "Dynamic:" are counts that the organization table
    // works out for this number rather than stored record fields.
    OmAppendLine(reply, Label("Home Count............:  ") + FormatUInt(reg.organizations.HomeProfiles(number)));
    OmAppendLine(reply, Label("Associated Count......:  ") + FormatUInt(reg.organizations.AssociatedProfiles(number)));
}

// Reads the slot directly with no in-use check. OmListOrganizations calls it only for slots in
// use.
void OmAppendOrganizationListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number)
{
    const OrganizationRecord& record = reg.organizations.Slot(number);
    OmAppendLine(reply,
        Line(FormatUIntZeroPadded(number, 3)) + "  " + FormatUIntRightAligned(reg.organizations.HomeProfiles(number), 4)
            + "  " + FormatUIntRightAligned(reg.organizations.AssociatedProfiles(number), 4) + "  "
            + PadRight(Line(OmRecordText(record.description)), 24));
}

// ---- Profiles ---------------------------------------------------------------------

void OmAppendProfilePage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number)
{
    const ProfileRecord* record = reg.profiles.Find(number);
    if (record == nullptr) {
        reply = "Profile not configured!\r";
        return;
    }
    const ProfileRecord& p = *record;
    auto withUnit = [](std::uint32_t value, const char* unit) { return Line(FormatUInt(value)) + unit; };
    auto node = [](std::uint32_t value) { return FormatUIntZeroPadded(value, 3); };
    // Indexed by flags bits 4 and 5. These two bits can only give 0 to 3, so the array can never
    // be overrun; the value 3 prints as invalid.
    static constexpr const char* kGroupRestrictions[4] = { "None", "Dial-in check", "All check", "--- Invalid ---" };

    OmAppendLine(reply, Label("***************** Profile=") + FormatUIntZeroPadded(number, 4) + " ******************");
    OmAppendLine(reply, Label("Description..........:  ") + TrimRight(Line(OmRecordText(p.description))));
    OmAppendLine(reply, Label("Home Organization No.:  ") + FormatUIntZeroPadded(p.homeOrganization, 3));
    // Profile flags hold separate settings by bit: bit 0 for SSI calls, bit 1 for use of SSI at
    // group call, bit 2 for associated organizations and bit 6 for call restrictions.
    OmAppendLine(reply, Label("Assoc. Organizations.:  ") + FormatYesNo((p.flags >> 2) & 1));
    OmAppendLine(reply, Label("SSI Calls allowed....:  ") + FormatYesNo(p.flags & 1));
    OmAppendLine(reply, Label("Use SSI at Group Call:  ") + FormatYesNo((p.flags >> 1) & 1));
    OmAppendLine(reply,
        Label("Security mode........:  ") + FormatUInt(p.securityMode) + ": "
            + NameOf(kSecurityModeNames, p.securityMode, "Reserved"));
    OmAppendLine(reply,
        Label("Key Stream Generator.:  ") + FormatUIntZeroPadded(p.keyStreamGenerator, 2) + ": "
            + NameOf(kKeyStreamNames, p.keyStreamGenerator, "Reserved"));
    OmAppendLine(reply, Label("Short Number Format..:  ") + FormatWildcardNumber(p.shortNumberFormat));
    OmAppendLine(reply,
        Label("Dispatcher User No...:  ") + (p.dispatcherUserNumber != 0 ? FormatUInt(p.dispatcherUserNumber) : ""));
    // Some numeric fields use a special value instead of a number. A priority of 0 means mobile
    // controlled, and on the lines below a timeout or duration of 0 means disabled or unlimited.
    OmAppendLine(reply,
        Label("Priority.............:  ")
            + (p.callPriority != 0 ? Line(FormatUInt(p.callPriority)) : Line("Mobile controlled")));
    OmAppendLine(reply,
        Label("Indiv. inact. timeout:  ")
            + (p.individualInactivityTimeout != 0
                    ? Line(FormatUIntFixedPointZeroPadded(p.individualInactivityTimeout, 3, 1)) + " min."
                    : Line("Disabled")));
    OmAppendLine(reply, Label("Group inact. timeout.:  ") + withUnit(p.groupInactivityTimeout, " sec."));
    OmAppendLine(reply,
        Label("Call duration max....:  ")
            + (p.maxCallDuration != 0 ? withUnit(p.maxCallDuration, " min.") : Line("Unlimited")));
    OmAppendLine(reply,
        Label("PTT duration max.....:  ")
            + (p.maxPttDuration != 0 ? withUnit(p.maxPttDuration, " sec.") : Line("Mobile limited only")));
    // For the late entry timer the special value is 255, not 0. A stored 0 therefore prints as "0
    // sec.".
    OmAppendLine(reply,
        Label("Late Entry timer.....:  ")
            + (p.lateEntryTimer != 255 ? withUnit(p.lateEntryTimer, " sec.") : Line("Disabled")));
    // A mask of 0 prints as "Mobile Controlled" instead of sixteen "-" characters.
    OmAppendLine(reply,
        Label("Subscriber Class.....:  ")
            + (p.subscriberClassMask != 0 ? Line(FormatFlagMask16(p.subscriberClassMask)) : Line("Mobile Controlled")));
    OmAppendLine(reply, Label("Call Restrictions....:  ") + FormatYesNo((p.flags >> 6) & 1));
    OmAppendLine(reply, Label("Group Restrictions...:  ") + kGroupRestrictions[(p.flags >> 4) & 3]);
    // Only the low bit of the first byte of the cell map is shown, as a yes or no.
    OmAppendLine(reply, Label("Cell Restrictions....:  ") + FormatYesNo(p.cellMap[0] & 1));
    OmAppendLine(reply, Label("Voice Gateway 1 Node.:  ") + node(p.voiceGateway1));
    OmAppendLine(reply, Label("Voice Gateway 2 Node.:  ") + node(p.voiceGateway2));
    OmAppendLine(reply, Label("PD Gateway 1 Node....:  ") + node(p.packetDataGateway1));
    OmAppendLine(reply, Label("PD Gateway 2 Node....:  ") + node(p.packetDataGateway2));
    OmAppendLine(
        reply, Label("DNS Server IP Address:  ") + (p.dnsServer != 0 ? FormatIpAddressPadded(p.dnsServer) : ""));
    OmAppendLine(reply, "Dynamic:");
    OmAppendLine(reply, Label("SSI Count............:  ") + FormatUInt(reg.profiles.SsiUsers(number)));
}

void OmAppendProfileListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t number)
{
    const ProfileRecord& p = reg.profiles.Slot(number);
    // Field widths match the list heading printed by OmListProfiles. The SSI count is
    // right-aligned to 5 and the description is padded to 24. Like the organization line, this
    // function does not check the in-use flag.
    Line line = Line(FormatUIntZeroPadded(number, 4)) + ":  " + FormatUIntRightAligned(reg.profiles.SsiUsers(number), 5)
        + "  " + PadRight(Line(OmRecordText(p.description)), 24) + "  " + FormatUIntZeroPadded(p.homeOrganization, 3)
        + "  " + PadRight(Line(FormatWildcardNumber(p.shortNumberFormat)), 7);
    // A gateway node of 0 prints three blanks, so the columns after it stay aligned.
    for (const std::uint16_t gateway : { p.voiceGateway1, p.voiceGateway2, p.packetDataGateway1, p.packetDataGateway2 })
        line = line + "  " + (gateway != 0 ? Line(FormatUIntZeroPadded(gateway, 3)) : Line("   "));
    OmAppendLine(reply, line);
}

// ---- SSIs -------------------------------------------------------------------------------

void OmAppendSsiPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t subscriber)
{
    if (!GoodSubscriber(reply, reg, subscriber))
        return;
    const SsiRecord& r = reg.subscribers.Slot(subscriber);
    const std::uint8_t kind = r.kind;
    // Returns true when the record's kind is one of the listed kinds. The page uses it to choose
    // which lines to print for each SSI kind.
    auto is = [kind](std::initializer_list<std::uint8_t> kinds) {
        for (const std::uint8_t k : kinds)
            if (k == kind)
                return true;
        return false;
    };
    constexpr std::uint8_t M = SSI_KIND_MOBILE, G = SSI_KIND_GROUP, A = SSI_KIND_APPLICATION, D = SSI_KIND_DIAL_IN,
                           E = SSI_KIND_EMERGENCY;

    // The organization comes from the SSI's profile, not from the SSI record. A profile number out
    // of range therefore falls back to the default record's home organization.
    const std::uint32_t organization = OrganizationOf(reg, r);
    Line organizationName;
    // Organization 0 means all organizations. A non-zero number that Find cannot resolve prints
    // "[Not setup!]" instead of a description.
    if (organization == 0)
        organizationName = "[All Organizations]";
    else if (const OrganizationRecord* o = reg.organizations.Find(organization))
        organizationName = OmRecordText(o->description);
    else
        organizationName = "[Not setup!]";

    OmAppendLine(reply, Label("*************** SSI=") + FormatUIntZeroPadded(r.ssi, 8) + " ***************");
    OmAppendLine(reply, Label("SSI kind..........:  ") + NameOf(kSsiKindNames, kind, "???"));
    OmAppendLine(reply, Label("Description.......:  ") + OmRecordText(r.description));
    OmAppendLine(
        reply, Label("Organization......:  ") + FormatUIntZeroPadded(organization, 3) + "=" + organizationName);
    OmAppendLine(reply,
        Label("Profile...........:  ") + FormatUIntZeroPadded(r.profile, 4) + "="
            + OmRecordText(OmProfileAt(reg, r.profile).description));
    OmAppendLine(reply, Label("User Number.......:  ") + (r.userNumber != 0 ? FormatUInt(r.userNumber) : ""));
    // Only mobiles print an IP address line. A host value of 0 leaves the value blank instead of
    // printing the bare network base.
    if (is({ M }))
        OmAppendLine(reply, Label("IP Address........:  ") + (r.ipHost != 0 ? Address(base, r.ipHost) : Line()));
    if (is({ M, A })) {
        // The SSI counts as a home subscriber only when all three visiting fields are 0. Otherwise
        // they print as MCC, MNC and SSI separated by colons.
        const bool home = r.visitingSsi == 0 && r.visitingMnc == 0 && r.visitingMcc == 0;
        OmAppendLine(reply,
            Label("Visiting TSI......:  ")
                + (home ? Line("Home Subscriber")
                        : Line(FormatUInt(r.visitingMcc)) + ":" + FormatUInt(r.visitingMnc) + ":"
                            + FormatUInt(r.visitingSsi)));
    }
    OmAppendLine(reply, Label("Blocked...........:  ") + FormatYesNo(r.blocked));
    if (is({ G })) {
        OmAppendLine(reply, Label("Group Text........:  ") + OmRecordText(r.groupText));
        OmAppendLine(reply, Label("Group Table active:  ") + FormatYesNo(r.flags & 1));
    }
    if (is({ A, D })) {
        // The PIN value itself is never printed. For example, a PIN of 1234 shows as
        // kOmSecretMask, a PIN of 0 shows as "Barred", and a PIN above kPinHighest shows as
        // "None".
        const char* pin = r.pin == 0 ? "Barred" : (r.pin <= kPinHighest ? kOmSecretMask : "None");
        OmAppendLine(reply, Label("PIN Code..........:  ") + pin);
    }
    if (is({ M })) {
        const std::uint64_t tei = TeiOf(r);
        OmAppendLine(reply, Label("TEI...............:  ") + (tei != 0 ? FormatTei(tei) : ""));
        // Copies the record's SIM bytes into the Bytes10 that FormatSimId takes. At the same time
        // it notes whether any byte is non-zero, so an all-zero identity prints blank.
        Bytes10 sim {};
        bool anySim = false;
        for (std::size_t i = 0; i < sim.size(); ++i) {
            sim[i] = r.simIdentity[i];
            anySim = anySim || sim[i] != 0;
        }
        OmAppendLine(reply, Label("SIM ID............:  ") + (anySim ? FormatSimId(sim) : ""));
        OmAppendLine(reply, Label("Auth. disabled....:  ") + FormatYesNo((r.securityFlags >> 7) & 1));
    }
    if (is({ M, G }))
        OmAppendLine(reply, Label("AIE disabled......:  ") + FormatYesNo((r.securityFlags >> 6) & 1));
    if (is({ M })) {
        // Security-set values 0 to 2 print by name. Any other value has no row, so NameOf returns
        // nullptr and the number is printed instead.
        const char* set = NameOf(kSecuritySetNames, r.securitySet, nullptr);
        OmAppendLine(
            reply, Label("Security Set......:  ") + (set != nullptr ? Line(set) : Line(FormatUInt(r.securitySet))));
        // The date and time of the security set are printed only when a set has been recorded,
        // meaning the set value is not 0.
        if (r.securitySet != 0)
            OmAppendLine(reply, Label("Security Set D+T..:  ") + FormatPackedDateTime(r.securitySetTime));
    }
    if (is({ M, A, D }))
        OmAppendLine(reply, Label("Call Transfer.....:  ") + NameOf(kCallTransferNames, r.callTransferMode, "???"));
    if (is({ M, A, D, E }))
        OmAppendLine(reply, Label("Call Transfer No..:  ") + FormatDialString(r.callTransferNumber));
    if (is({ M, A, D }))
        OmAppendLine(reply, Label("Call Transfer Time:  ") + FormatUInt(r.callTransferTime) + " sec.");
    if (is({ A }))
        OmAppendLine(reply, Label("Sub. Reg. changes.:  ") + FormatYesNo((r.flags >> 1) & 1));
}

void OmAppendRegistrationPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber)
{
    if (!GoodSubscriber(reply, reg, subscriber))
        return;
    const SsiRecord& r = reg.subscribers.Slot(subscriber);
    // The registration record is kept beside the SSI record under the same subscriber index, so
    // the GoodSubscriber check covers both records.
    const RegistrationRecord& g = reg.subscribers.Registration(subscriber);
    OmAppendLine(reply, Label("********** SSI=") + FormatUIntZeroPadded(r.ssi, 8) + " Registration **********");
    if (!AppendRegistrationHead(reply, r, g))
        return;
    AppendRegistrationPlace(reply, g);
    // Counts non-zero entries only. Because zero marks an empty position, gaps in the table do not
    // add to the count.
    std::uint32_t attached = 0;
    for (const std::uint32_t entry : g.attachedGroups)
        attached += entry != 0 ? 1 : 0;
    OmAppendLine(reply, Label("Group Scanning off.:  ") + FormatYesNo((g.flags >> 1) & 1));
    OmAppendLine(reply, Label("Air If. Encr. used.:  ") + FormatYesNo(g.flags & 1));
    OmAppendLine(reply, Label("Flags [Hex]........:  ") + FormatHex32(g.flags));
    OmAppendLine(reply, Label("MS Class [Hex].....:  ") + FormatHex32(g.msClass));
    OmAppendLine(reply, Label("SCCH Info..........:  ") + FormatUInt(g.scchInformation));
    OmAppendLine(reply, Label("Energy Economy Gr..:  ") + FormatUInt(g.energyEconomyGroup));
    OmAppendLine(reply, Label("Attached Groups....:  ") + FormatUInt(attached));
}

void OmAppendAttachedGroupsPage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber)
{
    if (!GoodSubscriber(reply, reg, subscriber))
        return;
    const SsiRecord& r = reg.subscribers.Slot(subscriber);
    const RegistrationRecord& g = reg.subscribers.Registration(subscriber);
    OmAppendLine(reply,
        Label("********************* SSI=") + FormatUIntZeroPadded(r.ssi, 8)
            + " Attached Groups *********************");
    if (!AppendRegistrationHead(reply, r, g))
        return;
    AppendRegistrationPlace(reply, g);
    OmAppendLine(reply, "Pos  GSSI      User No  Description               Sel  Det  ASG  ScanPri");
    OmAppendLine(reply, "---  --------  -------  ------------------------  ---  ---  ---  -------");
    for (std::uint32_t i = 0; i < 32; ++i) {
        const std::uint32_t entry = g.attachedGroups[i];
        // A zero entry is an empty position and prints no row. Each printed row keeps its position
        // number, so rows can skip numbers.
        if (entry == 0)
            continue;
        const std::uint32_t group = entry & kEntryUserNumberMask;
        Line line = Line(FormatUIntZeroPadded(i, 2)) + ":  " + FormatUIntZeroPadded(group, 8) + "  ";
        // The group number is looked up through the SSI index. A result of -1 means that number
        // has no configured record.
        const int slot = OmSsiIndexEntry(reg, group);
        if (slot >= 0) {
            const SsiRecord& groupRecord = reg.subscribers.Slot(static_cast<std::uint32_t>(slot));
            line = line
                + (groupRecord.userNumber != 0 ? Line(FormatUIntRightAligned(groupRecord.userNumber, 7))
                                               : Line("       "))
                + "  " + PadRight(Line(OmRecordText(groupRecord.description)), 24);
        } else {
            // 33 characters is the width of the User No column (7), its two-space gap, and the
            // Description column (24). This keeps the flag columns aligned with found rows.
            line = line + PadRight(Line("--- Not Setup ---"), 33);
        }
        // The top three bits are the Sel, Det and ASG flags, and bits 24 to 26 choose the scan
        // priority. For example, entry 0x85000010 prints group 00000016, Sel Yes, Det No, ASG No,
        // and "High   ".
        line = line + "  " + FormatYesNo((entry >> 31) & 1) + "  " + FormatYesNo((entry >> 30) & 1) + "  "
            + FormatYesNo((entry >> 29) & 1) + "  " + kScanPriorityNames[(entry >> 24) & 7] + "  ";
        OmAppendLine(reply, line);
    }
}

void OmAppendGroupIncludeTablePage(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t subscriber)
{
    if (!GoodSubscriber(reply, reg, subscriber))
        return;
    const SsiRecord& r = reg.subscribers.Slot(subscriber);
    // For a non-group SSI the message is appended, not assigned, so any earlier reply text stays
    // in place.
    if (r.kind != SSI_KIND_GROUP) {
        OmAppendLine(reply, "Only valid for Group SSI!");
        return;
    }
    OmAppendLine(reply, "*********** Group Include Table ************");
    OmAppendLine(reply, Label("SSI...........:  ") + PadRight(Line(FormatUIntZeroPadded(r.ssi, 8)), 27));
    OmAppendLine(reply, Label("User Number...:  ") + PadRight(Line(FormatUInt(r.userNumber)), 27));
    OmAppendLine(reply, Label("Description...:  ") + PadRight(Line(OmRecordText(r.description)), 27));
    OmAppendLine(reply, Label("Table active..:  ") + PadRight(Line(FormatYesNo(r.flags & 1)), 27));
    OmAppendLine(reply, "Pos  Number   Kind  Description             ");
    OmAppendLine(reply, "---  -------  ----  ------------------------");
    // Positions whose masked number fails IsUserNumberInRange are skipped. Printed rows keep their
    // position numbers, as on the attached-groups page.
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t number = r.groupIncludes[i] & kEntryUserNumberMask;
        if (!IsUserNumberInRange(number))
            continue;
        Line line = Line(FormatUIntZeroPadded(i, 2)) + ":  " + FormatUIntRightAligned(number, 7) + "  ";
        // Include entries are resolved through the user number index, not the SSI index used by
        // the attached-groups page.
        const int slot = OmUserNumberIndexEntry(reg, number);
        if (slot >= 0) {
            const SsiRecord& member = reg.subscribers.Slot(static_cast<std::uint32_t>(slot));
            line = line + NameOf(kIncludeKindNames, member.kind, "????") + "  "
                + PadRight(Line(OmRecordText(member.description)), 24);
        } else {
            // 30 characters is the Kind column (4), its two-space gap, and the 24-character
            // Description column.
            line = line + PadRight(Line("--- Not setup ---"), 30);
        }
        OmAppendLine(reply, line);
    }
}

void OmAppendSsiListHeader(OmReply& reply)
{
    OmAppendLine(reply, "SSI       Kind    B  Description               Org  Prof  UserNo   IP Address   ");
    OmAppendLine(reply, "--------  ------  -  ------------------------  ---  ----  -------  -------------");
}

// Each column is filled to the width of the dashes in OmAppendSsiListHeader. Empty values print as
// blanks of the same width.
void OmAppendSsiListLine(OmReply& reply, const CSubscriberRegister& reg, std::uint32_t base, std::uint32_t subscriber)
{
    // An index out of range is skipped and nothing is written. Unlike the SSI pages, this check
    // does not test the in-use flag.
    if (subscriber >= kSubscriberSlots)
        return;
    const SsiRecord& r = reg.subscribers.Slot(subscriber);
    const std::uint32_t organization = OrganizationOf(reg, r);
    // Organization 0 prints "All". The IP column is filled only for mobiles with a non-zero host,
    // and in every other case it gets 15 blanks.
    OmAppendLine(reply,
        Line(FormatUIntZeroPadded(r.ssi, 8)) + "  " + NameOf(kSsiListKindNames, r.kind, "???   ") + "  "
            + (r.blocked != 0 ? "B" : " ") + "  " + PadRight(Line(OmRecordText(r.description)), 24) + "  "
            + (organization != 0 ? Line(FormatUIntRightAligned(organization, 3)) : Line("All")) + "  "
            + FormatUIntRightAligned(r.profile, 4) + "  "
            + (r.userNumber != 0 ? Line(FormatUIntRightAligned(r.userNumber, 7)) : Line("       ")) + "  "
            + (r.kind == SSI_KIND_MOBILE && r.ipHost != 0 ? Address(base, r.ipHost) : Line("               ")));
}

// ---- Members -------------------------------------------------------------------------------

void OmShowOrganization(COmSession& session, std::uint32_t number)
{
    // The cursor is stored before the page is written, so it follows the requested number even
    // when the organization is not configured.
    session.Slot().cursors[OmSlot::Organization] = number;
    // The access object stays alive until the page is written, so every read of the register below
    // happens under the lock it takes.
    const COmRegisterAccess access { session.Register() };
    OmAppendOrganizationPage(session.Reply(), access.Register(), access.State().networkBase, number);
}

// Starts at start and skips unused slots. It stops after lines rows or at the end of the table, so
// a lines value of 0 prints only the heading.
void OmListOrganizations(COmSession& session, std::uint32_t start, std::uint32_t lines)
{
    OmReply& reply = session.Reply();
    session.Slot().cursors[OmSlot::Organization] = start;
    OmAppendLine(reply, Label("*********** Organization: ") + FormatUIntZeroPadded(start, 3) + " ***********");
    OmAppendLine(reply, "No   Home  Ass   Description             ");
    OmAppendLine(reply, "---  ----  ----  ------------------------");
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    std::uint32_t written = 0;
    // The loop counts rows written, not slots visited, so the unused slots it skips do not use up
    // the line budget.
    for (std::uint32_t o = start; o < kOrganizationCount && written < lines; ++o) {
        if (reg.organizations.Slot(o).inUse == 0)
            continue;
        OmAppendOrganizationListLine(reply, reg, o);
        ++written;
    }
}

void OmShowProfile(COmSession& session, std::uint32_t number)
{
    session.Slot().cursors[OmSlot::Profile] = number;
    const COmRegisterAccess access { session.Register() };
    OmAppendProfilePage(session.Reply(), access.Register(), number);
}

// Follows the same cursor, heading and skip rules as OmListOrganizations, applied to the profile
// table.
void OmListProfiles(COmSession& session, std::uint32_t start, std::uint32_t lines)
{
    OmReply& reply = session.Reply();
    session.Slot().cursors[OmSlot::Profile] = start;
    OmAppendLine(reply,
        Label("**************************** Profile: ") + FormatUIntZeroPadded(start, 4)
            + " *****************************");
    OmAppendLine(reply, "Prof   SSI    Description               Org  ShortNo  VG1  VG2  PG1  PG2");
    OmAppendLine(reply, "-----  -----  ------------------------  ---  -------  ---  ---  ---  ---");
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    std::uint32_t written = 0;
    for (std::uint32_t p = start; p < kProfileCount && written < lines; ++p) {
        if (reg.profiles.Slot(p).inUse == 0)
            continue;
        OmAppendProfileListLine(reply, reg, p);
        ++written;
    }
}

// Unlike the organization and profile pages, the SSI pages do not store a cursor in the session
// slot.
void OmShowSsi(COmSession& session, std::uint32_t subscriber)
{
    const COmRegisterAccess access { session.Register() };
    OmAppendSsiPage(session.Reply(), access.Register(), access.State().networkBase, subscriber);
}

void OmShowRegistration(COmSession& session, std::uint32_t subscriber)
{
    const COmRegisterAccess access { session.Register() };
    OmAppendRegistrationPage(session.Reply(), access.Register(), subscriber);
}

void OmShowAttachedGroups(COmSession& session, std::uint32_t subscriber)
{
    const COmRegisterAccess access { session.Register() };
    OmAppendAttachedGroupsPage(session.Reply(), access.Register(), subscriber);
}

void OmShowGroupIncludeTable(COmSession& session, std::uint32_t subscriber)
{
    const COmRegisterAccess access { session.Register() };
    OmAppendGroupIncludeTablePage(session.Reply(), access.Register(), subscriber);
}

void OmPrintSsiListHeader(COmSession& session)
{
    OmAppendSsiListHeader(session.Reply());
}

// Each call takes the register access for a single line. A caller printing many lines takes it
// again for each one, unlike the list walks above, which take it once.
void OmPrintSsiListLine(COmSession& session, std::uint32_t subscriber)
{
    const COmRegisterAccess access { session.Register() };
    OmAppendSsiListLine(session.Reply(), access.Register(), access.State().networkBase, subscriber);
}
