// The detail pages of one profile: associated organizations, service
// restrictions and permissions, group restrictions and the radio cell map.
// They read the record of any number below 2,000, configured or not; the
// forms that call them check what they need first.
#include "om/OmGroups.h"
#include "om/pages/OmPages.h"
#include "om/pages/RegisterAccess.h"
#include "om/pages/RegisterPrint.h"
#include "om/pages/RegisterTexts.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

using Line = CBoundedString<128>;

// Indexed by flags bits 4 and 5, so each two-bit value from 0 to 3 has a name; 3 shows as invalid.
constexpr const char* kGroupRestrictionNames[4] = { "None", "Dial-in check", "All check", "--- Invalid ---" };

// Every page shows the description through this one conversion.
Line Description(const ProfileRecord& profile)
{
    return Line(OmRecordText(profile.description));
}

// Draws one permission page: mask points at the profile's 16-bit restriction field, and text names
// each bit position.
void AppendPermissionPage(CSubscriberRegister& library, OmReply& reply, std::uint32_t number, const char* title,
    std::uint16_t ProfileRecord::*mask, const char* (*text)(std::uint32_t))
{
    // The reply is cleared first, so the page replaces whatever was in it.
    reply.Clear();
    const COmRegisterAccess access { library };
    const ProfileRecord& p = OmProfileAt(access.Register(), number);
    OmAppendLine(reply, title);
    OmAppendLine(reply, Line("Profile.....:  ") + FormatUInt(number));
    OmAppendLine(reply, Line("Description.:  ") + Description(p));
    // Bit 6 of flags is the restrictions switch, also shown by the service restrictions page.
    OmAppendLine(reply, Line("Restrictions:  ") + FormatYesNo((p.flags >> 6) & 1));
    OmAppendLine(reply, "Pos  Allowed  Description                               ");
    OmAppendLine(reply, "---  -------  ------------------------------------------");
    // All 16 bit positions are tried; a position whose text is null or empty gets no row, so the
    // row numbers can have gaps.
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        const char* name = text(bit);
        if (name == nullptr || name[0] == '\0')
            continue;
        // A set bit bars the service.
        const bool allowed = ((p.*mask >> bit) & 1) == 0;
        OmAppendLine(reply,
            Line(FormatUIntZeroPadded(bit, 2)) + ":  " + FormatYesNo(allowed ? 1 : 0) + "      "
                + PadRight(Line(name), 42));
    }
}

} // namespace

// Lists the profile's associated organization numbers, up to 16, each with its organization's
// description.
void OmShowAssociatedOrganizations(COmSession& session, std::uint32_t profile)
{
    OmReply& reply = session.Reply();
    reply.Clear();
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    const ProfileRecord& p = OmProfileAt(reg, profile);
    OmAppendLine(reply, "**** Associated Organizations ****");
    OmAppendLine(reply, Line("Profile.:  ") + FormatUIntZeroPadded(profile, 4));
    OmAppendLine(reply, Line("Descr...:  ") + Description(p));
    OmAppendLine(reply, Line("Home Org:  ") + FormatUIntZeroPadded(p.homeOrganization, 3));
    // Enabled is bit 2 of flags.
    OmAppendLine(reply, Line("Enabled :  ") + FormatYesNo((p.flags >> 2) & 1));
    OmAppendLine(reply, "Pos  Org  Description             ");
    OmAppendLine(reply, "---  ---  ------------------------");
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t number = p.associatedOrganizations[i];
        // Numbers 0 and kOrganizationCount or above count as empty slots and get no row; an
        // in-range number without a record shows "[Not setup]".
        if (number < 1 || number >= kOrganizationCount)
            continue;
        const OrganizationRecord* o = reg.organizations.Find(number);
        OmAppendLine(reply,
            Line(FormatUIntZeroPadded(i, 2)) + ":  " + FormatUIntZeroPadded(number, 3) + "  "
                + PadRight(o != nullptr ? Line(OmRecordText(o->description)) : Line("[Not setup]"), 24));
    }
}

// Shows only the header lines: profile, description and the bit-6 restrictions switch.
void OmShowServiceRestrictions(COmSession& session, std::uint32_t profile)
{
    OmReply& reply = session.Reply();
    reply.Clear();
    const COmRegisterAccess access { session.Register() };
    const ProfileRecord& p = OmProfileAt(access.Register(), profile);
    OmAppendLine(reply, "******** Service Restrictions *********");
    OmAppendLine(reply, Line("Profile.....:  ") + FormatUInt(profile));
    OmAppendLine(reply, Line("Descr.......:  ") + Description(p));
    OmAppendLine(reply, Line("Restrictions:  ") + FormatYesNo((p.flags >> 6) & 1));
}

// The three permission pages differ only by title, restriction field and bit-name function.
void OmShowMobileServicePermissions(COmSession& session, std::uint32_t profile)
{
    AppendPermissionPage(session.Register(), session.Reply(), profile,
        "************ Mobile SSI Service Permissions ************", &ProfileRecord::mobileServiceRestrictions,
        MobileServicePermissionText);
}

void OmShowApplicationServicePermissions(COmSession& session, std::uint32_t profile)
{
    AppendPermissionPage(session.Register(), session.Reply(), profile,
        "********* Application SSI Service Permissions **********", &ProfileRecord::applicationServiceRestrictions,
        ApplicationServicePermissionText);
}

void OmShowDialInServicePermissions(COmSession& session, std::uint32_t profile)
{
    AppendPermissionPage(session.Register(), session.Reply(), profile,
        "*********** Dial-In SSI Service Permissions ************", &ProfileRecord::dialInServiceRestrictions,
        DialInServicePermissionText);
}

void OmShowGroupRestrictions(COmSession& session, std::uint32_t profile)
{
    OmReply& reply = session.Reply();
    reply.Clear();
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    const ProfileRecord& p = OmProfileAt(reg, profile);
    OmAppendLine(reply, "************** Group Restrictions **************");
    OmAppendLine(reply, Line("Profile....:  ") + PadRight(Line(FormatUInt(profile)), 34));
    OmAppendLine(reply, Line("Description:  ") + PadRight(Description(p), 34));
    OmAppendLine(reply, Line("Restriction:  ") + PadRight(Line(kGroupRestrictionNames[(p.flags >> 4) & 3]), 34));
    OmAppendLine(reply, "Pos  Number   Description               PTT  SDS");
    OmAppendLine(reply, "---  -------  ------------------------  ---  ---");
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t entry = p.groupPermissions[i];
        // Each entry packs the group number in its low 24 bits and two bars above it: bit 31 set
        // bars PTT, bit 30 set bars SDS. A number outside the user range gets no row.
        const std::uint32_t number = entry & 0xFFFFFF;
        if (!IsUserNumberInRange(number))
            continue;
        Line description("--- Not setup ---");
        // The number is looked up in the user-number index. No slot leaves "--- Not setup ---",
        // and a slot holding a non-group record shows "--- Invalid Kind ---".
        const int slot = OmUserNumberIndexEntry(reg, number);
        if (slot >= 0) {
            const SsiRecord& record = reg.subscribers.Slot(static_cast<std::uint32_t>(slot));
            description
                = record.kind == SSI_KIND_GROUP ? Line(OmRecordText(record.description)) : Line("--- Invalid Kind ---");
        }
        // Yes means the bar bit is clear; for example, an entry with bit 30 set and bit 31 clear
        // shows PTT yes and SDS no.
        OmAppendLine(reply,
            Line(FormatUIntZeroPadded(i, 2)) + ":  " + FormatUIntRightAligned(number, 7) + "  "
                + PadRight(description, 24) + "  " + FormatYesNo(((entry >> 31) & 1) == 0 ? 1 : 0) + "  "
                + FormatYesNo(((entry >> 30) & 1) == 0 ? 1 : 0));
    }
}

void OmShowRadioCellPermission(COmSession& session, std::uint32_t profile)
{
    OmReply& reply = session.Reply();
    reply.Clear();
    const COmRegisterAccess access { session.Register() };
    const ProfileRecord& p = OmProfileAt(access.Register(), profile);
    OmAppendLine(reply, "****************** Radio Cell Permission *******************");
    OmAppendLine(reply, Line("Profile ") + FormatUIntZeroPadded(profile, 4) + ":  " + PadRight(Description(p), 45));
    // The restrictions switch is bit 0 of the first cell map word, the same bit that node 0 would
    // use.
    OmAppendLine(reply, Line("Restrictions:  ") + PadRight(Line(FormatYesNo(p.cellMap[0] & 1)), 45));
    OmAppendLine(reply, "Node  0123456789 0123456789 0123456789 0123456789 0123456789");
    OmAppendLine(reply, "----  ---------- ---------- ---------- ---------- ----------");
    // Bit 0 is the restrictions switch of the line above: node 0 shows a blank.
    Line row;
    // The map is 256 bits in 32-bit words, so node 70 is bit 6 of cellMap[2]. Each row holds 50
    // nodes in groups of 10 and starts with its first node number.
    for (std::uint32_t node = 0; node < 256; ++node) {
        if (node % 50 == 0)
            row = Line(FormatUIntZeroPadded(node, 3)) + ": ";
        if (node % 10 == 0)
            row.AppendChar(' ');
        const bool permitted = ((p.cellMap[node / 32] >> (node % 32)) & 1) != 0;
        row.AppendChar(node == 0 ? ' ' : (permitted ? '+' : '-'));
        // A row is emitted after nodes 49, 99, 149, 199 and 249; the loop ends at 255, so nodes
        // 250 to 255 stay in row for the last line.
        if (node % 50 == 49)
            OmAppendLine(reply, row);
    }
    // The short last row, "250: " plus one group of six nodes, is padded to the 60 columns of the
    // full rows.
    OmAppendLine(reply, PadRight(row, 60));
}
