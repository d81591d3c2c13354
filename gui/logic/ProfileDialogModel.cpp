/*
 * Drives the profile dialog without its window. Open reads a profile from the register records
 * into a working copy and a loaded copy, and FillControls spreads the working copy over edits,
 * boxes, combos, radio pairs and spins, then locks controls by access level and mode and
 * validates. Every operator input goes through a setter that keeps dependent controls consistent
 * and usually runs Validate, which marks fields and decides whether OK is enabled. The setup
 * sub-dialogs hand back an edited copy through SetupReturned. Ok and Apply validate, ReadControls
 * writes the controls into the working copy, and the sender receives it together with the loaded
 * copy. Register changes only mark the dialog; Refresh reads the profile again.
 */
#include "gui/logic/ProfileDialogModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/logic/GroupListModels.h"
#include "gui/logic/ProfileRestrictionModels.h"
#include "gui/logic/ProfileSetupModels.h"
#include "register/RegisterRecords.h"
#include "textlib/WindowStrings.h"

namespace {

// Flag bits of the profile record: bit 0 selects dialling by user number or SSI (combo entry 0),
// bit 1 SSI as group talker identity (entry 1), and bits 2 and 6 switch the associated
// organizations and service restrictions on.
constexpr std::uint32_t kSsiCalls = 1u << 0;
constexpr std::uint32_t kSsiTalker = 1u << 1;
constexpr std::uint32_t kAssociatedOrgsActive = 1u << 2;
constexpr std::uint32_t kServiceRestrictionsActive = 1u << 6;
// A late entry timer of 255 means late entry is off; any smaller value is the timer itself.
constexpr std::uint8_t kLateEntryDisabled = 255;
constexpr std::size_t kDescriptionLength = 24;

// A node or dispatcher edit with the box in front of it.
struct BoxedValue {
    ProfileCheckId check;
    ProfileEditId edit;
};
// The order must match the values array in FillControls and the first four node messages in
// Validate: four gateway nodes, then the dispatcher last.
constexpr BoxedValue kBoxedValues[] = {
    { ProfileCheckId::VoiceGateway1, ProfileEditId::VoiceGateway1 },
    { ProfileCheckId::VoiceGateway2, ProfileEditId::VoiceGateway2 },
    { ProfileCheckId::PacketGateway1, ProfileEditId::PacketGateway1 },
    { ProfileCheckId::PacketGateway2, ProfileEditId::PacketGateway2 },
    { ProfileCheckId::Dispatcher, ProfileEditId::Dispatcher },
};

// A radio pair with the value edit and the spin it enables.
struct RadioValue {
    ProfileRadioId radio;
    ProfileEditId edit;
    ProfileSpinId spin;
};
// In each pair, selection 1 means a value is given and enables the edit and the spin; selection 0
// means none.
constexpr RadioValue kRadioValues[] = {
    { ProfileRadioId::PttTimeout, ProfileEditId::PttTimeout, ProfileSpinId::PttTimeout },
    { ProfileRadioId::CallDuration, ProfileEditId::CallDuration, ProfileSpinId::CallDuration },
    { ProfileRadioId::PttDuration, ProfileEditId::PttDuration, ProfileSpinId::PttDuration },
    { ProfileRadioId::LateEntry, ProfileEditId::LateEntry, ProfileSpinId::LateEntry },
};

struct SpinBuddy {
    ProfileSpinId spin;
    ProfileEditId edit;
};
// Ties each spin to the edit it writes; the PTT timeout spin is handled apart because its edit
// holds tenths written with a decimal point.
constexpr SpinBuddy kSpinBuddies[] = {
    { ProfileSpinId::PttTimeout, ProfileEditId::PttTimeout },
    { ProfileSpinId::GroupTimeout, ProfileEditId::GroupTimeout },
    { ProfileSpinId::CallDuration, ProfileEditId::CallDuration },
    { ProfileSpinId::PttDuration, ProfileEditId::PttDuration },
    { ProfileSpinId::LateEntry, ProfileEditId::LateEntry },
};

// The edits that are read-only in every mode.
constexpr ProfileEditId kAlwaysReadOnly[] = {
    ProfileEditId::HomeOrganization,
    ProfileEditId::HomeOrganizationText,
    ProfileEditId::AssociatedOrgs,
    ProfileEditId::ServiceRestrictions,
    ProfileEditId::GroupRestrictions,
    ProfileEditId::CellRestrictions,
    ProfileEditId::SubscriberClass,
    ProfileEditId::ShortNumber,
    ProfileEditId::CallDiallingText,
    ProfileEditId::GroupTalkerText,
    ProfileEditId::SecurityModeText,
    ProfileEditId::EncryptionText,
    ProfileEditId::CallPriorityText,
    ProfileEditId::DnsText,
    ProfileEditId::Message,
};

struct ComboText {
    ProfileComboId combo;
    ProfileEditId text;
};
// Each combo's read-only text, shown in place of the combo when the dialog cannot change anything.
constexpr ComboText kComboTexts[] = {
    { ProfileComboId::CallDialling, ProfileEditId::CallDiallingText },
    { ProfileComboId::GroupTalker, ProfileEditId::GroupTalkerText },
    { ProfileComboId::SecurityMode, ProfileEditId::SecurityModeText },
    { ProfileComboId::Encryption, ProfileEditId::EncryptionText },
    { ProfileComboId::CallPriority, ProfileEditId::CallPriorityText },
};

// Sixteen entries indexed by the stored key stream generator value, e.g. 5 gives "05: Reserved".
std::vector<std::string> EncryptionEntries()
{
    std::vector<std::string> entries { "00: TEA1", "01: TEA2", "02: TEA3", "03: TEA4" };
    for (int n = 4; n <= 15; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d: Reserved", n);
        entries.emplace_back(text);
    }
    return entries;
}

// Fifteen entries indexed by the stored call priority: 0 is mobile controlled, 1 to 5 low, 6 to 11
// high, 12 to 14 pre-emptive, e.g. 7 gives "07 High priority".
std::vector<std::string> PriorityEntries()
{
    std::vector<std::string> entries { "Mobile controlled" };
    for (int n = 1; n <= 14; ++n) {
        char text[40];
        std::snprintf(text, sizeof text, "%02d %s", n,
            n <= 5        ? "Low priority"
                : n <= 11 ? "High priority"
                          : "Pre-emptive priority");
        entries.emplace_back(text);
    }
    return entries;
}

std::string Decimal(std::uint32_t value)
{
    return std::to_string(value);
}

const char* YesNo(bool yes)
{
    return yes ? "Yes" : "No";
}

// Bytes below 0x20 and DEL count as control characters; bytes from 0x80 up do not.
bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

// Reads seconds with at most one decimal into tenths: "2.5" gives 25, ".5" gives 5 and "5." gives
// 50. "1.23", "2..5", letters, empty text and results outside 1 to 250 ("0.0", "25.1") give
// nothing.
std::optional<std::uint32_t> ParsePttTimeout(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint32_t whole = 0;
    std::uint32_t tenth = 0;
    bool point = false;
    std::size_t decimals = 0;
    for (char c : text) {
        if (c == '.') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                if (++decimals > 1)
                    return std::nullopt;
                tenth = static_cast<std::uint32_t>(c - '0');
            } else {
                // Capping the whole part at 100000 keeps whole * 10 from overflowing on long digit
                // runs; any capped value is far above 250 and is refused anyway.
                whole = std::min<std::uint32_t>(whole * 10 + static_cast<std::uint32_t>(c - '0'), 100000);
            }
        } else {
            return std::nullopt;
        }
    }
    const std::uint32_t tenths = whole * 10 + tenth;
    if (tenths < 1 || tenths > 250)
        return std::nullopt;
    return tenths;
}

// Always writes one decimal: 25 gives "2.5" and 5 gives "0.5", which ParsePttTimeout reads back to
// the same tenths.
std::string FormatPttTimeout(std::uint32_t tenths)
{
    return Decimal(tenths / 10) + "." + Decimal(tenths % 10);
}

std::string ProfileSetupSummary(ProfileSetup setup, const ProfileRecord& profile)
{
    switch (setup) {
    case ProfileSetup::AssociatedOrgs:
        return YesNo((profile.flags & kAssociatedOrgsActive) != 0);
    case ProfileSetup::ServiceRestrictions:
        return YesNo((profile.flags & kServiceRestrictionsActive) != 0);
    case ProfileSetup::GroupRestrictions:
        return GroupRestrictionScopeText(GroupRestrictionScopeOf(profile));
    case ProfileSetup::CellRestrictions:
        return YesNo(CellBit(profile, 0));
    case ProfileSetup::SubscriberClass:
        return profile.subscriberClassMask != 0 ? "Profile controlled" : "MS controlled";
    case ProfileSetup::ShortNumber: {
        // The top byte holds the pattern's length and the low 24 bits the pattern; length 0 means
        // no short number and shows nothing.
        const std::uint32_t length = profile.shortNumberFormat >> 24;
        return length == 0 ? std::string() : FormatShortNumber(profile.shortNumberFormat & 0x00FFFFFFu, length);
    }
    }
    // Reached only for a setup value outside the enum.
    return std::string();
}

CProfileDialogModel::CProfileDialogModel(
    const IRegisterRecords& records, std::uint32_t accessLevel, ProfileSender sender)
    : m_records(records)
    , m_accessLevel(accessLevel)
    , m_sender(std::move(sender))
{
    // The description's capacity is set before anything reads or writes the working copy's
    // description.
    m_working.description.capacity = kDescriptionLength;
    Define();
}

void CProfileDialogModel::Define()
{
    // Sets an edit's limit and whether SetText keeps only digits; an edit defined with a limit of
    // 0 is never cut.
    const auto edit = [this](ProfileEditId id, std::size_t maxLength, bool digits) {
        ProfileEdit& field = m_edits[id];
        field.maxLength = maxLength;
        field.digitsOnly = digits;
    };
    edit(ProfileEditId::Number, 4, false);
    edit(ProfileEditId::Description, kDescriptionLength, false);
    edit(ProfileEditId::HomeOrganization, 3, true);
    edit(ProfileEditId::Dispatcher, 7, true);
    edit(ProfileEditId::PttTimeout, 4, false);
    edit(ProfileEditId::GroupTimeout, 2, true);
    edit(ProfileEditId::CallDuration, 3, true);
    edit(ProfileEditId::PttDuration, 3, true);
    edit(ProfileEditId::LateEntry, 2, true);
    for (const BoxedValue& boxed : kBoxedValues) {
        if (boxed.edit != ProfileEditId::Dispatcher)
            edit(boxed.edit, 3, true);
        m_checks[boxed.check] = ProfileCheck {};
    }
    // operator[] alone creates these edits with default settings, so they exist with no length
    // limit and no digit filter.
    for (ProfileEditId id : kAlwaysReadOnly)
        m_edits[id];
    // The message field has the button face in every mode.
    EditOf(ProfileEditId::Message).look.SetReadOnly(true);

    m_combos[ProfileComboId::CallDialling].entries = { "User No. or SSI", "User No. only" };
    m_combos[ProfileComboId::GroupTalker].entries = { "User No. (Default)", "SSI (for MS compatibility)" };
    m_combos[ProfileComboId::SecurityMode].entries = { "0: None", "1: Auth Opt., No AIE", "2: Auth Man., No AIE",
        "3: Auth Opt., AIE Opt.", "4: Auth Man., AIE Man." };
    m_combos[ProfileComboId::Encryption].entries = EncryptionEntries();
    m_combos[ProfileComboId::CallPriority].entries = PriorityEntries();

    // Spins are defined with their bounds, a starting position and enabled; FillControls and
    // StepSpin clamp every position to those bounds.
    for (const RadioValue& pair : kRadioValues)
        m_radios[pair.radio] = ProfileRadioPair {};
    m_spins[ProfileSpinId::PttTimeout] = { 1, 250, 1, true };
    m_spins[ProfileSpinId::GroupTimeout] = { 0, 20, 0, true };
    m_spins[ProfileSpinId::CallDuration] = { 1, 250, 1, true };
    m_spins[ProfileSpinId::PttDuration] = { 2, 250, 2, true };
    m_spins[ProfileSpinId::LateEntry] = { 5, 60, 5, true };
}

void CProfileDialogModel::Open(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi)
{
    // Radios are reset first so a pair left on from an earlier opening cannot enable its edit
    // before FillControls reads the new record.
    for (auto& [id, pair] : m_radios)
        pair.selection = 0;
    m_numberInUse = m_homeNotSetup = m_pttTextInvalid = false;
    m_ownSsi = ownSsi;
    m_mode = mode;
    // A profile missing from the register opens as a cleared record of its
    // number, never with what an earlier opening left.
    ProfileRecord read {};
    // GetProfile returns false for a missing profile; the copy is then rebuilt from scratch,
    // whatever the failed read left in it.
    if (!m_records.GetProfile(number, read)) {
        read = ProfileRecord {};
        read.number = static_cast<std::uint16_t>(number);
        read.description.capacity = kDescriptionLength;
    }
    m_working = read;
    // The loaded copy is what the sender gets next to the working copy, so it must be the record
    // as read, before any edit.
    m_loaded = m_working;
    m_refreshMarked = false;
    m_open = true;
    FillControls();
}

void CProfileDialogModel::FillControls()
{
    // 1. Identity and the short-number pattern.
    m_numberInUse = m_homeNotSetup = m_pttTextInvalid = false;
    // In add/copy mode this runs the in-use check, so copying existing profile 40 starts with "in
    // use" until a free number is typed.
    SetText(ProfileEditId::Number, Decimal(m_working.number));
    SetText(ProfileEditId::Description, std::string(RecordText(m_working.description).View()));
    EditOf(ProfileEditId::ShortNumber).text = ProfileSetupSummary(ProfileSetup::ShortNumber, m_working);

    // 2. Nodes and dispatcher: a number checks its box and enables its edit.
    const std::uint32_t values[] = { m_working.voiceGateway1, m_working.voiceGateway2, m_working.packetDataGateway1,
        m_working.packetDataGateway2, m_working.dispatcherUserNumber };
    for (std::size_t n = 0; n < std::size(kBoxedValues); ++n) {
        const BoxedValue& boxed = kBoxedValues[n];
        // A zero value means the feature is unused, so its box is cleared, its edit disabled and
        // left blank.
        m_checks[boxed.check].checked = values[n] != 0;
        EditOf(boxed.edit).look.SetEnabled(values[n] != 0);
        SetText(boxed.edit, values[n] != 0 ? Decimal(values[n]) : std::string());
    }

    // 3. DNS address.
    if (m_working.dnsServer != 0) {
        m_dnsAddress = m_working.dnsServer;
        EditOf(ProfileEditId::DnsText).text = IpAddressToString(m_working.dnsServer, false);
    } else {
        m_dnsAddress.reset();
        EditOf(ProfileEditId::DnsText).text.clear();
    }

    // 4. The summaries of the restrictions; the home organization.
    SetText(ProfileEditId::HomeOrganization, Decimal(m_working.homeOrganization));

    // 5. Combos and their hidden texts.
    m_combos[ProfileComboId::CallDialling].selection = (m_working.flags & kSsiCalls) != 0 ? 0 : 1;
    m_combos[ProfileComboId::GroupTalker].selection = (m_working.flags & kSsiTalker) != 0 ? 1 : 0;
    // A stored index with no entry, e.g. security mode 7 against five entries, leaves the combo
    // unselected and its read-only text empty; ReadControls then keeps the stored value.
    const auto stored = [](ProfileCombo& combo, std::uint32_t index) {
        combo.selection = index < combo.entries.size() ? static_cast<int>(index) : -1;
    };
    stored(m_combos[ProfileComboId::SecurityMode], m_working.securityMode);
    stored(m_combos[ProfileComboId::Encryption], m_working.keyStreamGenerator);
    stored(m_combos[ProfileComboId::CallPriority], m_working.callPriority);
    for (const ComboText& pair : kComboTexts) {
        const ProfileCombo& combo = m_combos[pair.combo];
        EditOf(pair.text).text
            = combo.selection >= 0 ? combo.entries[static_cast<std::size_t>(combo.selection)] : std::string();
    }

    // 6. The radio pairs and the group timeout.
    const std::uint8_t ptt = m_working.individualInactivityTimeout;
    // A PTT timeout of 0 means none; otherwise it shows in seconds, e.g. 25 as "2.5".
    m_radios[ProfileRadioId::PttTimeout].selection = ptt != 0 ? 1 : 0;
    SetText(ProfileEditId::PttTimeout, ptt != 0 ? FormatPttTimeout(ptt) : std::string());
    const std::uint8_t call = m_working.maxCallDuration;
    m_radios[ProfileRadioId::CallDuration].selection = call != 0 ? 1 : 0;
    SetText(ProfileEditId::CallDuration, call != 0 ? Decimal(call) : std::string());
    const std::uint8_t pttMax = m_working.maxPttDuration;
    m_radios[ProfileRadioId::PttDuration].selection = pttMax != 0 ? 1 : 0;
    SetText(ProfileEditId::PttDuration, pttMax != 0 ? Decimal(pttMax) : std::string());
    const std::uint8_t late = m_working.lateEntryTimer;
    m_radios[ProfileRadioId::LateEntry].selection = late < kLateEntryDisabled ? 1 : 0;
    SetText(ProfileEditId::LateEntry, late < kLateEntryDisabled ? Decimal(late) : std::string());
    SetText(ProfileEditId::GroupTimeout, Decimal(m_working.groupInactivityTimeout));
    // Each value spin starts at its edit's number clamped to its bounds; the PTT timeout spin is
    // skipped because setting its text above already moved it.
    for (const SpinBuddy& buddy : kSpinBuddies) {
        if (buddy.spin == ProfileSpinId::PttTimeout)
            continue;
        ProfileSpin& spin = m_spins[buddy.spin];
        spin.position = std::clamp(LeadingInt(Edit(buddy.edit).text), spin.low, spin.high);
    }
    for (const RadioValue& pair : kRadioValues)
        ShowRadioPair(pair.radio);

    // 7. The other summaries.
    ShowSummaries();

    // 8.
    LockControls();
    ApplyMode();
    Validate();
}

void CProfileDialogModel::ShowSummaries()
{
    // Rewrites every setup summary from the working copy, including the short number that step 1
    // already showed.
    const std::pair<ProfileSetup, ProfileEditId> summaries[] = {
        { ProfileSetup::AssociatedOrgs, ProfileEditId::AssociatedOrgs },
        { ProfileSetup::ServiceRestrictions, ProfileEditId::ServiceRestrictions },
        { ProfileSetup::GroupRestrictions, ProfileEditId::GroupRestrictions },
        { ProfileSetup::CellRestrictions, ProfileEditId::CellRestrictions },
        { ProfileSetup::SubscriberClass, ProfileEditId::SubscriberClass },
        { ProfileSetup::ShortNumber, ProfileEditId::ShortNumber },
    };
    for (const auto& [setup, id] : summaries)
        EditOf(id).text = ProfileSetupSummary(setup, m_working);
}

void CProfileDialogModel::ShowRadioPair(ProfileRadioId id)
{
    for (const RadioValue& pair : kRadioValues) {
        if (pair.radio != id)
            continue;
        const bool value = m_radios[id].selection == 1;
        EditOf(pair.edit).look.SetEnabled(value);
        m_spins[pair.spin].enabled = value;
    }
}

// Every control read-only or off, the combos' values shown as texts.
void CProfileDialogModel::ShowAllReadOnly()
{
    // Disabling OK here does not depend on the mode; ShowValidationResult later keeps it off
    // through MayChange.
    m_okEnabled = false;
    for (auto& [id, edit] : m_edits)
        edit.look.SetReadOnly(true);
    for (auto& [id, check] : m_checks)
        check.enabled = false;
    for (auto& [id, radio] : m_radios)
        radio.enabled = false;
    for (auto& [id, spin] : m_spins)
        spin.enabled = false;
    for (auto& [id, combo] : m_combos) {
        combo.enabled = false;
        combo.visible = false;
    }
    m_dnsEnabled = m_dnsVisible = false;
    for (const ComboText& pair : kComboTexts)
        EditOf(pair.text).visible = true;
    EditOf(ProfileEditId::DnsText).visible = true;
}

void CProfileDialogModel::LockControls()
{
    // Only access level 1 may change anything; every other level gets the read-only look.
    if (m_accessLevel == 1)
        return;
    ShowAllReadOnly();
}

void CProfileDialogModel::ApplyMode()
{
    // These edits are summaries or texts that only code fills, so they stay read-only even in
    // change and add/copy modes.
    for (ProfileEditId id : kAlwaysReadOnly)
        EditOf(id).look.SetReadOnly(true);
    // Below access level 1 the dialog keeps the details look whatever the
    // owner asked, so the locked controls stay locked.
    const bool editable = MayChange();
    if (!editable) {
        m_title = "Profile Details";
        ShowAllReadOnly();
        return;
    }
    // Clears read-only but sets the enabled state to what it already was, so an edit disabled by
    // its unticked box or radio stays disabled.
    const auto writable = [this](ProfileEditId id) {
        ProfileEdit& edit = EditOf(id);
        edit.look.SetReadOnly(false);
        edit.look.SetEnabled(edit.look.IsEnabled());
    };
    writable(ProfileEditId::Description);
    for (const BoxedValue& boxed : kBoxedValues)
        writable(boxed.edit);
    writable(ProfileEditId::GroupTimeout);
    for (auto& [id, check] : m_checks)
        check.enabled = true;
    for (auto& [id, radio] : m_radios)
        radio.enabled = true;
    for (auto& [id, combo] : m_combos) {
        combo.enabled = true;
        combo.visible = true;
    }
    m_dnsEnabled = m_dnsVisible = true;
    for (const ComboText& pair : kComboTexts)
        EditOf(pair.text).visible = false;
    EditOf(ProfileEditId::DnsText).visible = false;
    m_spins[ProfileSpinId::GroupTimeout].enabled = true;
    for (const RadioValue& pair : kRadioValues) {
        writable(pair.edit);
        ShowRadioPair(pair.radio);
    }
    ProfileEdit& number = EditOf(ProfileEditId::Number);
    // Change keeps the number fixed, because it names the record being changed; add/copy lets the
    // operator type a new one.
    if (m_mode == RecordDialogMode::Change) {
        number.look.SetReadOnly(true);
        m_title = "Change Profile";
    } else {
        number.look.SetReadOnly(false);
        m_title = "Add/Copy Profile";
    }
}

CProfileDialogModel::Range CProfileDialogModel::OwnProfileRange() const
{
    // The own organization: the own SSI's profile's home organization. When
    // any of the three is missing no profile may be added, as for SSIs.
    SsiRecord own {};
    ProfileRecord profile {};
    OrganizationRecord organization {};
    // Any missing link in own SSI, its profile or that profile's home organization gives 0 to 0,
    // which Validate reports as no profiles being allowed here.
    if (!m_records.GetSsi(m_ownSsi, own) || !m_records.GetProfile(own.profile, profile)
        || !m_records.GetOrganization(profile.homeOrganization, organization))
        return { 0, 0 };
    return { organization.profileLow, organization.profileHigh };
}

std::uint32_t CProfileDialogModel::Value(ProfileEditId id) const
{
    // Zero and negative leading values read as 0.
    const std::int32_t value = LeadingInt(Edit(id).text);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

bool CProfileDialogModel::Validate()
{
    std::string message;
    bool valid = true;
    std::map<ProfileEditId, bool> fieldValid;
    // Each field's look is the AND of every check run on it, and only the first failing check's
    // text becomes the message. The home organization, for example, gets three checks and is
    // marked invalid if any fails.
    const auto check = [&](ProfileEditId id, bool passed, const std::string& text) {
        auto [entry, fresh] = fieldValid.emplace(id, passed);
        if (!fresh)
            entry->second = entry->second && passed;
        if (!passed && valid) {
            valid = false;
            message = text;
        }
    };
    const auto range = [&](ProfileEditId id, std::int32_t low, std::int32_t high, const char* text) {
        check(id, CheckRange(Edit(id).text, low, high), text);
    };

    // 1. A new profile's number: free, and within the own organization's range.
    if (m_mode == RecordDialogMode::AddCopy) {
        const Range own = OwnProfileRange();
        char text[64];
        std::snprintf(text, sizeof text, "Profile no. must be between %u and %u", static_cast<unsigned>(own.low),
            static_cast<unsigned>(own.high));
        // An own range of 100 to 199 gives "Profile no. must be between 100 and 199". In Change
        // mode the number is not checked, so its look stays as it is.
        if (m_numberInUse)
            check(ProfileEditId::Number, false, kProfileInUseText);
        else if (own.high == 0)
            check(ProfileEditId::Number, false, kNoProfilesHereText);
        else
            range(ProfileEditId::Number, own.low, own.high, text);
    }
    // 2. to 4. The home organization.
    range(ProfileEditId::HomeOrganization, 0, 999, kHomeOrgRangeText);
    const std::uint32_t home = Value(ProfileEditId::HomeOrganization);
    // The home organization may not also appear among the associated organizations; 0, meaning all
    // organizations, is never counted as listed.
    const bool listed = home != 0
        && std::find(std::begin(m_working.associatedOrganizations), std::end(m_working.associatedOrganizations), home)
            != std::end(m_working.associatedOrganizations);
    check(ProfileEditId::HomeOrganization, !listed, kHomeOrgListedText);
    check(ProfileEditId::HomeOrganization, !m_homeNotSetup, kHomeOrgNotSetupText);
    // 5. Dispatcher.
    if (Check(ProfileCheckId::Dispatcher).checked)
        range(ProfileEditId::Dispatcher, 1, 9999999, kDispatcherRangeText);
    else
        check(ProfileEditId::Dispatcher, true, "");
    // 6. to 10. The timers.
    check(ProfileEditId::PttTimeout, !(Radio(ProfileRadioId::PttTimeout).selection == 1 && m_pttTextInvalid),
        kPttTimeoutRangeText);
    range(ProfileEditId::GroupTimeout, 0, 20, kGroupTimeoutRangeText);
    const auto valueRadio
        = [&](ProfileRadioId radio, ProfileEditId id, std::int32_t low, std::int32_t high, const char* text) {
              if (Radio(radio).selection == 1)
                  range(id, low, high, text);
              else
                  check(id, true, "");
          };
    valueRadio(ProfileRadioId::CallDuration, ProfileEditId::CallDuration, 1, 250, kCallDurationRangeText);
    valueRadio(ProfileRadioId::PttDuration, ProfileEditId::PttDuration, 2, 250, kPttDurationRangeText);
    valueRadio(ProfileRadioId::LateEntry, ProfileEditId::LateEntry, 5, 60, kLateEntryRangeText);
    // 11. to 14. The gateway nodes.
    const char* nodeTexts[]
        = { "Voice GW 1 node no. must be between 1 and 999", "Voice GW 2 node no. must be between 1 and 999",
              "PD GW 1 node no. must be between 1 and 999", "PD GW 2 node no. must be between 1 and 999" };
    for (std::size_t n = 0; n < 4; ++n) {
        if (Check(kBoxedValues[n].check).checked)
            range(kBoxedValues[n].edit, 1, 999, nodeTexts[n]);
        else
            check(kBoxedValues[n].edit, true, "");
    }
    check(ProfileEditId::Description, !HasControlCharacter(Edit(ProfileEditId::Description).text),
        kDescriptionControlText);

    for (const auto& [id, passed] : fieldValid)
        EditOf(id).look.SetValid(passed);
    ShowValidationResult(message, valid);
    return valid;
}

void CProfileDialogModel::ShowValidationResult(const std::string& message, bool valid)
{
    // The message is cleared when valid; OK stays disabled in any read-only state even when all
    // checks pass.
    EditOf(ProfileEditId::Message).text = valid ? std::string() : message;
    m_okEnabled = valid && MayChange();
}

void CProfileDialogModel::ReadControls()
{
    ProfileRecord& r = m_working;
    r.number = static_cast<std::uint16_t>(Value(ProfileEditId::Number));
    const std::string& description = Edit(ProfileEditId::Description).text;
    const std::size_t length = std::min(description.size(), kDescriptionLength);
    // Only the first 24 characters are copied, and the stored length is set to match.
    std::memcpy(r.description.text, description.data(), length);
    r.description.length = static_cast<std::uint16_t>(length);
    // An unticked box stores 0, which FillControls reads back as an unused node or dispatcher.
    const auto boxed
        = [this](ProfileCheckId check, ProfileEditId edit) { return Check(check).checked ? Value(edit) : 0u; };
    r.voiceGateway1 = static_cast<std::uint16_t>(boxed(ProfileCheckId::VoiceGateway1, ProfileEditId::VoiceGateway1));
    r.voiceGateway2 = static_cast<std::uint16_t>(boxed(ProfileCheckId::VoiceGateway2, ProfileEditId::VoiceGateway2));
    r.packetDataGateway1
        = static_cast<std::uint16_t>(boxed(ProfileCheckId::PacketGateway1, ProfileEditId::PacketGateway1));
    r.packetDataGateway2
        = static_cast<std::uint16_t>(boxed(ProfileCheckId::PacketGateway2, ProfileEditId::PacketGateway2));
    r.dispatcherUserNumber = boxed(ProfileCheckId::Dispatcher, ProfileEditId::Dispatcher);
    r.dnsServer = m_dnsAddress.value_or(0);
    r.homeOrganization = static_cast<std::uint16_t>(Value(ProfileEditId::HomeOrganization));
    const auto flag = [&r](std::uint32_t bit, bool set) { r.flags = set ? r.flags | bit : r.flags & ~bit; };
    flag(kSsiCalls, Combo(ProfileComboId::CallDialling).selection == 0);
    flag(kSsiTalker, Combo(ProfileComboId::GroupTalker).selection > 0);
    // A combo without a selection (a stored index it has no entry for)
    // leaves its field as it was.
    const auto selected = [this](ProfileComboId id, std::uint8_t& field) {
        if (Combo(id).selection >= 0)
            field = static_cast<std::uint8_t>(Combo(id).selection);
    };
    selected(ProfileComboId::SecurityMode, r.securityMode);
    selected(ProfileComboId::Encryption, r.keyStreamGenerator);
    selected(ProfileComboId::CallPriority, r.callPriority);
    r.groupInactivityTimeout = static_cast<std::uint8_t>(Value(ProfileEditId::GroupTimeout));
    // The 8-bit casts rely on Validate having checked the ranges first, which Ok and Apply do
    // before sending. An unset PTT radio or an unreadable PTT text stores 0, and an unset late
    // entry radio stores 255.
    const auto byRadio = [this](ProfileRadioId radio, std::uint32_t value, std::uint32_t otherwise) {
        return static_cast<std::uint8_t>(Radio(radio).selection == 1 ? value : otherwise);
    };
    r.individualInactivityTimeout
        = byRadio(ProfileRadioId::PttTimeout, ParsePttTimeout(Edit(ProfileEditId::PttTimeout).text).value_or(0), 0);
    r.maxCallDuration = byRadio(ProfileRadioId::CallDuration, Value(ProfileEditId::CallDuration), 0);
    r.maxPttDuration = byRadio(ProfileRadioId::PttDuration, Value(ProfileEditId::PttDuration), 0);
    r.lateEntryTimer = byRadio(ProfileRadioId::LateEntry, Value(ProfileEditId::LateEntry), kLateEntryDisabled);
}

void CProfileDialogModel::SetText(ProfileEditId id, std::string_view text)
{
    ProfileEdit& edit = EditOf(id);
    // The text is cut before filtering: "1a23" into the home organization edit (3 characters,
    // digits only) becomes "1a2" and then "12".
    std::string value(edit.maxLength != 0 ? text.substr(0, edit.maxLength) : text);
    if (edit.digitsOnly)
        value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c < '0' || c > '9'; }), value.end());
    edit.text = std::move(value);
    // Only the editable fields validate here; the summary and read-only texts change without a
    // check.
    switch (id) {
    case ProfileEditId::Number:
        OnEnChangeProfileNo();
        break;
    case ProfileEditId::HomeOrganization:
        OnEnChangeHomeOrg();
        break;
    case ProfileEditId::PttTimeout:
        OnEnChangePttTimeout();
        break;
    case ProfileEditId::Description:
    case ProfileEditId::VoiceGateway1:
    case ProfileEditId::VoiceGateway2:
    case ProfileEditId::PacketGateway1:
    case ProfileEditId::PacketGateway2:
    case ProfileEditId::Dispatcher:
    case ProfileEditId::GroupTimeout:
    case ProfileEditId::CallDuration:
    case ProfileEditId::PttDuration:
    case ProfileEditId::LateEntry:
        Validate();
        break;
    default:
        break;
    }
}

void CProfileDialogModel::OnEnChangeProfileNo()
{
    if (m_mode == RecordDialogMode::AddCopy) {
        ProfileRecord existing {};
        // In add/copy mode any existing profile with that number sets the in-use flag; other modes
        // leave the flag as FillControls cleared it.
        m_numberInUse = m_records.GetProfile(Value(ProfileEditId::Number), existing);
    }
    Validate();
}

void CProfileDialogModel::OnEnChangeHomeOrg()
{
    // An empty edit is not set up; "0" shows all organizations; a number found in the register
    // shows its description; any other number shows the not-set-up text and fails validation.
    const std::string& text = Edit(ProfileEditId::HomeOrganization).text;
    std::string& shown = EditOf(ProfileEditId::HomeOrganizationText).text;
    OrganizationRecord organization {};
    if (text.empty()) {
        shown.clear();
        m_homeNotSetup = true;
    } else if (LeadingInt(text) == 0) {
        shown = "[All Organizations]";
        m_homeNotSetup = false;
    } else if (m_records.GetOrganization(Value(ProfileEditId::HomeOrganization), organization)) {
        shown = std::string(RecordText(organization.description).View());
        m_homeNotSetup = false;
    } else {
        shown = kOrgNotSetupText;
        m_homeNotSetup = true;
    }
    Validate();
}

void CProfileDialogModel::OnEnChangePttTimeout()
{
    const std::optional<std::uint32_t> tenths = ParsePttTimeout(Edit(ProfileEditId::PttTimeout).text);
    m_pttTextInvalid = !tenths.has_value();
    // An unreadable text leaves the spin where it was, so the next step starts from the last valid
    // value.
    if (tenths)
        m_spins[ProfileSpinId::PttTimeout].position = static_cast<int>(*tenths);
    Validate();
}

void CProfileDialogModel::SetChecked(ProfileCheckId id, bool checked)
{
    // at() means only boxes that Define created can be set; a disabled box ignores the call, as
    // the window would.
    ProfileCheck& check = m_checks.at(id);
    if (!check.enabled)
        return;
    check.checked = checked;
    for (const BoxedValue& boxed : kBoxedValues) {
        if (boxed.check == id)
            EditOf(boxed.edit).look.SetEnabled(checked);
    }
    Validate();
}

void CProfileDialogModel::SelectCombo(ProfileComboId id, int index)
{
    ProfileCombo& combo = m_combos.at(id);
    // An index outside the entries is ignored. No validation follows because no check reads the
    // combos.
    if (combo.enabled && index >= 0 && index < static_cast<int>(combo.entries.size()))
        combo.selection = index;
}

void CProfileDialogModel::SelectRadio(ProfileRadioId id, int selection)
{
    ProfileRadioPair& pair = m_radios.at(id);
    if (!pair.enabled)
        return;
    // Any selection other than 1 counts as 0, the "none" side of the pair.
    pair.selection = selection == 1 ? 1 : 0;
    ShowRadioPair(id);
    Validate();
}

void CProfileDialogModel::StepSpin(ProfileSpinId id, int step)
{
    ProfileSpin& spin = m_spins.at(id);
    if (!spin.enabled)
        return;
    if (id == ProfileSpinId::PttTimeout) {
        // The spin does not move by itself: the edit's new text moves it.
        const int tenths = std::clamp(spin.position + step, spin.low, spin.high);
        SetText(ProfileEditId::PttTimeout, FormatPttTimeout(static_cast<std::uint32_t>(tenths)));
        return;
    }
    for (const SpinBuddy& buddy : kSpinBuddies) {
        if (buddy.spin != id)
            continue;
        // The position is clamped to the spin's bounds, and its decimal text goes through SetText,
        // so the edit validates as if typed.
        spin.position = std::clamp(spin.position + step, spin.low, spin.high);
        SetText(buddy.edit, Decimal(static_cast<std::uint32_t>(spin.position)));
    }
}

void CProfileDialogModel::SetDnsAddress(std::optional<std::uint32_t> address)
{
    // Ignored while the address control is disabled, i.e. in any read-only state.
    if (m_dnsEnabled)
        m_dnsAddress = address;
}

void CProfileDialogModel::SetupReturned(ProfileSetup setup, const ProfileRecord& copy)
{
    // The sub-dialog's copy replaces the whole working copy, but the controls keep what was typed;
    // ReadControls later writes them over the copy's fields. Only the returned setup's summary is
    // refreshed.
    m_working = copy;
    ProfileEditId id = ProfileEditId::AssociatedOrgs;
    switch (setup) {
    case ProfileSetup::AssociatedOrgs:
        id = ProfileEditId::AssociatedOrgs;
        break;
    case ProfileSetup::ServiceRestrictions:
        id = ProfileEditId::ServiceRestrictions;
        break;
    case ProfileSetup::GroupRestrictions:
        id = ProfileEditId::GroupRestrictions;
        break;
    case ProfileSetup::CellRestrictions:
        id = ProfileEditId::CellRestrictions;
        break;
    case ProfileSetup::SubscriberClass:
        id = ProfileEditId::SubscriberClass;
        break;
    case ProfileSetup::ShortNumber:
        id = ProfileEditId::ShortNumber;
        break;
    }
    EditOf(id).text = ProfileSetupSummary(setup, m_working);
}

bool CProfileDialogModel::Send()
{
    ReadControls();
    // Without a sender nothing is sent and the result is false, so OK keeps the dialog open.
    return m_sender ? m_sender(m_working, m_loaded) : false;
}

bool CProfileDialogModel::Ok()
{
    if (!Validate())
        return false;
    // Only a send that ended with OK closes the dialog: a failed or
    // cancelled one keeps the operator's edits on the screen.
    if (!Send())
        return false;
    m_open = false;
    return true;
}

bool CProfileDialogModel::Apply()
{
    // Unlike Ok, Apply leaves the dialog open; the loaded copy stays the one read at Open or the
    // last Refresh.
    return Validate() && Send();
}

bool CProfileDialogModel::Refresh()
{
    ProfileRecord read {};
    // The profile named in the number edit is read again; if it is missing, nothing changes and
    // the result is false.
    if (!m_records.GetProfile(Value(ProfileEditId::Number), read))
        return false;
    // Both copies and every control are replaced, dropping the operator's unsent edits.
    m_working = read;
    m_loaded = read;
    m_refreshMarked = false;
    FillControls();
    return true;
}

bool CProfileDialogModel::OnProfileChanged(std::uint32_t number)
{
    // Only marks the open dialog for a refresh, without reading anything; an empty number edit
    // never matches, so no profile number marks it.
    if (!m_open || Edit(ProfileEditId::Number).text.empty() || Value(ProfileEditId::Number) != number)
        return false;
    m_refreshMarked = true;
    return true;
}

bool CProfileDialogModel::MarkRefreshCurrent()
{
    // Marks the dialog whenever it is open and its number edit is not empty.
    return OnProfileChanged(Value(ProfileEditId::Number));
}
