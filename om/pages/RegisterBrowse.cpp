// Groups 21 to 26: browsing the register by profile, SSI, user number, IP
// address and organization, one record or one page at a time, with a cursor
// per group in every slot; the per-SSI views and profile detail pages of
// groups 21 and 22.
#include <algorithm>
#include <array>
#include <cstring>

#include "om/pages/OmPages.h"
#include "om/pages/RegisterChangeForms.h"
#include "om/pages/RegisterGroups.h"
#include "om/pages/RegisterPrint.h"
#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

namespace {

using Line = CBoundedString<128>;

constexpr std::uint32_t kPageLines = 30;
constexpr std::uint32_t kSkipMax = 50;

struct BrowseKey {
    std::uint16_t width;
    OmFieldParser parser;
    std::uint32_t low;
    std::uint32_t high;
};

constexpr OmField KeyField(const BrowseKey& key, std::uint16_t offset)
{
    return key.parser == OmFieldParser::IpPadded ? OmIpField(offset)
                                                 : OmDecimalField(offset, key.width, key.low, key.high);
}

// nn, or nn followed by a keyword at offset 2.
constexpr OmForm Literal(const char* keyword, OmRegisterAction action)
{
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

constexpr OmForm BrowseKeyForm(const BrowseKey& key, const char* tail, OmRegisterAction action)
{
    return KeyForm(key, tail, "F", OmFormKey::None, action);
}

// nn/L/key/scc/ll
constexpr OmForm SkipListForm(const BrowseKey& key, std::uint32_t listMax)
{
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

constexpr BrowseKey kProfileKey { 4, OmFieldParser::Decimal, 0, kProfileCount - 1 };
constexpr BrowseKey kSsiKey { 8, OmFieldParser::Decimal, 1, kMaxSsi };
constexpr BrowseKey kUserNumberKey { 7, OmFieldParser::Decimal, 1, kMaxUserNumber - 1 };
constexpr BrowseKey kAddressKey { 15, OmFieldParser::IpPadded, 0, 0 };
constexpr BrowseKey kOrganizationKey { 3, OmFieldParser::Decimal, 0, kOrganizationCount - 1 };

// The browsing forms every group has, in the order they are tried; the
// per-SSI views of group 22 come between the two.
constexpr std::array<OmForm, 5> BrowseHead(const BrowseKey& key)
{
    return { Literal(nullptr, OmRegisterAction::ShowCursor), Literal("/F", OmRegisterAction::First),
        Literal("/+", OmRegisterAction::Next), Literal("/-", OmRegisterAction::Previous),
        BrowseKeyForm(key, nullptr, OmRegisterAction::ShowKey) };
}

constexpr std::array<OmForm, 5> BrowseTail(const BrowseKey& key, std::uint32_t listMax)
{
    return { Literal("/L", OmRegisterAction::List), Literal("/LF", OmRegisterAction::ListFirst),
        Literal("/L+", OmRegisterAction::ListNext), Literal("/L-", OmRegisterAction::ListPrevious),
        SkipListForm(key, listMax) };
}

template <std::size_t... N> constexpr auto Join(const std::array<OmForm, N>&... parts)
{
    std::array<OmForm, (N + ...)> forms {};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), forms.begin() + at), at += N), ...);
    return forms;
}

constexpr OmForm GroupIncludeView()
{
    OmForm form = KeyForm(kSsiKey, "/GROUPINCL", "FXOK", OmFormKey::Ssi, OmRegisterAction::GroupIncludeTable);
    form.kinds = OmKindBit(SSI_KIND_GROUP);
    form.kindText = "Command only available for Group SSI!";
    return form;
}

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

constexpr auto kSsiForms = Join(BrowseHead(kSsiKey),
    std::array { BrowseKeyForm(kSsiKey, "/REG", OmRegisterAction::ShowRegistration),
        BrowseKeyForm(kSsiKey, "/REG/GROUP", OmRegisterAction::ShowAttachedGroups) },
    BrowseTail(kSsiKey, 45), std::array { GroupIncludeView() }, omchange::kSsiChangeForms);

constexpr auto kUserNumberForms = Join(BrowseHead(kUserNumberKey), BrowseTail(kUserNumberKey, 45));
constexpr auto kAddressForms = Join(BrowseHead(kAddressKey), BrowseTail(kAddressKey, 45));
constexpr auto kOrganizationForms = Join(BrowseHead(kOrganizationKey), BrowseTail(kOrganizationKey, 50));

constexpr bool LengthsFitTheLine(std::span<const OmForm> forms)
{
    for (const OmForm& form : forms)
        if (form.minLength < 2 || form.maxLength > kOmLineCapacity || form.fieldCount > kOmFormFields)
            return false;
    return true;
}
static_assert(LengthsFitTheLine(kProfileForms) && LengthsFitTheLine(kSsiForms) && LengthsFitTheLine(kUserNumberForms)
    && LengthsFitTheLine(kAddressForms) && LengthsFitTheLine(kOrganizationForms));

const OmRegisterGroup kProfiles { { OmKeyPresence::Profile, 0, kProfileCount - 1 }, OmSlot::Profile, false, true,
    &COmTerminal::ShowProfile, &COmTerminal::ListProfiles, "No Profiles present!", "Last Profile reached!",
    "First Profile reached!", kProfileForms };
const OmRegisterGroup kSsis { { OmKeyPresence::Ssi, 1, kMaxSsi }, OmSlot::Ssi, false, true, &COmTerminal::ShowSsiBySsi,
    &COmTerminal::ListSsis, "No SSI present!", "Last SSI reached!", "First SSI reached!", kSsiForms };
const OmRegisterGroup kUserNumbers { { OmKeyPresence::UserNumber, 1, kMaxUserNumber }, OmSlot::UserNumber, false, false,
    &COmTerminal::ShowUserNumber, &COmTerminal::ListUserNumbers, "No User Numbers present!",
    "Last User Number reached!", "First User Number reached!", kUserNumberForms };
const OmRegisterGroup kAddresses { { OmKeyPresence::IpHost, 1, kMaxIpHost }, OmSlot::IpHostPart, true, false,
    &COmTerminal::ShowIpAddress, &COmTerminal::ListIpAddresses, "No IP Addresses present!", "Last IP Address reached!",
    "First IP Address reached!", kAddressForms };
const OmRegisterGroup kOrganizations { { OmKeyPresence::Organization, 0, kOrganizationCount - 1 }, OmSlot::Organization,
    false, false, &COmTerminal::ShowOrganization, &COmTerminal::ListOrganizations, "No Organizations present!",
    "Last Organization reached!", "First Organization reached!", kOrganizationForms };

// The first present key from `from` towards `to`, or kOmNoKey.
std::uint32_t FirstPresent(CSubscriberRegister& library, OmKeyPresence presence, std::uint32_t from, std::uint32_t to)
{
    COmRegisterAccess access { library };
    return OmWalkKeys(access, presence, from, to, [](const CSubscriberRegister&, std::uint32_t) { return false; });
}

// Where a skip-and-list form starts its list: count present keys after
// (forward) or before the key are skipped, within the group's bounds.
std::uint32_t SkipStart(
    CSubscriberRegister& library, const OmKeySpace& space, std::uint32_t key, bool forward, std::uint32_t count)
{
    if (count == 0)
        return key;
    std::uint32_t seen = 0;
    auto counted = [&seen](std::uint32_t wanted) {
        return [&seen, wanted](const CSubscriberRegister&, std::uint32_t) { return ++seen < wanted; };
    };
    COmRegisterAccess access { library };
    if (forward) {
        if (key >= space.top)
            return key;
        // The key itself counts when present: the (count + 1)-th present key
        // is the first after count skipped ones.
        const std::uint32_t at = OmWalkKeys(access, space.presence, key, space.top, counted(count + 1));
        return at != kOmNoKey ? at : space.top;
    }
    if (key <= space.floor)
        return key;
    const std::uint32_t from = std::min(key - 1, space.top);
    if (from < space.floor)
        return space.floor;
    const std::uint32_t at = OmWalkKeys(access, space.presence, from, space.floor, counted(count));
    return at != kOmNoKey ? at : space.floor;
}

void Show(COmTerminal& terminal, const OmRegisterGroup& group, std::uint32_t key)
{
    (terminal.*group.show)(key);
}

void List(COmTerminal& terminal, const OmRegisterGroup& group, std::uint32_t start, std::uint32_t lines)
{
    (terminal.*group.list)(start, lines);
}

void ShowFound(COmTerminal& terminal, const OmRegisterGroup& group, std::uint32_t key, const char* missing)
{
    if (key == kOmNoKey)
        terminal.Reply() = missing;
    else
        Show(terminal, group, key);
}

void RunAction(COmTerminal& terminal, const OmRegisterGroup& group, const OmForm& form, const OmRegisterFormValues& v)
{
    const OmKeySpace& space = group.space;
    const std::uint32_t cursor = terminal.CurrentSlotRecord().cursors[group.cursor];
    const std::uint32_t field = v.values.field[0];
    const auto action = static_cast<OmRegisterAction>(form.action);
    std::uint32_t key = 0;
    if ((action == OmRegisterAction::ShowKey || action == OmRegisterAction::SkipList)
        && !OmTypedKey(terminal.Register(), group, field, key)) {
        terminal.ReplyInvalidParameter();
        return;
    }
    switch (action) {
    case OmRegisterAction::ShowCursor:
        Show(terminal, group, cursor);
        break;
    case OmRegisterAction::First:
        ShowFound(terminal, group, FirstPresent(terminal.Register(), space.presence, 0, space.top), group.noneText);
        break;
    case OmRegisterAction::Next:
        ShowFound(terminal, group,
            cursor < space.top ? FirstPresent(terminal.Register(), space.presence, cursor + 1, space.top) : kOmNoKey,
            group.lastText);
        break;
    case OmRegisterAction::Previous: {
        std::uint32_t found = kOmNoKey;
        if (cursor > space.floor) {
            const std::uint32_t from = std::min(cursor - 1, space.top);
            if (from >= space.floor)
                found = FirstPresent(terminal.Register(), space.presence, from, space.floor);
        }
        ShowFound(terminal, group, found, group.firstText);
        break;
    }
    case OmRegisterAction::ShowKey:
        Show(terminal, group, key);
        break;
    case OmRegisterAction::ShowRegistration:
        terminal.ShowRegistrationBySsi(field);
        break;
    case OmRegisterAction::ShowAttachedGroups:
        terminal.ShowAttachedGroupsBySsi(field);
        break;
    case OmRegisterAction::List:
        List(terminal, group, cursor, kPageLines);
        break;
    case OmRegisterAction::ListFirst:
        List(terminal, group, 0, kPageLines);
        break;
    case OmRegisterAction::ListNext:
        List(terminal, group, SkipStart(terminal.Register(), space, cursor, true, kPageLines), kPageLines);
        break;
    case OmRegisterAction::ListPrevious:
        List(terminal, group, SkipStart(terminal.Register(), space, cursor, false, kPageLines), kPageLines);
        break;
    case OmRegisterAction::SkipList:
        List(terminal, group, SkipStart(terminal.Register(), space, key, v.values.field[1] == 1, v.values.field[2]),
            v.values.field[3]);
        break;
    case OmRegisterAction::AssociatedOrganizations:
        terminal.ShowAssociatedOrganizations(field);
        break;
    case OmRegisterAction::ServiceRestrictions:
        terminal.ShowServiceRestrictions(field);
        break;
    case OmRegisterAction::MobilePermissions:
        terminal.ShowMobileServicePermissions(field);
        break;
    case OmRegisterAction::ApplicationPermissions:
        terminal.ShowApplicationServicePermissions(field);
        break;
    case OmRegisterAction::DialInPermissions:
        terminal.ShowDialInServicePermissions(field);
        break;
    case OmRegisterAction::GroupRestrictions:
        terminal.ShowGroupRestrictions(field);
        break;
    case OmRegisterAction::RadioCellPermission:
        terminal.ShowRadioCellPermission(field);
        break;
    case OmRegisterAction::GroupIncludeTable:
        terminal.ShowGroupIncludeTable(static_cast<std::uint32_t>(v.subscriber));
        break;
    default:
        OmRunChangeAction(terminal, form, v);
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
    if (lines == 0 || start > top)
        return;
    COmRegisterAccess access { library };
    const std::uint32_t base = access.State().networkBase;
    std::uint32_t written = 0;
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
        return ++written < lines && !ReplyFull(reply);
    });
}

} // namespace

bool OmTypedKey(CSubscriberRegister& library, const OmRegisterGroup& group, std::uint32_t field, std::uint32_t& key)
{
    if (!group.addressKey) {
        key = field;
        return true;
    }
    // The prefix bits are the gateway's and may be fewer than 12 or 32 and
    // more: a host part the IP index cannot hold is refused.
    const std::uint32_t host = field & RegisterHostMask(OmReadRegisterState(library).prefixBits);
    if (host > kMaxIpHost)
        return false;
    key = host;
    return true;
}

namespace {

void RunLine(COmTerminal& terminal, const OmRegisterGroup& group)
{
    if (group.downloadGate && !OmReadRegisterState(terminal.Register()).downloaded) {
        terminal.Reply() = "Subscriber Register download in progress!";
        return;
    }
    const OmForm* form = OmRecognizeForm(group.forms, terminal.CommandLine());
    if (form == nullptr) {
        terminal.ReplyInvalidParameter();
        return;
    }
    OmRegisterFormValues values;
    if (!OmRunRegisterFormChecks(terminal, *form, values))
        return;
    RunAction(terminal, group, *form, values);
}

// A line with the keyword of a form that carries a PIN or key material,
// whatever became of it.
bool CarriesSecret(const OmRegisterGroup& group, const OmLine& line)
{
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

void OmRunRegisterGroup(COmTerminal& terminal, const OmRegisterGroup& group)
{
    RunLine(terminal, group);
    if (CarriesSecret(group, terminal.CommandLine()))
        terminal.ForgetCommandLine();
}

// ---- Look-up and list pages ----------------------------------------------------

namespace {

enum class SsiView { Record, Registration, AttachedGroups };

void ShowBySsi(COmTerminal& terminal, std::uint32_t ssi, SsiView view)
{
    terminal.CurrentSlotRecord().cursors[OmSlot::Ssi] = ssi;
    OmReply& reply = terminal.Reply();
    const COmRegisterAccess access { terminal.Register() };
    const CSubscriberRegister& reg = access.Register();
    const int slot = OmSsiIndexEntry(reg, ssi);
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

void COmTerminal::ShowSsiBySsi(std::uint32_t ssi)
{
    ShowBySsi(*this, ssi, SsiView::Record);
}

void COmTerminal::ShowRegistrationBySsi(std::uint32_t ssi)
{
    ShowBySsi(*this, ssi, SsiView::Registration);
}

void COmTerminal::ShowAttachedGroupsBySsi(std::uint32_t ssi)
{
    ShowBySsi(*this, ssi, SsiView::AttachedGroups);
}

void COmTerminal::ShowUserNumber(std::uint32_t number)
{
    CurrentSlotRecord().cursors[OmSlot::UserNumber] = number;
    const COmRegisterAccess access { Register() };
    const int slot = OmUserNumberIndexEntry(access.Register(), number);
    if (slot < 0)
        m_reply = Line("User Number=") + FormatUInt(number) + " not setup!";
    else
        OmAppendSsiPage(m_reply, access.Register(), access.State().networkBase, static_cast<std::uint32_t>(slot));
}

void COmTerminal::ShowIpAddress(std::uint32_t host)
{
    CurrentSlotRecord().cursors[OmSlot::IpHostPart] = host;
    const COmRegisterAccess access { Register() };
    const int slot = OmIpHostIndexEntry(access.Register(), host);
    if (slot < 0)
        m_reply = Line("IP Address=") + FormatIpAddressPadded(access.State().networkBase | host) + " not setup!";
    else
        OmAppendSsiPage(m_reply, access.Register(), access.State().networkBase, static_cast<std::uint32_t>(slot));
}

void COmTerminal::ListSsis(std::uint32_t start, std::uint32_t lines)
{
    CurrentSlotRecord().cursors[OmSlot::Ssi] = start;
    OmAppendLine(m_reply,
        Line("********************************* SSI: ") + FormatUIntZeroPadded(start, 8)
            + " **********************************");
    OmAppendSsiListHeader(m_reply);
    AppendSsiList(Register(), m_reply, OmKeyPresence::Ssi, start, kMaxSsi, lines);
}

void COmTerminal::ListUserNumbers(std::uint32_t start, std::uint32_t lines)
{
    CurrentSlotRecord().cursors[OmSlot::UserNumber] = start;
    OmAppendLine(m_reply,
        Line("****************************** User Number: ") + FormatUIntZeroPadded(start, 7)
            + " ******************************");
    OmAppendSsiListHeader(m_reply);
    AppendSsiList(Register(), m_reply, OmKeyPresence::UserNumber, start, kMaxUserNumber, lines);
}

void COmTerminal::ListIpAddresses(std::uint32_t start, std::uint32_t lines)
{
    CurrentSlotRecord().cursors[OmSlot::IpHostPart] = start;
    OmAppendLine(m_reply,
        Line("****************************** IP: ")
            + FormatIpAddressPadded(OmReadRegisterState(Register()).networkBase | start)
            + " *******************************");
    OmAppendSsiListHeader(m_reply);
    AppendSsiList(Register(), m_reply, OmKeyPresence::IpHost, start, kMaxIpHost, lines);
}

// ---- The five groups ---------------------------------------------------------------

void COmTerminal::Cmd21Profiles()
{
    OmRunRegisterGroup(*this, kProfiles);
}

void COmTerminal::Cmd22Ssis()
{
    OmRunRegisterGroup(*this, kSsis);
}

void COmTerminal::Cmd23UserNumbers()
{
    OmRunRegisterGroup(*this, kUserNumbers);
}

void COmTerminal::Cmd24IpAddresses()
{
    OmRunRegisterGroup(*this, kAddresses);
}

void COmTerminal::Cmd26Organizations()
{
    OmRunRegisterGroup(*this, kOrganizations);
}
