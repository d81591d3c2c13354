// Edited and stored register records with the exact lines the change
// builders must make of them, one case per field and record kind. The tables
// are plain data so that every line can also be fed to a checker of the
// terminal's change forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gui/logic/CommandBuilders.h"
#include "korvalden/KorvaldenApi.h"

namespace guitest {

// Fills a counted text field the way the records hold it. Capacity is the whole buffer and length
// is the size of the given text. The buffer is zeroed first, so no bytes of an earlier, longer
// text stay behind it. SetText(p.description, "Ops") gives length 3, then three bytes followed by
// zeros.
template <typename Field> void SetText(Field& field, std::string_view text)
{
    field.capacity = sizeof(field.text);
    field.length = static_cast<std::uint16_t>(text.size());
    std::memset(field.text, 0, sizeof(field.text));
    // At most the buffer's size is copied, so an overlong text is cut to fit.
    std::memcpy(field.text, text.data(), std::min(text.size(), sizeof(field.text)));
}

// Sets or clears one cell's permission bit in cellMap, which holds 32 cells to a word. Cell 50 is
// bit 18 of word 1, and cell 255 is bit 31 of word 7. The other bits of the word are kept.
inline void SetCell(ProfileRecord& p, unsigned cell, bool on)
{
    const std::uint32_t bit = 1u << (cell % 32);
    p.cellMap[cell / 32] = on ? (p.cellMap[cell / 32] | bit) : (p.cellMap[cell / 32] & ~bit);
}

// Profile 7 with every field set to a value of its own.
inline ProfileRecord BaseProfile()
{
    // Zero-initialised first, so every field not named below is zero, and the cases rely on that.
    // For example, the second gateways and dialInServiceRestrictions stay 0 and go out as
    // VGNODE/2/000 and as SERVPERM/D with sixteen pluses.
    ProfileRecord p {};
    p.inUse = 1;
    p.number = 7;
    SetText(p.description, "Ops");
    // The byte from bit 24 up and the low bits go out as the two separate fields of
    // SHORTNO/3/1234.
    p.shortNumberFormat = (3u << 24) | 1234;
    p.voiceGateway1 = 12;
    p.packetDataGateway1 = 3;
    p.dispatcherUserNumber = 1234567;
    p.flags = (1u << 0) | (1u << 2) | (1u << 4) | (1u << 6); // SSI calls, assoc. orgs, dial-in check, restrictions
    p.dnsServer = 0xC0A80001;
    // Cell 0 also drives the CELL/+ line of the send-all case. Clearing it alone gives CELL/- as
    // well as a changed first block.
    for (unsigned cell : { 0u, 1u, 2u, 50u, 255u })
        SetCell(p, cell, true);
    p.associatedOrganizations[0] = 5;
    p.associatedOrganizations[1] = 9;
    p.securityMode = 2;
    p.keyStreamGenerator = 1;
    p.callPriority = 0;
    p.groupInactivityTimeout = 5;
    p.maxCallDuration = 0;
    p.maxPttDuration = 60;
    // Bits 15 and 0 are set. CLASS lists bit 15 first, so the line is +, then fourteen -, then +.
    p.subscriberClassMask = 0x8001;
    p.lateEntryTimer = 255;
    p.individualInactivityTimeout = 5;
    // In SERVPERM a set bit shows as - and bit 0 comes first. So 0x0001 gives M/- followed by
    // fifteen +, while 0x8000 for the application gives fifteen + followed by -.
    p.mobileServiceRestrictions = 0x0001;
    p.applicationServiceRestrictions = 0x8000;
    // The low bits hold a seven-digit user number, and bits 31 and 30 give the two marks of its
    // GROUPPERM line, a set bit showing as -. This entry goes out as 1234567/ADD/-/+, and 42 goes
    // out as 0000042/ADD/+/+.
    p.groupPermissions[0] = 1234567u | (1u << 31);
    p.groupPermissions[1] = 42;
    return p;
}

// SSI 1234 of the given kind with every field set.
inline SsiRecord BaseSsi(std::uint8_t kind)
{
    // Zero-initialised, so blocked, securityFlags, flags and the visiting TSI fields are 0. The
    // send-all lines show them as BLOCK/-, AUTHDIS/-, AIEDIS/-, TSI/-, and GROUPINCL/- or
    // SUBREG/-.
    SsiRecord s {};
    s.inUse = 1;
    s.kind = kind;
    s.ssi = 1234;
    s.userNumber = 1234567;
    // Printed as four three-digit bytes, most significant first: 000.000.010.001.
    s.ipHost = 0x00000A01;
    s.profile = 5;
    SetText(s.groupText, "Fire");
    SetText(s.description, "Van 12");
    s.pin = 4321;
    // Stored least significant byte first into tei[0..7]. The TEI line prints the value from the
    // top and drops the highest nibble, so this becomes the fifteen digits ABCDEF012345678.
    const std::uint64_t tei = 0x0ABCDEF012345678;
    for (int k = 0; k < 8; ++k)
        s.tei[k] = static_cast<std::uint8_t>(tei >> (8 * k));
    for (int k = 0; k < 10; ++k)
        s.simIdentity[k] = static_cast<std::uint8_t>(k + 1);
    s.callTransferTime = 30;
    s.callTransferMode = 2;
    s.callTransferNumber.count = 4;
    // Two dial digits per byte, high nibble first, with A and B standing for * and #. Count 4
    // reads the four nibbles 1, 2, A, B as 12*#.
    s.callTransferNumber.digits[0] = 0x12;
    s.callTransferNumber.digits[1] = 0xAB; // 1 2 * #
    s.groupIncludes[0] = 100;
    s.groupIncludes[1] = 200;
    return s;
}

inline std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// One profile case: change alters the edited record, the stored one, or both, and the builder must
// then give exactly lines.
struct ProfileLineCase {
    const char* name;
    // Both arguments come in equal, as the empty change that expects no lines shows. A case edits
    // stored only to make a field differ when edited keeps the base value.
    std::function<void(ProfileRecord& edited, ProfileRecord& stored)> change;
    // When true, every line for the record goes out, changed or not.
    bool sendAll;
    // The expected lines in the order the builder must make them; empty means no line at all.
    std::vector<std::string> lines;
};

struct SsiLineCase {
    const char* name;
    // The record kind the case is built for. The cases pair 1 with mobile, 2 with group, 5 with
    // application, 6 with dial-in and 7 with emergency.
    std::uint8_t kind;
    std::function<void(SsiRecord& edited, SsiRecord& stored)> change;
    bool sendAll;
    std::vector<std::string> lines;
};

// Lets googletest print a case by its name rather than by its raw bytes when a parameterised test
// reports it.
inline void PrintTo(const ProfileLineCase& c, std::ostream* os)
{
    *os << c.name;
}
inline void PrintTo(const SsiLineCase& c, std::ostream* os)
{
    *os << c.name;
}

// The six cell lines of BaseProfile (cells 0, 1, 2, 50 and 255 permitted).
inline std::vector<std::string> BaseCellLines()
{
    // Each line covers fifty cells, starting from the number after CELL, with one mark per cell
    // and + for permitted. The last line covers only cells 250 to 255, so it has six marks, with
    // cell 255 last.
    return {
        "21/0007/CELL/000/+++" + Repeat('-', 47),
        "21/0007/CELL/050/+" + Repeat('-', 49),
        "21/0007/CELL/100/" + Repeat('-', 50),
        "21/0007/CELL/150/" + Repeat('-', 50),
        "21/0007/CELL/200/" + Repeat('-', 50),
        "21/0007/CELL/250/-----+",
    };
}

// Lines from..to (exclusive) of a list.
inline std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    // Both bounds must lie within the list, and from must not come after to.
    // Slice(BaseCellLines(), 1, 6) is every block but the first.
    return { lines.begin() + from, lines.begin() + to };
}

// Concatenates the parts, in order, into one expected list.
inline std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Cases for profile 7. Each expects only the lines its change makes, in the builder's order, and
// every line starts with 21 and the four-digit profile number.
inline std::vector<ProfileLineCase> ProfileLineCases()
{
    using P = ProfileRecord;
    // Stored loses organization 9 here, yet send-all still lists 005 and 009. Fields at their base
    // value, such as the zero second gateways, still go out too.
    return {
        // Send-all goes to a new record: every list entry, whatever the stored lists hold.
        { "SendAllGivesEverySingleValueLineAndEveryListEntry", [](P&, P& s) { s.associatedOrganizations[1] = 0; }, true,
            Join({ { "21/0007/SHORTNO/3/1234", "21/0007/VGNODE/1/012", "21/0007/VGNODE/2/000", "21/0007/PGNODE/1/003",
                       "21/0007/PGNODE/2/000", "21/0007/DISPNO/1234567", "21/0007/SSICALL/+", "21/0007/SSIGROUP/-",
                       "21/0007/DNS/192.168.000.001", "21/0007/CELL/+" },
                BaseCellLines(),
                { "21/0007/ASSORG/+", "21/0007/ASSORG/005/+", "21/0007/ASSORG/009/+", "21/0007/SECMODE/2",
                    "21/0007/SECKSG/01", "21/0007/PRIORITY/-", "21/0007/INDIVTIMEOUT/00.5", "21/0007/GROUPTIMEOUT/05",
                    "21/0007/CALLDURMAX/-", "21/0007/PTTDURMAX/060", "21/0007/LATEENTRY/-",
                    "21/0007/SERVPERM/M/-" + Repeat('+', 15), "21/0007/SERVPERM/D/" + Repeat('+', 16),
                    "21/0007/SERVPERM/A/" + Repeat('+', 15) + "-", "21/0007/SERVRESTR/+",
                    "21/0007/GROUPPERM/0000042/ADD/+/+", "21/0007/GROUPPERM/1234567/ADD/-/+", "21/0007/GROUPRESTR/D",
                    "21/0007/CLASS/+" + Repeat('-', 14) + "+" } }) },
        { "NothingChangedNothingSent", [](P&, P&) {}, false, {} },
        { "DescriptionGoesOutAsAddLine", [](P& e, P&) { SetText(e.description, "Night shift"); }, false,
            { "21/0007/ADD/Night shift" } },
        { "DescriptionWithControlCharactersGoesOutBlanked",
            [](P& e, P&) {
                // The literal is split after \x7F because a hex escape takes every hex digit that
                // follows it, so \x7FD would be one escape. CR, LF, DEL and the tab each become
                // one space in the ADD line.
                SetText(e.description,
                    "A\rB\nC\x7F"
                    "D\tE");
            },
            false, { "21/0007/ADD/A B C D E" } },
        { "ShortNumberOffHasNoDigits", [](P& e, P&) { e.shortNumberFormat = 0; }, false, { "21/0007/SHORTNO/0/" } },
        { "ShortNumberWildcardsAndPrefix", [](P& e, P&) { e.shortNumberFormat = (1u << 24) | 999999; }, false,
            { "21/0007/SHORTNO/1/999999" } },
        { "GatewayNodes",
            [](P& e, P&) {
                // Gateway nodes go out as three digits per slot, 0 as 000 and 255 as 255, with one
                // line for each slot that differs.
                e.voiceGateway1 = 0;
                e.voiceGateway2 = 7;
                e.packetDataGateway1 = 0;
                e.packetDataGateway2 = 255;
            },
            false, { "21/0007/VGNODE/1/000", "21/0007/VGNODE/2/007", "21/0007/PGNODE/1/000", "21/0007/PGNODE/2/255" } },
        { "DispatcherNumber", [](P& e, P&) { e.dispatcherUserNumber = 0; }, false, { "21/0007/DISPNO/0000000" } },
        { "SsiCallAndTalkerFlags", [](P& e, P&) { e.flags ^= 3u; }, false,
            { "21/0007/SSICALL/-", "21/0007/SSIGROUP/+" } },
        { "DnsServer", [](P& e, P&) { e.dnsServer = 0x0A000102; }, false, { "21/0007/DNS/010.000.001.002" } },
        { "CellRestrictionOffAlsoSendsTheCellBlocks", [](P& e, P&) { SetCell(e, 0, false); }, false,
            Join({ { "21/0007/CELL/-", "21/0007/CELL/000/-++" + Repeat('-', 47) }, Slice(BaseCellLines(), 1, 6) }) },
        { "OneCellChangedSendsAllSixBlocks", [](P& e, P&) { SetCell(e, 120, true); }, false,
            Join({ Slice(BaseCellLines(), 0, 2), { "21/0007/CELL/100/" + Repeat('-', 20) + "+" + Repeat('-', 29) },
                Slice(BaseCellLines(), 3, 6) }) },
        { "AssociatedOrganizationsFlag", [](P& e, P&) { e.flags &= ~(1u << 2); }, false, { "21/0007/ASSORG/-" } },
        { "AssociatedOrganizationRemovedBeforeOneAdded",
            [](P& e, P&) {
                // The removal line comes before the addition line.
                e.associatedOrganizations[1] = 3; // 9 goes, 3 comes
            },
            false, { "21/0007/ASSORG/009/-", "21/0007/ASSORG/003/+" } },
        { "AssociatedOrganizationsReorderedAreNoChange",
            [](P& e, P&) {
                // The same set, 5 and 9, sits at other slots with a zero slot between them. Order
                // and empty slots make no change, so no line goes out.
                e.associatedOrganizations[0] = 9;
                e.associatedOrganizations[1] = 0;
                e.associatedOrganizations[15] = 5;
            },
            false, {} },
        { "AssociatedOrganizationsInAscendingOrder",
            [](P& e, P&) {
                // Entered as 999, 1, 100, but expected in ascending order, each as three digits.
                e.associatedOrganizations[2] = 999;
                e.associatedOrganizations[3] = 1;
                e.associatedOrganizations[4] = 100;
            },
            false, { "21/0007/ASSORG/001/+", "21/0007/ASSORG/100/+", "21/0007/ASSORG/999/+" } },
        { "SecurityModeAndKeyStream",
            [](P& e, P&) {
                // The key stream generator goes out as two digits, 15; the security mode goes out
                // as one.
                e.securityMode = 4;
                e.keyStreamGenerator = 15;
            },
            false, { "21/0007/SECMODE/4", "21/0007/SECKSG/15" } },
        { "PriorityValue", [](P& e, P&) { e.callPriority = 14; }, false, { "21/0007/PRIORITY/14" } },
        { "PriorityMobileControlled",
            [](P& e, P& s) {
                // Stored priority is set to 3 so that the base 0 in edited counts as a change; 0
                // goes out as PRIORITY/-.
                s.callPriority = 3;
                e.callPriority = 0;
            },
            false, { "21/0007/PRIORITY/-" } },
        { "IndividualTimeoutTopOfRange", [](P& e, P&) { e.individualInactivityTimeout = 250; }, false,
            { "21/0007/INDIVTIMEOUT/25.0" } },
        { "IndividualTimeoutWholeMinutes", [](P& e, P&) { e.individualInactivityTimeout = 100; }, false,
            { "21/0007/INDIVTIMEOUT/10.0" } },
        { "IndividualTimeoutOneTenth", [](P& e, P&) { e.individualInactivityTimeout = 1; }, false,
            { "21/0007/INDIVTIMEOUT/00.1" } },
        { "IndividualTimeoutDisabled", [](P& e, P&) { e.individualInactivityTimeout = 0; }, false,
            { "21/0007/INDIVTIMEOUT/-" } },
        { "GroupTimeout", [](P& e, P&) { e.groupInactivityTimeout = 20; }, false, { "21/0007/GROUPTIMEOUT/20" } },
        { "CallAndPttDurations",
            [](P& e, P&) {
                e.maxCallDuration = 250;
                e.maxPttDuration = 2;
            },
            false, { "21/0007/CALLDURMAX/250", "21/0007/PTTDURMAX/002" } },
        { "CallAndPttDurationsUnlimited",
            [](P& e, P& s) {
                // Stored call duration is set to 9 so that edited's 0 differs. Both zero durations
                // go out as -, and the base PTT change from 60 to 0 differs on its own.
                s.maxCallDuration = 9;
                e.maxCallDuration = 0;
                e.maxPttDuration = 0;
            },
            false, { "21/0007/CALLDURMAX/-", "21/0007/PTTDURMAX/-" } },
        { "LateEntryTimer", [](P& e, P&) { e.lateEntryTimer = 5; }, false, { "21/0007/LATEENTRY/05" } },
        { "LateEntryDisabled",
            [](P& e, P& s) {
                // 255 goes out as LATEENTRY/-. Stored gets 60 so that the base 255 counts as a
                // change.
                s.lateEntryTimer = 60;
                e.lateEntryTimer = 255;
            },
            false, { "21/0007/LATEENTRY/-" } },
        { "ServicePermissionsBitZeroFirst",
            [](P& e, P&) {
                // Bit 0 is the first mark and a set bit shows as -. 0x0006 sets bits 1 and 2,
                // giving +--, then thirteen +.
                e.mobileServiceRestrictions = 0x0006;
                e.dialInServiceRestrictions = 0xFFFF;
                e.applicationServiceRestrictions = 0;
            },
            false,
            { "21/0007/SERVPERM/M/+--" + Repeat('+', 13), "21/0007/SERVPERM/D/" + Repeat('-', 16),
                "21/0007/SERVPERM/A/" + Repeat('+', 16) } },
        { "ServiceRestrictionsFlag", [](P& e, P&) { e.flags &= ~(1u << 6); }, false, { "21/0007/SERVRESTR/-" } },
        { "GroupPermissionRemoved", [](P& e, P&) { e.groupPermissions[1] = 0; }, false,
            { "21/0007/GROUPPERM/0000042/REM" } },
        { "GroupPermissionFlagsChangedIsOneAddAndNoRemove",
            [](P& e, P&) { e.groupPermissions[0] = 1234567u | (1u << 30); }, false,
            { "21/0007/GROUPPERM/1234567/ADD/+/-" } },
        { "GroupPermissionsRemovalsFirstThenAdditionsAscending",
            [](P& e, P&) {
                // 1234567 leaves slot 0 and 42 leaves slot 1, so both REM lines come first,
                // without marks. The ADD lines then ascend, 0000001 before 9999999, and bits 31
                // and 30 give -/-.
                e.groupPermissions[0] = 9999999u | (1u << 31) | (1u << 30);
                e.groupPermissions[1] = 0;
                e.groupPermissions[2] = 1;
            },
            false,
            { "21/0007/GROUPPERM/0000042/REM", "21/0007/GROUPPERM/1234567/REM", "21/0007/GROUPPERM/0000001/ADD/+/+",
                "21/0007/GROUPPERM/9999999/ADD/-/-" } },
        { "GroupRestrictionAllCheck", [](P& e, P&) { e.flags = (e.flags & ~0x30u) | 0x20u; }, false,
            { "21/0007/GROUPRESTR/A" } },
        { "GroupRestrictionInvalidKindGoesOutAsNone", [](P& e, P&) { e.flags |= 0x30u; }, false,
            { "21/0007/GROUPRESTR/-" } },
        { "GroupRestrictionNone", [](P& e, P&) { e.flags &= ~0x30u; }, false, { "21/0007/GROUPRESTR/-" } },
        { "SubscriberClassBitFifteenFirst", [](P& e, P&) { e.subscriberClassMask = 0x0001; }, false,
            { "21/0007/CLASS/" + Repeat('-', 15) + "+" } },
        { "SubscriberClassMobileControlled", [](P& e, P&) { e.subscriberClassMask = 0; }, false,
            { "21/0007/CLASS/M" } },
    };
}

// Cases for SSI 1234. Every line starts with 22 and the eight-digit SSI. The send-all lists hold
// no ADD line. The ADD line goes out when one of its own fields changes, carrying the kind letter,
// a four-digit profile, a seven-digit user number and, for the mobile only, the IP.
inline std::vector<SsiLineCase> SsiLineCases()
{
    using S = SsiRecord;
    const std::string m = "22/00001234/ADD/M/0005/1234567/000.000.010.001";
    // The send-all cases fix which lines each kind gets. Mobile has TEI, SIM and AUTHDIS, and
    // mobile and group have AIEDIS. Group alone has GROUPTEXT and GROUPINCL, application and
    // dial-in have PINCODE, and application alone has SUBREG. Dial-in and emergency have no TSI,
    // and emergency has only CALLTRFNO of the call transfer lines.
    return {
        { "MobileSendAll", 1, [](S&, S&) {}, true,
            { "22/00001234/DESCR/Van 12", "22/00001234/BLOCK/-", "22/00001234/TEI/ABCDEF012345678",
                "22/00001234/SIM/0A090807060504030201", "22/00001234/AUTHDIS/-", "22/00001234/AIEDIS/-",
                "22/00001234/TSI/-", "22/00001234/CALLTRF/A", "22/00001234/CALLTRFNO/12*#",
                "22/00001234/CALLTRFTIME/30" } },
        { "GroupSendAll", 2, [](S&, S&) {}, true,
            { "22/00001234/DESCR/Van 12", "22/00001234/BLOCK/-", "22/00001234/GROUPTEXT/Fire", "22/00001234/AIEDIS/-",
                "22/00001234/TSI/-", "22/00001234/GROUPINCL/0000100/ADD", "22/00001234/GROUPINCL/0000200/ADD",
                "22/00001234/GROUPINCL/-" } },
        { "ApplicationSendAll", 5, [](S&, S&) {}, true,
            { "22/00001234/DESCR/Van 12", "22/00001234/BLOCK/-", "22/00001234/PINCODE/4321", "22/00001234/TSI/-",
                "22/00001234/CALLTRF/A", "22/00001234/CALLTRFNO/12*#", "22/00001234/CALLTRFTIME/30",
                "22/00001234/SUBREG/-" } },
        { "DialInSendAll", 6, [](S&, S&) {}, true,
            { "22/00001234/DESCR/Van 12", "22/00001234/BLOCK/-", "22/00001234/PINCODE/4321", "22/00001234/CALLTRF/A",
                "22/00001234/CALLTRFNO/12*#", "22/00001234/CALLTRFTIME/30" } },
        { "EmergencySendAll", 7, [](S&, S&) {}, true,
            { "22/00001234/DESCR/Van 12", "22/00001234/BLOCK/-", "22/00001234/CALLTRFNO/12*#" } },
        { "NothingChangedNothingSent", 1, [](S&, S&) {}, false, {} },
        { "MobileUserNumberGivesTheWholeAddLine", 1, [](S& e, S&) { e.userNumber = 7654321; }, false,
            { "22/00001234/ADD/M/0005/7654321/000.000.010.001" } },
        { "MobileProfileGivesTheAddLine", 1, [](S& e, S&) { e.profile = 1999; }, false,
            { "22/00001234/ADD/M/1999/1234567/000.000.010.001" } },
        { "MobileIpGivesTheAddLine", 1, [](S& e, S&) { e.ipHost = 0xFFFFF; }, false,
            { "22/00001234/ADD/M/0005/1234567/000.015.255.255" } },
        { "GroupUserNumberGivesItsAddLine", 2, [](S& e, S&) { e.userNumber = 0; }, false,
            { "22/00001234/ADD/G/0005/0000000" } },
        { "ApplicationProfileGivesItsAddLine", 5, [](S& e, S&) { e.profile = 0; }, false,
            { "22/00001234/ADD/A/0000/1234567" } },
        { "Description", 1, [](S& e, S&) { SetText(e.description, ""); }, false, { "22/00001234/DESCR/" } },
        { "DescriptionWithCrLfGoesOutBlanked", 2, [](S& e, S&) { SetText(e.description, "Line\r\n21/0007/DEL"); },
            false, { "22/00001234/DESCR/Line  21/0007/DEL" } },
        { "Blocked", 6, [](S& e, S&) { e.blocked = 1; }, false, { "22/00001234/BLOCK/+" } },
        { "TeiFifteenDigits", 1, [](S& e, S&) { std::memset(e.tei, 0xFF, 8); }, false,
            { "22/00001234/TEI/FFFFFFFFFFFFFFF" } },
        { "TeiRemoved", 1, [](S& e, S&) { std::memset(e.tei, 0, 8); }, false, { "22/00001234/TEI/-" } },
        { "SimTwentyDigitsMostSignificantFirst", 1, [](S& e, S&) { e.simIdentity[9] = 0xF0; }, false,
            { "22/00001234/SIM/F0090807060504030201" } },
        { "SimRemoved", 1, [](S& e, S&) { std::memset(e.simIdentity, 0, 10); }, false, { "22/00001234/SIM/-" } },
        { "GroupText", 2, [](S& e, S&) { SetText(e.groupText, "Rescue\x1F"); }, false,
            { "22/00001234/GROUPTEXT/Rescue " } },
        { "PinCode", 5, [](S& e, S&) { e.pin = 999999999; }, false, { "22/00001234/PINCODE/999999999" } },
        { "PinBarred", 6, [](S& e, S&) { e.pin = 0; }, false, { "22/00001234/PINCODE/B" } },
        { "PinNone", 5, [](S& e, S&) { e.pin = 0xFFFFFFFF; }, false, { "22/00001234/PINCODE/-" } },
        { "PinAboveTheRangeIsNone", 6, [](S& e, S&) { e.pin = 1000000000; }, false, { "22/00001234/PINCODE/-" } },
        { "AuthenticationAndEncryptionFlags", 1, [](S& e, S&) { e.securityFlags = 0xC0; }, false,
            { "22/00001234/AUTHDIS/+", "22/00001234/AIEDIS/+" } },
        { "GroupGetsNoAuthenticationLine", 2, [](S& e, S&) { e.securityFlags = 0xC0; }, false,
            { "22/00001234/AIEDIS/+" } },
        { "VisitingTsiMccMncSsi", 5,
            [](S& e, S&) {
                // The TSI line prints the MCC in four digits, the MNC in five and the SSI in
                // eight.
                e.visitingMcc = 262;
                e.visitingMnc = 1;
                e.visitingSsi = 77;
            },
            false, { "22/00001234/TSI/0262/00001/00000077" } },
        { "VisitingTsiOfAGroup", 2,
            [](S& e, S&) {
                // The largest values, 16383 and 16777215, fill the MNC and SSI widths, and a group
                // gets the line too.
                e.visitingMcc = 1;
                e.visitingMnc = 16383;
                e.visitingSsi = 16777215;
            },
            false, { "22/00001234/TSI/0001/16383/16777215" } },
        { "VisitingTsiBackHome", 1,
            [](S& e, S& s) {
                // A visiting SSI of 0 goes out as TSI/-. Stored gets 77 so that the base 0 counts
                // as a change.
                s.visitingSsi = 77;
                e.visitingSsi = 0;
            },
            false, { "22/00001234/TSI/-" } },
        { "CallTransferModes", 1, [](S& e, S&) { e.callTransferMode = 4; }, false, { "22/00001234/CALLTRF/U" } },
        { "CallTransferUnknownModeIsNone", 6, [](S& e, S&) { e.callTransferMode = 9; }, false,
            { "22/00001234/CALLTRF/-" } },
        { "CallTransferNumberAllDigits", 7,
            [](S& e, S&) { StringToDialDigits("0123456789*#+", &e.callTransferNumber); }, false,
            { "22/00001234/CALLTRFNO/0123456789*#+" } },
        { "CallTransferNumberEmpty", 1, [](S& e, S&) { e.callTransferNumber = {}; }, false,
            { "22/00001234/CALLTRFNO/" } },
        { "CallTransferNumberCountAbove30GivesThirty", 5,
            [](S& e, S&) {
                // Every nibble is 9, and count 31 is read as 30, so thirty nines go out.
                std::memset(e.callTransferNumber.digits, 0x99, sizeof e.callTransferNumber.digits);
                e.callTransferNumber.count = 31;
            },
            false, { "22/00001234/CALLTRFNO/" + Repeat('9', 30) } },
        { "CallTransferTime", 6, [](S& e, S&) { e.callTransferTime = 5; }, false, { "22/00001234/CALLTRFTIME/05" } },
        { "EmergencyGetsOnlyTheTransferNumber", 7,
            [](S& e, S&) {
                // Mode and time change too, but an emergency SSI gets only CALLTRFNO. Count 1
                // reads just the high nibble of 0x12, giving 1.
                e.callTransferMode = 1;
                e.callTransferTime = 60;
                e.callTransferNumber.count = 1;
            },
            false, { "22/00001234/CALLTRFNO/1" } },
        { "GroupNeverGetsTeiSimPinOrCallTransfer", 2,
            [](S& e, S&) {
                // Each of these changes gives a line for some other kind, yet a group gets none of
                // them.
                std::memset(e.tei, 0, 8);
                std::memset(e.simIdentity, 0, 10);
                e.pin = 1;
                e.callTransferMode = 4;
                e.callTransferTime = 5;
                e.callTransferNumber.count = 0;
                e.flags |= 2u; // sub-register flag: applications only
            },
            false, {} },
        { "MobileGetsNoGroupTextPinIncludesOrSubRegister", 1,
            [](S& e, S&) {
                // Each change gives a line for a group or an application SSI, yet a mobile gets
                // none. flags 3 sets both the include-table bit and the sub-register bit.
                SetText(e.groupText, "x");
                e.pin = 1;
                e.groupIncludes[0] = 0;
                e.flags = 3;
            },
            false, {} },
        { "GroupIncludesRemovedFirstThenAdded", 2,
            [](S& e, S&) {
                // Removing 100 and adding 50 gives the REM line first, then the ADD line, both
                // with seven-digit numbers.
                e.groupIncludes[0] = 0;
                e.groupIncludes[5] = 50;
            },
            false, { "22/00001234/GROUPINCL/0000100/REM", "22/00001234/GROUPINCL/0000050/ADD" } },
        { "GroupIncludeTableFlag", 2, [](S& e, S&) { e.flags = 1; }, false, { "22/00001234/GROUPINCL/+" } },
        { "SubRegisterFlag", 5, [](S& e, S&) { e.flags = 2; }, false, { "22/00001234/SUBREG/+" } },
    };
}

} // namespace guitest
