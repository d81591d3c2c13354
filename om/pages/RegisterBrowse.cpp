// Groups 21 to 26: browsing the register by profile, SSI, user number, IP
// address and organization, one record or one page at a time, with a cursor
// per group in every slot; the per-SSI views and profile detail pages of
// groups 21 and 22.
#include <algorithm>
#include <array>
#include <cstring>

#include "om/OmGroups.h"
#include "om/pages/OmPages.h"
#include "om/pages/RegisterChangeForms.h"
#include "om/pages/RegisterGroups.h"
#include "om/pages/RegisterPrint.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

namespace {

using Line = CBoundedString<128>;

// Lines per page for /L, /LF, /L+ and /L-, and also how many present keys /L+ and /L- skip, so
// each of them moves one full page.
constexpr std::uint32_t kPageLines = 30;
// Upper bound of the two-digit skip count scc in nn/L/key/scc/ll.
constexpr std::uint32_t kSkipMax = 50;

// How one group's key appears on a line: its width in characters, how it is parsed, and the
// accepted range low..high. KeyField ignores the range for the padded IP key.
struct BrowseKey {
    std::uint16_t width;
    OmFieldParser parser;
    std::uint32_t low;
    std::uint32_t high;
};

// The padded IP parser gets an IP field, so the 0..0 range of kAddressKey is never applied; every
// other key becomes a decimal field of the key's width and range.
constexpr OmField KeyField(const BrowseKey& key, std::uint16_t offset)
{
    return key.parser == OmFieldParser::IpPadded ? OmIpField(offset)
                                                 : OmDecimalField(offset, key.width, key.low, key.high);
}

// nn, or nn followed by a keyword at offset 2.
constexpr OmForm Literal(const char* keyword, OmRegisterAction action)
{
    // The length is counted by hand so that the function stays constexpr. A null keyword gives
    // length 2, which is the bare group number; "/LF" gives length 5, which matches "21/LF".
    OmForm form;
    std::uint16_t size = 0;
    if (keyword != nullptr)
        while (keyword[size] != '\0')
            ++size;
    form.minLength = form.maxLength = static_cast<std::uint16_t>(2 + size);
    form.keyword = keyword;
    form.keywordOffset = 2;
    form.action = OmAction(action);
    return form;
}

// nn/key, followed by a keyword ending the line when there is one.
constexpr OmForm KeyForm(
    const BrowseKey& key, const char* tail, const char* checks, OmFormKey kind, OmRegisterAction action)
{
    // The total length is 3 for "nn/", plus the key width, plus the tail. For example, kSsiKey
    // with "/REG" gives 3 + 8 + 4 = 15, as in "22/12345678/REG". The key is read from offset 3,
    // and the tail must end the line.
    OmForm form;
    std::uint16_t size = 0;
    if (tail != nullptr)
        while (tail[size] != '\0')
            ++size;
    form.minLength = form.maxLength = static_cast<std::uint16_t>(3 + key.width + size);
    form.keyword = tail;
    form.keywordAtEnd = true;
    form.slashes = { 2, 0, 0, 0 };
    form.fieldCount = 1;
    form.fields[0] = KeyField(key, 3);
    form.checks = checks;
    form.key = kind;
    form.action = OmAction(action);
    return form;
}

// Browse views only need the F check and carry no key kind, so the key may name an absent record.
constexpr OmForm BrowseKeyForm(const BrowseKey& key, const char* tail, OmRegisterAction action)
{
    return KeyForm(key, tail, "F", OmFormKey::None, action);
}

// nn/L/key/scc/ll
constexpr OmForm SkipListForm(const BrowseKey& key, std::uint32_t listMax)
{
    // The layout is nn (0-1), "/L/" (2-4), the key from 5, a slash at 5+w, the sign at 6+w, scc at
    // 7+w, a slash at 9+w and ll at 10+w, which is 12 + w characters in all. For SSIs (w = 8) that
    // is 20, as in "22/L/00001234/+05/30".
    const std::uint16_t w = key.width;
    OmForm form;
    form.minLength = form.maxLength = static_cast<std::uint16_t>(12 + w);
    form.keyword = "/L/";
    form.keywordOffset = 2;
    form.slashes = { static_cast<std::uint16_t>(5 + w), static_cast<std::uint16_t>(9 + w), 0, 0 };
    form.fieldCount = 4;
    form.fields[0] = KeyField(key, 5);
    form.fields[1] = OmChoiceField(static_cast<std::uint16_t>(6 + w), kOmSignChoices);
    form.fields[2] = OmDecimalField(static_cast<std::uint16_t>(7 + w), 2, 0, kSkipMax);
    form.fields[3] = OmDecimalField(static_cast<std::uint16_t>(10 + w), 2, 0, listMax);
    form.checks = "F";
    form.action = OmAction(OmRegisterAction::SkipList);
    return form;
}

// Each key's width fixes the length of every key form of its group. The profile and organization
// ranges start at 0, while SSI and user number start at 1.
constexpr BrowseKey kProfileKey { 4, OmFieldParser::Decimal, 0, kProfileCount - 1 };
constexpr BrowseKey kSsiKey { 8, OmFieldParser::Decimal, 1, kMaxSsi };
constexpr BrowseKey kUserNumberKey { 7, OmFieldParser::Decimal, 1, kMaxUserNumber - 1 };
constexpr BrowseKey kAddressKey { 15, OmFieldParser::IpPadded, 0, 0 };
constexpr BrowseKey kOrganizationKey { 3, OmFieldParser::Decimal, 0, kOrganizationCount - 1 };

// The browsing forms every group has, in the order they are tried; the
// per-SSI views of group 22 come between the two.
constexpr std::array<OmForm, 5> BrowseHead(const BrowseKey& key)
{
    // The five forms are "nn", "nn/F", "nn/+", "nn/-" and "nn/key". All but the last have a fixed
    // length, so the bare group line matches only the first.
    return { Literal(nullptr, OmRegisterAction::ShowCursor), Literal("/F", OmRegisterAction::First),
        Literal("/+", OmRegisterAction::Next), Literal("/-", OmRegisterAction::Previous),
        BrowseKeyForm(key, nullptr, OmRegisterAction::ShowKey) };
}

constexpr std::array<OmForm, 5> BrowseTail(const BrowseKey& key, std::uint32_t listMax)
{
    // The paging forms "nn/L", "nn/LF", "nn/L+" and "nn/L-", plus skip-and-list. The four literals
    // differ in length or keyword, so at most one of them fits a line.
    return { Literal("/L", OmRegisterAction::List), Literal("/LF", OmRegisterAction::ListFirst),
        Literal("/L+", OmRegisterAction::ListNext), Literal("/L-", OmRegisterAction::ListPrevious),
        SkipListForm(key, listMax) };
}

// Concatenates any number of form arrays at compile time. The fold copies each part in turn and
// advances `at` by that part's size.
template <std::size_t... N> constexpr auto Join(const std::array<OmForm, N>&... parts)
{
    // The result's size is the sum of all part sizes, so no copy can run past the end.
    std::array<OmForm, (N + ...)> forms {};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), forms.begin() + at), at += N), ...);
    return forms;
}

// "22/ssssssss/GROUPINCL" is 21 characters. Beyond F it needs the X, O and K checks and an SSI of
// group kind; any other kind gets kindText as the reply.
constexpr OmForm GroupIncludeView()
{
    OmForm form = KeyForm(kSsiKey, "/GROUPINCL", "FXOK", OmFormKey::Ssi, OmRegisterAction::GroupIncludeTable);
    form.kinds = OmKindBit(SSI_KIND_GROUP);
    form.kindText = "Command only available for Group SSI!";
    return form;
}

// Group 21 tries browsing first, then the seven detail views, then the change lines. The view
// "21/pppp/ASSORG" (14 characters) and the change form "/ASSORG/" followed by a sign (16
// characters) share a keyword prefix and differ only in length.
constexpr auto kProfileForms = Join(BrowseHead(kProfileKey), BrowseTail(kProfileKey, 50),
    std::array {
        KeyForm(kProfileKey, "/ASSORG", "FCO", OmFormKey::Profile, OmRegisterAction::AssociatedOrganizations),
        KeyForm(kProfileKey, "/SERVRESTR", "FC", OmFormKey::Profile, OmRegisterAction::ServiceRestrictions),
        KeyForm(kProfileKey, "/SERVPERM/M", "F", OmFormKey::Profile, OmRegisterAction::MobilePermissions),
        KeyForm(kProfileKey, "/SERVPERM/A", "F", OmFormKey::Profile, OmRegisterAction::ApplicationPermissions),
        KeyForm(kProfileKey, "/SERVPERM/D", "F", OmFormKey::Profile, OmRegisterAction::DialInPermissions),
        KeyForm(kProfileKey, "/GROUPRESTR", "FC", OmFormKey::Profile, OmRegisterAction::GroupRestrictions),
        KeyForm(kProfileKey, "/CELL", "FC", OmFormKey::Profile, OmRegisterAction::RadioCellPermission),
    },
    omchange::kProfileChangeForms);

// The "/REG" and "/REG/GROUP" views take the raw typed SSI, and the group-include view follows the
// paging forms.
constexpr auto kSsiForms = Join(BrowseHead(kSsiKey),
    std::array { BrowseKeyForm(kSsiKey, "/REG", OmRegisterAction::ShowRegistration),
        BrowseKeyForm(kSsiKey, "/REG/GROUP", OmRegisterAction::ShowAttachedGroups) },
    BrowseTail(kSsiKey, 45), std::array { GroupIncludeView() }, omchange::kSsiChangeForms);

constexpr auto kUserNumberForms = Join(BrowseHead(kUserNumberKey), BrowseTail(kUserNumberKey, 45));
constexpr auto kAddressForms = Join(BrowseHead(kAddressKey), BrowseTail(kAddressKey, 45));
constexpr auto kOrganizationForms = Join(BrowseHead(kOrganizationKey), BrowseTail(kOrganizationKey, 50));

// Fails compilation through the static_assert below if any form is shorter than the two-digit
// group number, longer than a command line, or has more fields than a form holds.
constexpr bool LengthsFitTheLine(std::span<const OmForm> forms)
{
    for (const OmForm& form : forms)
        if (form.minLength < 2 || form.maxLength > kOmLineCapacity || form.fieldCount > kOmFormFields)
            return false;
    return true;
}
static_assert(LengthsFitTheLine(kProfileForms) && LengthsFitTheLine(kSsiForms) && LengthsFitTheLine(kUserNumberForms)
    && LengthsFitTheLine(kAddressForms) && LengthsFitTheLine(kOrganizationForms));

// Each group names its key space (presence kind, floor, top), the cursor slot it keeps in the
// session, its show and list pages, the three replies for "none", "last" and "first", and its form
// table.
const OmRegisterGroup kProfiles { { OmKeyPresence::Profile, 0, kProfileCount - 1 }, OmSlot::Profile, false, true,
    &OmShowProfile, &OmListProfiles, "No Profiles present!", "Last Profile reached!", "First Profile reached!",
    kProfileForms };
const OmRegisterGroup kSsis { { OmKeyPresence::Ssi, 1, kMaxSsi }, OmSlot::Ssi, false, true, &OmShowSsiBySsi,
    &OmListSsis, "No SSI present!", "Last SSI reached!", "First SSI reached!", kSsiForms };
const OmRegisterGroup kUserNumbers { { OmKeyPresence::UserNumber, 1, kMaxUserNumber }, OmSlot::UserNumber, false, false,
    &OmShowUserNumber, &OmListUserNumbers, "No User Numbers present!", "Last User Number reached!",
    "First User Number reached!", kUserNumberForms };
const OmRegisterGroup kAddresses { { OmKeyPresence::IpHost, 1, kMaxIpHost }, OmSlot::IpHostPart, true, false,
    &OmShowIpAddress, &OmListIpAddresses, "No IP Addresses present!", "Last IP Address reached!",
    "First IP Address reached!", kAddressForms };
const OmRegisterGroup kOrganizations { { OmKeyPresence::Organization, 0, kOrganizationCount - 1 }, OmSlot::Organization,
    false, false, &OmShowOrganization, &OmListOrganizations, "No Organizations present!", "Last Organization reached!",
    "First Organization reached!", kOrganizationForms };

// The first present key from `from` towards `to`, or kOmNoKey.
std::uint32_t FirstPresent(CSubscriberRegister& library, OmKeyPresence presence, std::uint32_t from, std::uint32_t to)
{
    // The walk stops at the first key whose callback returns false, so a callback that always
    // refuses returns the first present key. The walk goes either up or down, depending on whether
    // from is below or above to.
    COmRegisterAccess access { library };
    return OmWalkKeys(access, presence, from, to, [](const CSubscriberRegister&, std::uint32_t) { return false; });
}

// Where a skip-and-list form starts its list: count present keys after
// (forward) or before the key are skipped, within the group's bounds.
std::uint32_t SkipStart(
    CSubscriberRegister& library, const OmKeySpace& space, std::uint32_t key, bool forward, std::uint32_t count)
{
    // A skip of zero starts the list at the key itself, present or not.
    if (count == 0)
        return key;
    std::uint32_t seen = 0;
    // Builds a callback that stops on the wanted-th present key it visits. `seen` is shared, so
    // each call to SkipStart counts from zero.
    auto counted = [&seen](std::uint32_t wanted) {
        return [&seen, wanted](const CSubscriberRegister&, std::uint32_t) { return ++seen < wanted; };
    };
    COmRegisterAccess access { library };
    if (forward) {
        // At or past the top there is nothing further, so the list starts where it is.
        if (key >= space.top)
            return key;
        // The key itself counts when present: the (count + 1)-th present key
        // is the first after count skipped ones.
        const std::uint32_t at = OmWalkKeys(access, space.presence, key, space.top, counted(count + 1));
        // If fewer present keys lie ahead, the list starts at the top. Example: with keys 1 to 100
        // present, a cursor at 50 and a count of 30, the 31st present key from 50 is 80.
        return at != kOmNoKey ? at : space.top;
    }
    // At or below the floor nothing lies behind, so the key is returned unchanged.
    if (key <= space.floor)
        return key;
    // The cursor may lie above the group's top, so the walk starts no higher than top. Starting at
    // key - 1 keeps the key itself out of the count.
    const std::uint32_t from = std::min(key - 1, space.top);
    if (from < space.floor)
        return space.floor;
    // Walking down, the count-th present key is the start. Example: with keys 1 to 100 present,
    // cursor 50 and count 30, the walk visits 49, 48, and so on, and stops at 20. The page then
    // lists 20 to 49.
    const std::uint32_t at = OmWalkKeys(access, space.presence, from, space.floor, counted(count));
    return at != kOmNoKey ? at : space.floor;
}

void Show(COmSession& session, const OmRegisterGroup& group, std::uint32_t key)
{
    group.show(session, key);
}

void List(COmSession& session, const OmRegisterGroup& group, std::uint32_t start, std::uint32_t lines)
{
    group.list(session, start, lines);
}

// A kOmNoKey from a walk becomes the group's text for that case instead of a page.
void ShowFound(COmSession& session, const OmRegisterGroup& group, std::uint32_t key, const char* missing)
{
    if (key == kOmNoKey)
        session.Reply() = missing;
    else
        Show(session, group, key);
}

// The cursor is read before the action runs. The show and list pages store their own start as the
// new cursor, so the next +, - or L moves from there.
void RunAction(COmSession& session, const OmRegisterGroup& group, const OmForm& form, const OmRegisterFormValues& v)
{
    const OmKeySpace& space = group.space;
    const std::uint32_t cursor = session.Slot().cursors[group.cursor];
    const std::uint32_t field = v.values.field[0];
    const auto action = static_cast<OmRegisterAction>(form.action);
    std::uint32_t key = 0;
    // Only these two actions take the typed key as a group key. For addresses, OmTypedKey may
    // refuse it, and that ends the line before anything is shown.
    if ((action == OmRegisterAction::ShowKey || action == OmRegisterAction::SkipList)
        && !OmTypedKey(session.Register(), group, field, key)) {
        session.ReplyInvalidParameter();
        return;
    }
    switch (action) {
    // The cursor's key is shown even when absent; the group's show page then replies "not setup".
    case OmRegisterAction::ShowCursor:
        Show(session, group, cursor);
        break;
    case OmRegisterAction::First:
        // The walk starts at 0 even for groups whose floor is 1, so it covers the whole space.
        ShowFound(session, group, FirstPresent(session.Register(), space.presence, 0, space.top), group.noneText);
        break;
    case OmRegisterAction::Next:
        // Stepping past the top is refused before cursor + 1, which keeps the walk inside the
        // space and away from overflow.
        ShowFound(session, group,
            cursor < space.top ? FirstPresent(session.Register(), space.presence, cursor + 1, space.top) : kOmNoKey,
            group.lastText);
        break;
    case OmRegisterAction::Previous: {
        std::uint32_t found = kOmNoKey;
        // A cursor at the floor has no predecessor. A cursor above the top is brought back to top,
        // so Previous from there finds the highest present key.
        if (cursor > space.floor) {
            const std::uint32_t from = std::min(cursor - 1, space.top);
            if (from >= space.floor)
                found = FirstPresent(session.Register(), space.presence, from, space.floor);
        }
        ShowFound(session, group, found, group.firstText);
        break;
    }
    case OmRegisterAction::ShowKey:
        Show(session, group, key);
        break;
    case OmRegisterAction::ShowRegistration:
        OmShowRegistrationBySsi(session, field);
        break;
    case OmRegisterAction::ShowAttachedGroups:
        OmShowAttachedGroupsBySsi(session, field);
        break;
    // A plain L lists from the cursor without skipping, so repeating it shows the same page.
    case OmRegisterAction::List:
        List(session, group, cursor, kPageLines);
        break;
    case OmRegisterAction::ListFirst:
        List(session, group, 0, kPageLines);
        break;
    case OmRegisterAction::ListNext:
        List(session, group, SkipStart(session.Register(), space, cursor, true, kPageLines), kPageLines);
        break;
    case OmRegisterAction::ListPrevious:
        List(session, group, SkipStart(session.Register(), space, cursor, false, kPageLines), kPageLines);
        break;
    // The walk goes forward when the sign field is 1 and backward otherwise. It skips scc present
    // keys and then lists ll lines.
    case OmRegisterAction::SkipList:
        List(session, group, SkipStart(session.Register(), space, key, v.values.field[1] == 1, v.values.field[2]),
            v.values.field[3]);
        break;
    case OmRegisterAction::AssociatedOrganizations:
        OmShowAssociatedOrganizations(session, field);
        break;
    case OmRegisterAction::ServiceRestrictions:
        OmShowServiceRestrictions(session, field);
        break;
    case OmRegisterAction::MobilePermissions:
        OmShowMobileServicePermissions(session, field);
        break;
    case OmRegisterAction::ApplicationPermissions:
        OmShowApplicationServicePermissions(session, field);
        break;
    case OmRegisterAction::DialInPermissions:
        OmShowDialInServicePermissions(session, field);
        break;
    case OmRegisterAction::GroupRestrictions:
        OmShowGroupRestrictions(session, field);
        break;
    case OmRegisterAction::RadioCellPermission:
        OmShowRadioCellPermission(session, field);
        break;
    // Uses the subscriber from the form values that the checks filled in, not the typed SSI.
    case OmRegisterAction::GroupIncludeTable:
        OmShowGroupIncludeTable(session, static_cast<std::uint32_t>(v.subscriber));
        break;
    // Every action not handled above belongs to a change form.
    default:
        OmRunChangeAction(session, form, v);
        break;
    }
}

bool ReplyFull(const OmReply& reply)
{
    return reply.Length() >= kOmReplyCapacity;
}

// The list lines of the present keys of an SSI index from start upwards.
void AppendSsiList(CSubscriberRegister& library, OmReply& reply, OmKeyPresence presence, std::uint32_t start,
    std::uint32_t top, std::uint32_t lines)
{
    // Nothing is listed for a zero count or a start past the top, so the list stays empty under
    // its header.
    if (lines == 0 || start > top)
        return;
    COmRegisterAccess access { library };
    // The network base comes from the state read before the lock, as COmRegisterAccess requires.
    const std::uint32_t base = access.State().networkBase;
    std::uint32_t written = 0;
    // Only present keys reach the callback, and the index matching the presence kind turns each
    // key into the record slot it names.
    OmWalkKeys(access, presence, start, top, [&](const CSubscriberRegister& reg, std::uint32_t key) {
        int slot = -1;
        switch (presence) {
        case OmKeyPresence::Ssi:
            slot = OmSsiIndexEntry(reg, key);
            break;
        case OmKeyPresence::UserNumber:
            slot = OmUserNumberIndexEntry(reg, key);
            break;
        default:
            slot = OmIpHostIndexEntry(reg, key);
            break;
        }
        OmAppendSsiListLine(reply, reg, base, static_cast<std::uint32_t>(slot));
        // Stops after `lines` lines or once the reply is full, whichever comes first.
        return ++written < lines && !ReplyFull(reply);
    });
}

} // namespace

bool OmTypedKey(CSubscriberRegister& library, const OmRegisterGroup& group, std::uint32_t field, std::uint32_t& key)
{
    // Non-address groups use the typed number unchanged, since its range was already checked by
    // the form.
    if (!group.addressKey) {
        key = field;
        return true;
    }
    // The prefix bits are the gateway's and may be fewer than 12 or 32 and
    // more: a host part the IP index cannot hold is refused.
    const std::uint32_t host = field & RegisterHostMask(OmReadRegisterState(library).prefixBits);
    // The host part is refused here and not clamped, so a bad address never selects another
    // record.
    if (host > kMaxIpHost)
        return false;
    key = host;
    return true;
}

namespace {

void RunLine(COmSession& session, const OmRegisterGroup& group)
{
    // The gate is checked before the form, so during a download every line of a gated group gets
    // this reply, even an invalid one.
    if (group.downloadGate && !OmReadRegisterState(session.Register()).downloaded) {
        session.Reply() = "Subscriber Register download in progress!";
        return;
    }
    const OmForm* form = OmRecognizeForm(group.forms, session.CommandLine());
    if (form == nullptr) {
        session.ReplyInvalidParameter();
        return;
    }
    OmRegisterFormValues values;
    // A failed check ends the line. RunLine adds no reply of its own after it.
    if (!OmRunRegisterFormChecks(session, *form, values))
        return;
    RunAction(session, group, *form, values);
}

// A line with the keyword of a form that carries a PIN or key material,
// whatever became of it.
bool CarriesSecret(const OmRegisterGroup& group, const OmLine& line)
{
    // Only forms marked as secret that have a keyword are compared. The comparison uses the raw
    // line at the keyword offset, so a line that failed recognition or checks is still caught.
    for (const OmForm& form : group.forms) {
        if (!form.secret || form.keyword == nullptr)
            continue;
        const auto size = static_cast<std::uint16_t>(std::strlen(form.keyword));
        if (line.Mid(form.keywordOffset, size) == form.keyword)
            return true;
    }
    return false;
}

} // namespace

// The line is forgotten only after it has run, because recognition and the checks still read it.
void OmRunRegisterGroup(COmSession& session, const OmRegisterGroup& group)
{
    RunLine(session, group);
    if (CarriesSecret(group, session.CommandLine()))
        session.ForgetCommandLine();
}

// ---- Look-up and list pages ----------------------------------------------------

namespace {

enum class SsiView { Record, Registration, AttachedGroups };

// The cursor is set before the look-up, so + and - move from the asked SSI even when it is not set
// up. The access is held for the whole page, so the page functions must not lock the register
// again.
void ShowBySsi(COmSession& session, std::uint32_t ssi, SsiView view)
{
    session.Slot().cursors[OmSlot::Ssi] = ssi;
    OmReply& reply = session.Reply();
    const COmRegisterAccess access { session.Register() };
    const CSubscriberRegister& reg = access.Register();
    const int slot = OmSsiIndexEntry(reg, ssi);
    // There are three failures, checked in order: no SSI index entry, a record not in use, and a
    // record whose SSI differs from the index key.
    if (slot < 0) {
        reply = Line("SSI=") + FormatUIntZeroPadded(ssi, 8) + " not setup!";
        return;
    }
    const auto subscriber = static_cast<std::uint32_t>(slot);
    const SsiRecord& record = reg.subscribers.Slot(subscriber);
    if (record.inUse == 0) {
        reply = Line("Error: Record not configured! [SubIx=") + FormatUInt(subscriber) + "]";
        return;
    }
    if (record.ssi != ssi) {
        reply = Line("Error: Record SSI mismatch! [SubIx=") + FormatUInt(subscriber) + "]";
        return;
    }
    switch (view) {
    case SsiView::Record:
        OmAppendSsiPage(reply, reg, access.State().networkBase, subscriber);
        break;
    case SsiView::Registration:
        OmAppendRegistrationPage(reply, reg, subscriber);
        break;
    case SsiView::AttachedGroups:
        OmAppendAttachedGroupsPage(reply, reg, subscriber);
        break;
    }
}

} // namespace

void OmShowSsiBySsi(COmSession& session, std::uint32_t ssi)
{
    ShowBySsi(session, ssi, SsiView::Record);
}

void OmShowRegistrationBySsi(COmSession& session, std::uint32_t ssi)
{
    ShowBySsi(session, ssi, SsiView::Registration);
}

void OmShowAttachedGroupsBySsi(COmSession& session, std::uint32_t ssi)
{
    ShowBySsi(session, ssi, SsiView::AttachedGroups);
}

// Unlike the SSI pages, the record behind the index entry is shown without an in-use or key check.
void OmShowUserNumber(COmSession& session, std::uint32_t number)
{
    session.Slot().cursors[OmSlot::UserNumber] = number;
    const COmRegisterAccess access { session.Register() };
    const int slot = OmUserNumberIndexEntry(access.Register(), number);
    if (slot < 0)
        session.Reply() = Line("User Number=") + FormatUInt(number) + " not setup!";
    else
        OmAppendSsiPage(
            session.Reply(), access.Register(), access.State().networkBase, static_cast<std::uint32_t>(slot));
}

void OmShowIpAddress(COmSession& session, std::uint32_t host)
{
    session.Slot().cursors[OmSlot::IpHostPart] = host;
    const COmRegisterAccess access { session.Register() };
    const int slot = OmIpHostIndexEntry(access.Register(), host);
    // The missing address is shown whole, as the network base ORed with the host part.
    if (slot < 0)
        session.Reply()
            = Line("IP Address=") + FormatIpAddressPadded(access.State().networkBase | host) + " not setup!";
    else
        OmAppendSsiPage(
            session.Reply(), access.Register(), access.State().networkBase, static_cast<std::uint32_t>(slot));
}

// The start is stored as the cursor, so "L" repeats this page. The walk stops at kMaxSsi, the top
// of the SSI space.
void OmListSsis(COmSession& session, std::uint32_t start, std::uint32_t lines)
{
    session.Slot().cursors[OmSlot::Ssi] = start;
    OmAppendLine(session.Reply(),
        Line("********************************* SSI: ") + FormatUIntZeroPadded(start, 8)
            + " **********************************");
    OmAppendSsiListHeader(session.Reply());
    AppendSsiList(session.Register(), session.Reply(), OmKeyPresence::Ssi, start, kMaxSsi, lines);
}

void OmListUserNumbers(COmSession& session, std::uint32_t start, std::uint32_t lines)
{
    session.Slot().cursors[OmSlot::UserNumber] = start;
    OmAppendLine(session.Reply(),
        Line("****************************** User Number: ") + FormatUIntZeroPadded(start, 7)
            + " ******************************");
    OmAppendSsiListHeader(session.Reply());
    AppendSsiList(session.Register(), session.Reply(), OmKeyPresence::UserNumber, start, kMaxUserNumber, lines);
}

void OmListIpAddresses(COmSession& session, std::uint32_t start, std::uint32_t lines)
{
    session.Slot().cursors[OmSlot::IpHostPart] = start;
    // The state is read outside any access for the header, and AppendSsiList then takes its own
    // access afterwards, never inside one.
    OmAppendLine(session.Reply(),
        Line("****************************** IP: ")
            + FormatIpAddressPadded(OmReadRegisterState(session.Register()).networkBase | start)
            + " *******************************");
    OmAppendSsiListHeader(session.Reply());
    AppendSsiList(session.Register(), session.Reply(), OmKeyPresence::IpHost, start, kMaxIpHost, lines);
}

// ---- The five groups ---------------------------------------------------------------

void OmCmd21Profiles(COmSession& session)
{
    OmRunRegisterGroup(session, kProfiles);
}

void OmCmd22Ssis(COmSession& session)
{
    OmRunRegisterGroup(session, kSsis);
}

void OmCmd23UserNumbers(COmSession& session)
{
    OmRunRegisterGroup(session, kUserNumbers);
}

void OmCmd24IpAddresses(COmSession& session)
{
    OmRunRegisterGroup(session, kAddresses);
}

void OmCmd26Organizations(COmSession& session)
{
    OmRunRegisterGroup(session, kOrganizations);
}
