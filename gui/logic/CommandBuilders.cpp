/*
 * Turns deletions, additions and the field-by-field difference between an edited and a stored
 * profile or subscriber record into group 21 and 22 text lines, and hands each line to the sink
 * given at construction. The anonymous helpers format a line of at most 128 characters, clean
 * record texts, compare packed fields by byte offset and build sorted list differences. Each
 * change builder first resets the marks and the queued count, then sends one line per field that
 * needs it, in a fixed order. A refused line marks that field's byte range in the 256-byte marks,
 * so Marks() and LinesQueued() describe only the last builder call.
 */
#include "gui/logic/CommandBuilders.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "textlib/Addresses.h"

namespace {

// The longest line the sink ever sees: Line cuts what it formats to this length, and Send cuts
// again.
constexpr std::size_t kLineCapacity = 128;

// Integers and texts only: printf's floating-point forms follow the host's
// locale, the gateway's language does not.
__attribute__((format(printf, 1, 2))) std::string Line(const char* format, ...)
{
    // One byte more than the capacity holds vsnprintf's terminating NUL, so a line of exactly 128
    // characters fits whole.
    char buffer[kLineCapacity + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    // vsnprintf returns the length the whole line would have had: a 140-character line gives n =
    // 140 with only 128 characters in the buffer, so the copy is cut to the capacity. A negative n
    // gives an empty line.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kLineCapacity));
}

// A record's text as a line may carry it: at most the field's characters
// whatever its length word, and no control character, which would end or
// split the line at the gateway.
template <typename Field> std::string LineText(const Field& field)
{
    // A length word larger than the text array, say 200 for a 24-byte field, is cut to the array,
    // so no read goes past the field.
    const std::size_t length = std::min<std::size_t>(field.length, sizeof(field.text));
    std::string text(field.text, length);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and 0x7F become spaces; bytes from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return text;
}

template <typename Field> bool TextDiffers(const Field& a, const Field& b)
{
    // Compares the texts as they would go out, so texts that differ only by a control character
    // against a space, or only past the length word, count as equal and send no line.
    return LineText(a) != LineText(b);
}

// Fields are compared and copied through the whole record: a packed record's
// members may lie at any address, so no reference to one is formed.
template <typename Record> bool FieldDiffers(const Record& a, const Record& b, std::size_t offset, std::size_t width)
{
    // A field counts as changed when any one of its width bytes differs.
    return std::memcmp(reinterpret_cast<const unsigned char*>(&a) + offset,
               reinterpret_cast<const unsigned char*>(&b) + offset, width)
        != 0;
}

template <typename Entry, typename Record> std::array<Entry, 16> ListAt(const Record& record, std::size_t offset)
{
    std::array<Entry, 16> list {};
    // The record must hold 16 Entry values starting at offset. Copying them into an aligned array
    // lets the lists be compared with == and read by value.
    std::memcpy(list.data(), reinterpret_cast<const unsigned char*>(&record) + offset, sizeof list);
    return list;
}

char PlusMinus(bool set)
{
    return set ? '+' : '-';
}

bool Bit(std::uint32_t value, unsigned bit)
{
    return ((value >> bit) & 1u) != 0;
}

bool BitDiffers(std::uint32_t a, std::uint32_t b, unsigned bit)
{
    return Bit(a, bit) != Bit(b, bit);
}

bool KindIn(std::uint8_t kind, std::initializer_list<std::uint8_t> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// 16 flag characters, bit 0 first when lowFirst.
std::string FlagMask16(std::uint16_t mask, bool lowFirst, char setChar, char clearChar)
{
    std::string text;
    for (unsigned k = 0; k < 16; ++k) {
        // With lowFirst bit 0 comes first, otherwise bit 15. Mask 0x0003 with lowFirst gives the
        // two set characters followed by 14 clear ones; without lowFirst the two set characters
        // come last.
        const unsigned bit = lowFirst ? k : 15 - k;
        text += Bit(mask, bit) ? setChar : clearChar;
    }
    return text;
}

// Tenths of a minute with one decimal, at least four characters: 5 "00.5".
std::string TenthsText(std::uint32_t tenths)
{
    std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    // Only short results are padded: 5 gives "0.5", padded to "00.5". 123 gives "12.3" and 1234
    // gives "123.4", both left as they are.
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

std::string DialText(const PackedDialDigits& digits)
{
    return std::string(FormatDialString(digits).View());
}

std::string IpText(std::uint32_t address)
{
    return std::string(FormatIpAddressPadded(address).View());
}

template <typename Entry, typename KeyOf>
ListChanges BuildListChanges(const std::array<Entry, 16>& stored, const std::array<Entry, 16>& edited, KeyOf keyOf)
{
    ListChanges changes;
    // Equal lists give an empty map, so no list line goes out at all.
    if (stored == edited)
        return changes;
    // Every non-empty stored entry starts out as a removal under its key. A key of 0 is an empty
    // slot and is skipped.
    for (const Entry entry : stored) {
        if (keyOf(entry) != 0)
            changes[keyOf(entry)] = ListChange { false, entry };
    }
    // An edited entry with the same key overwrites that removal with an addition that carries the
    // edited value.
    for (const Entry entry : edited) {
        if (keyOf(entry) != 0)
            changes[keyOf(entry)] = ListChange { true, entry };
    }
    // An addition whose whole value equals the stored entry under the same key is no change, so it
    // is dropped. Trace: stored {5, 7} and edited {7, 9} give 5 removed and 9 added, while 7
    // disappears from the map. A group permission whose flags changed keeps its addition, because
    // the two values differ, and no removal is sent for it.
    for (const Entry entry : stored) {
        const auto it = changes.find(keyOf(entry));
        if (keyOf(entry) != 0 && it != changes.end() && it->second.added && it->second.value == entry)
            changes.erase(it);
    }
    return changes;
}

// The low 24 bits of a group entry hold the group's number. The bits above carry flags, of which
// bits 30 and 31 are read when permissions are sent.
constexpr std::uint32_t kGroupNumberMask = 0x00FFFFFF;

std::uint32_t GroupNumber(std::uint32_t entry)
{
    return entry & kGroupNumberMask;
}

std::string AddSubscriberLine(const SsiRecord& s)
{
    // Kinds 1 to 7 each have an ADD form. Only kind 1 carries the IP host part, and kinds 3 and 4
    // carry only the SSI. Any other kind gives an empty line, which the callers treat as "no ADD
    // form".
    switch (s.kind) {
    case 1:
        return Line("22/%08u/ADD/M/%04u/%07u/%s", s.ssi, s.profile, s.userNumber, IpText(s.ipHost).c_str());
    case 2:
        return Line("22/%08u/ADD/G/%04u/%07u", s.ssi, s.profile, s.userNumber);
    case 3:
        return Line("22/%08u/ADD/V", s.ssi);
    case 4:
        return Line("22/%08u/ADD/P", s.ssi);
    case 5:
        return Line("22/%08u/ADD/A/%04u/%07u", s.ssi, s.profile, s.userNumber);
    case 6:
        return Line("22/%08u/ADD/D/%04u/%07u", s.ssi, s.profile, s.userNumber);
    case 7:
        return Line("22/%08u/ADD/E/%04u/%07u", s.ssi, s.profile, s.userNumber);
    default:
        return {};
    }
}

char CallTransferLetter(std::uint8_t mode)
{
    static constexpr char kLetters[] = { '-', 'R', 'A', 'B', 'U', 'N' };
    // Modes 0 to 5 index the letters; any higher mode falls back to '-'.
    return mode < sizeof kLetters ? kLetters[mode] : '-';
}

char GroupRestrictionLetter(std::uint32_t flags)
{
    // Reads bits 4 and 5 of the profile flags: 1 gives 'D', 2 gives 'A', and both 0 and 3 give
    // '-'.
    switch ((flags >> 4) & 3u) {
    case 1:
        return 'D';
    case 2:
        return 'A';
    default:
        return '-';
    }
}

std::string PinText(std::uint32_t pin)
{
    // A PIN of 0 goes out as "B", not as the digit 0.
    if (pin == 0)
        return "B";
    // Any value above the PIN range means no PIN, as the record defines it.
    if (pin > 999999999u)
        return "-";
    return std::to_string(pin);
}

} // namespace

// Expands to two arguments, the member's offset and its size, which fill the offset and width
// parameters of send, SendField and FieldDiffers.
#define FIELD(Record, member) offsetof(Record, member), sizeof(Record::member)

ListChanges BuildAssociatedOrgChanges(const ProfileRecord& stored, const ProfileRecord& edited)
{
    constexpr std::size_t kAt = offsetof(ProfileRecord, associatedOrganizations);
    // Each 16-bit entry is its own key, widened to 32 bits, so 0 marks an empty slot.
    return BuildListChanges(ListAt<std::uint16_t>(stored, kAt), ListAt<std::uint16_t>(edited, kAt),
        [](std::uint16_t entry) { return std::uint32_t { entry }; });
}

ListChanges BuildGroupPermissionMap(const ProfileRecord& stored, const ProfileRecord& edited)
{
    constexpr std::size_t kAt = offsetof(ProfileRecord, groupPermissions);
    // Keyed by the low 24 bits, so a change in the flag bits alone keeps the key and shows up as
    // an addition.
    return BuildListChanges(ListAt<std::uint32_t>(stored, kAt), ListAt<std::uint32_t>(edited, kAt), GroupNumber);
}

ListChanges BuildGroupIncludeChanges(const SsiRecord& stored, const SsiRecord& edited)
{
    constexpr std::size_t kAt = offsetof(SsiRecord, groupIncludes);
    return BuildListChanges(ListAt<std::uint32_t>(stored, kAt), ListAt<std::uint32_t>(edited, kAt), GroupNumber);
}

bool CompareSimId(const std::uint8_t (&a)[10], const std::uint8_t (&b)[10])
{
    return std::memcmp(a, b, sizeof a) != 0;
}

bool StringToDialDigits(std::string_view text, PackedDialDigits* digits)
{
    // A null target, or a text longer than kMaxDialDigits, is refused before anything is written.
    if (digits == nullptr || text.size() > kMaxDialDigits)
        return false;
    PackedDialDigits packed {};
    for (std::size_t k = 0; k < text.size(); ++k) {
        std::uint8_t value = 0;
        // A digit value above 12 refuses the whole text. An empty text passes and yields a count
        // of 0.
        if (!DialDigitValue(text[k], &value) || value > 12)
            return false;
        // Even positions fill the high nibble and odd positions the low nibble, so the first two
        // characters share digits[0]. Building in a local keeps *digits unchanged when a later
        // character is refused.
        packed.digits[k / 2] |= static_cast<std::uint8_t>(k % 2 == 0 ? value << 4 : value);
    }
    packed.count = static_cast<std::uint8_t>(text.size());
    *digits = packed;
    return true;
}

std::string FormatCellMask(const ProfileRecord& profile, std::uint32_t first, std::uint32_t count)
{
    std::string text;
    // Cell c is bit c % 32 of word c / 32; cell 37, for example, is bit 5 of cellMap[1]. The loop
    // stops after cell 255 even when count reaches further, and a first of 256 or more gives an
    // empty text.
    for (std::uint32_t cell = first; cell < 256 && cell - first < count; ++cell)
        text += PlusMinus(Bit(profile.cellMap[cell / 32], cell % 32));
    return text;
}

CCommandBuilders::CCommandBuilders(CommandSink sink)
    : m_sink(std::move(sink))
{
}

int CCommandBuilders::Send(std::string_view line)
{
    // Lines longer than 128 characters are cut before the sink sees them.
    const int result = m_sink(line.substr(0, kLineCapacity));
    // Only accepted lines count towards LinesQueued; the sink's code is passed back unchanged.
    if (result == 0)
        ++m_queued;
    return result;
}

bool CCommandBuilders::SendField(std::size_t offset, std::size_t width, std::string_view line)
{
    if (Send(line) == 0)
        return true;
    // Marks the field's bytes in the 256-byte marks, so offset plus width must stay within 256.
    std::fill_n(m_marks.begin() + offset, width, 1);
    return false;
}

void CCommandBuilders::BeginChanges()
{
    // Clears the previous call's marks and count, so Marks() and LinesQueued() describe only the
    // builder call that follows.
    m_marks.fill(0);
    m_queued = 0;
}

int CCommandBuilders::SendDeleteProfile(std::uint32_t number)
{
    return Send(Line("21/%04u/DEL", number));
}

int CCommandBuilders::SendDeleteSubscriber(std::uint32_t ssi)
{
    return Send(Line("22/%08u/DEL", ssi));
}

int CCommandBuilders::SendSecuritySetClear(std::uint32_t ssi)
{
    return Send(Line("22/%08u/SECSET/C", ssi));
}

int CCommandBuilders::SendSecuritySetRenew(std::uint32_t ssi)
{
    return Send(Line("22/%08u/SECSET/R", ssi));
}

bool CCommandBuilders::SendAddProfile(const ProfileRecord& profile)
{
    // The ADD line carries the cleaned description. SendProfileChanges also uses this line to
    // carry a changed description.
    return Send(Line("21/%04u/ADD/%s", profile.number, LineText(profile.description).c_str())) == 0;
}

bool CCommandBuilders::SendAddSubscriber(const SsiRecord& ssi)
{
    const std::string line = AddSubscriberLine(ssi);
    // An empty line, which comes from a kind without an ADD form, is never sent.
    return !line.empty() && Send(line) == 0;
}

bool CCommandBuilders::SendProfileChanges(const ProfileRecord& e, const ProfileRecord& s, bool sendAll)
{
    BeginChanges();
    // Send-all goes to a record the gateway has just made, whose lists are
    // empty: the lists are compared with that, not with the source's, which
    // a copy never differs from.
    const ProfileRecord empty {};
    const ProfileRecord& lists = sendAll ? empty : s;
    const unsigned p = e.number;
    // Every single field goes through this lambda. With sendAll its line is sent even when it
    // matches the stored value, and a refusal marks the field without stopping the lines that
    // follow.
    const auto send = [&](bool differs, std::size_t offset, std::size_t width, const std::string& line) {
        if (sendAll || differs)
            SendField(offset, width, line);
    };
    const auto sendFlag = [&](unsigned bit, const char* keyword) {
        // A flag bit marks the flags byte that holds it, bit / 8 bytes in, so bits 0 to 7 all mark
        // the first byte.
        send(BitDiffers(e.flags, s.flags, bit), offsetof(ProfileRecord, flags) + bit / 8, 1,
            Line("21/%04u/%s/%c", p, keyword, PlusMinus(Bit(e.flags, bit))));
    };

    // A changed description goes out as a new ADD line, not as a field line. With sendAll no
    // description line is sent here at all, and a refused ADD marks the whole description.
    if (!sendAll && TextDiffers(e.description, s.description)) {
        if (!SendAddProfile(e))
            std::fill_n(m_marks.begin() + offsetof(ProfileRecord, description), sizeof e.description, 1);
    }

    // The top byte goes out first and the low 24 bits follow as a decimal prefix, left empty when
    // 0. For profile 7, the value 0x03000123 gives "21/0007/SHORTNO/3/291".
    const std::uint32_t prefix = e.shortNumberFormat & 0x00FFFFFFu;
    send(e.shortNumberFormat != s.shortNumberFormat, FIELD(ProfileRecord, shortNumberFormat),
        Line("21/%04u/SHORTNO/%01u/%s", p, e.shortNumberFormat >> 24,
            prefix == 0 ? "" : std::to_string(prefix).c_str()));

    send(e.voiceGateway1 != s.voiceGateway1, FIELD(ProfileRecord, voiceGateway1),
        Line("21/%04u/VGNODE/1/%03u", p, e.voiceGateway1));
    send(e.voiceGateway2 != s.voiceGateway2, FIELD(ProfileRecord, voiceGateway2),
        Line("21/%04u/VGNODE/2/%03u", p, e.voiceGateway2));
    send(e.packetDataGateway1 != s.packetDataGateway1, FIELD(ProfileRecord, packetDataGateway1),
        Line("21/%04u/PGNODE/1/%03u", p, e.packetDataGateway1));
    send(e.packetDataGateway2 != s.packetDataGateway2, FIELD(ProfileRecord, packetDataGateway2),
        Line("21/%04u/PGNODE/2/%03u", p, e.packetDataGateway2));

    send(e.dispatcherUserNumber != s.dispatcherUserNumber, FIELD(ProfileRecord, dispatcherUserNumber),
        Line("21/%04u/DISPNO/%07u", p, e.dispatcherUserNumber));

    sendFlag(0, "SSICALL");
    sendFlag(1, "SSIGROUP");

    send(e.dnsServer != s.dnsServer, FIELD(ProfileRecord, dnsServer),
        Line("21/%04u/DNS/%s", p, IpText(e.dnsServer).c_str()));

    // This line follows the bit of cell 0 alone; the block lines below carry the whole map.
    send(BitDiffers(e.cellMap[0], s.cellMap[0], 0), offsetof(ProfileRecord, cellMap), 1,
        Line("21/%04u/CELL/%c", p, PlusMinus(Bit(e.cellMap[0], 0))));
    if (sendAll || FieldDiffers(e, s, FIELD(ProfileRecord, cellMap))) {
        // The first refused block ends the cell lines: the later blocks would
        // be refused as well.
        for (std::uint32_t first = 0; first < 256; first += 50) {
            const std::string line = Line("21/%04u/CELL/%03u/%s", p, first, FormatCellMask(e, first, 50).c_str());
            if (!SendField(FIELD(ProfileRecord, cellMap), line))
                break;
        }
    }

    sendFlag(2, "ASSORG");
    // Removals go out first, then additions, and each pass runs in ascending organization order.
    for (const bool added : { false, true }) {
        // Under sendAll the comparison is with the empty record, so every listed organization goes
        // out as an addition.
        for (const auto& [org, change] : BuildAssociatedOrgChanges(lists, e)) {
            if (change.added == added)
                SendField(FIELD(ProfileRecord, associatedOrganizations),
                    Line("21/%04u/ASSORG/%03u/%c", p, org, PlusMinus(added)));
        }
    }

    send(e.securityMode != s.securityMode, FIELD(ProfileRecord, securityMode),
        Line("21/%04u/SECMODE/%u", p, e.securityMode));
    send(e.keyStreamGenerator != s.keyStreamGenerator, FIELD(ProfileRecord, keyStreamGenerator),
        Line("21/%04u/SECKSG/%02u", p, e.keyStreamGenerator));

    // A priority of 0 sends '-' instead of a number. The same holds for a zero timeout or duration
    // below, while the late-entry timer uses 255 for '-'.
    send(e.callPriority != s.callPriority, FIELD(ProfileRecord, callPriority),
        e.callPriority == 0 ? Line("21/%04u/PRIORITY/-", p) : Line("21/%04u/PRIORITY/%02u", p, e.callPriority));
    // The individual timeout is written in tenths through TenthsText: 25 goes out as "02.5".
    send(e.individualInactivityTimeout != s.individualInactivityTimeout,
        FIELD(ProfileRecord, individualInactivityTimeout),
        e.individualInactivityTimeout == 0
            ? Line("21/%04u/INDIVTIMEOUT/-", p)
            : Line("21/%04u/INDIVTIMEOUT/%s", p, TenthsText(e.individualInactivityTimeout).c_str()));
    send(e.groupInactivityTimeout != s.groupInactivityTimeout, FIELD(ProfileRecord, groupInactivityTimeout),
        Line("21/%04u/GROUPTIMEOUT/%02u", p, e.groupInactivityTimeout));
    send(e.maxCallDuration != s.maxCallDuration, FIELD(ProfileRecord, maxCallDuration),
        e.maxCallDuration == 0 ? Line("21/%04u/CALLDURMAX/-", p)
                               : Line("21/%04u/CALLDURMAX/%03u", p, e.maxCallDuration));
    send(e.maxPttDuration != s.maxPttDuration, FIELD(ProfileRecord, maxPttDuration),
        e.maxPttDuration == 0 ? Line("21/%04u/PTTDURMAX/-", p) : Line("21/%04u/PTTDURMAX/%03u", p, e.maxPttDuration));
    send(e.lateEntryTimer != s.lateEntryTimer, FIELD(ProfileRecord, lateEntryTimer),
        e.lateEntryTimer == 255 ? Line("21/%04u/LATEENTRY/-", p) : Line("21/%04u/LATEENTRY/%02u", p, e.lateEntryTimer));

    // Service restriction masks: a set bit bars the service, so it goes out as '-'.
    send(e.mobileServiceRestrictions != s.mobileServiceRestrictions, FIELD(ProfileRecord, mobileServiceRestrictions),
        Line("21/%04u/SERVPERM/M/%s", p, FlagMask16(e.mobileServiceRestrictions, true, '-', '+').c_str()));
    send(e.dialInServiceRestrictions != s.dialInServiceRestrictions, FIELD(ProfileRecord, dialInServiceRestrictions),
        Line("21/%04u/SERVPERM/D/%s", p, FlagMask16(e.dialInServiceRestrictions, true, '-', '+').c_str()));
    send(e.applicationServiceRestrictions != s.applicationServiceRestrictions,
        FIELD(ProfileRecord, applicationServiceRestrictions),
        Line("21/%04u/SERVPERM/A/%s", p, FlagMask16(e.applicationServiceRestrictions, true, '-', '+').c_str()));

    sendFlag(6, "SERVRESTR");

    // As for associated organizations: removals first, then additions, each in ascending group
    // number.
    for (const bool added : { false, true }) {
        for (const auto& [group, change] : BuildGroupPermissionMap(lists, e)) {
            if (change.added != added)
                continue;
            // Permission bits 31 and 30 are inverted: a set bit sends '-' and a clear one '+'. A
            // removal line carries no flags.
            SendField(FIELD(ProfileRecord, groupPermissions),
                added ? Line("21/%04u/GROUPPERM/%07u/ADD/%c/%c", p, group, PlusMinus(!Bit(change.value, 31)),
                    PlusMinus(!Bit(change.value, 30)))
                      : Line("21/%04u/GROUPPERM/%07u/REM", p, group));
        }
    }

    // Bits 4 and 5 together choose the restriction letter, so a change in either one sends the
    // line.
    send(((e.flags ^ s.flags) & 0x30u) != 0, offsetof(ProfileRecord, flags), 1,
        Line("21/%04u/GROUPRESTR/%c", p, GroupRestrictionLetter(e.flags)));

    // A mask of 0 sends "M". Otherwise bit 15 comes first, with '+' for a set bit, which is the
    // reverse order of the service masks.
    send(e.subscriberClassMask != s.subscriberClassMask, FIELD(ProfileRecord, subscriberClassMask),
        e.subscriberClassMask == 0
            ? Line("21/%04u/CLASS/M", p)
            : Line("21/%04u/CLASS/%s", p, FlagMask16(e.subscriberClassMask, false, '+', '-').c_str()));

    // True only when no byte is marked, that is, when the sink accepted every line this call sent.
    return std::none_of(m_marks.begin(), m_marks.end(), [](std::uint8_t m) { return m != 0; });
}

bool CCommandBuilders::SendSubscriberChanges(const SsiRecord& e, const SsiRecord& s, bool sendAll)
{
    BeginChanges();
    // As for profiles: a new record's lists are empty.
    const SsiRecord empty {};
    const SsiRecord& lists = sendAll ? empty : s;
    const unsigned n = e.ssi;
    const std::uint8_t kind = e.kind;
    const auto send = [&](bool differs, std::size_t offset, std::size_t width, const std::string& line) {
        if (sendAll || differs)
            SendField(offset, width, line);
    };

    // A change of profile, user number or IP host part is sent as a fresh ADD line for the
    // record's kind.
    if (!sendAll && (e.profile != s.profile || e.userNumber != s.userNumber || e.ipHost != s.ipHost)) {
        const std::string line = AddSubscriberLine(e);
        // User number, IP host part and profile lie together at 8 to 17.
        constexpr std::size_t kFrom = offsetof(SsiRecord, userNumber);
        constexpr std::size_t kTo = offsetof(SsiRecord, profile) + sizeof(SsiRecord::profile);
        // A kind with no ADD form marks all three fields without sending anything.
        if (line.empty())
            std::fill(m_marks.begin() + kFrom, m_marks.begin() + kTo, 1);
        else
            SendField(kFrom, kTo - kFrom, line);
    }

    send(TextDiffers(e.description, s.description), FIELD(SsiRecord, description),
        Line("22/%08u/DESCR/%s", n, LineText(e.description).c_str()));
    // Any non-zero blocked byte sends '+'.
    send(e.blocked != s.blocked, FIELD(SsiRecord, blocked), Line("22/%08u/BLOCK/%c", n, PlusMinus(e.blocked != 0)));

    if (kind == 1) {
        // The eight TEI bytes are read with tei[7] as the most significant: tei[0] = 1 with all
        // the others 0 gives 1. An all-zero TEI sends '-' instead.
        std::uint64_t tei = 0;
        for (int k = 7; k >= 0; --k)
            tei = (tei << 8) | e.tei[k];
        send(FieldDiffers(e, s, FIELD(SsiRecord, tei)), FIELD(SsiRecord, tei),
            AllZero(e.tei, sizeof e.tei) ? Line("22/%08u/TEI/-", n)
                                         : Line("22/%08u/TEI/%s", n, std::string(FormatTei(tei).View()).c_str()));
        // The identity is copied into the Bytes10 that FormatSimId takes. An all-zero identity
        // sends '-' instead.
        Bytes10 sim {};
        std::copy(std::begin(e.simIdentity), std::end(e.simIdentity), sim.begin());
        send(CompareSimId(e.simIdentity, s.simIdentity), FIELD(SsiRecord, simIdentity),
            AllZero(e.simIdentity, sizeof e.simIdentity)
                ? Line("22/%08u/SIM/-", n)
                : Line("22/%08u/SIM/%s", n, std::string(FormatSimId(sim).View()).c_str()));
    }
    if (kind == 2)
        send(TextDiffers(e.groupText, s.groupText), FIELD(SsiRecord, groupText),
            Line("22/%08u/GROUPTEXT/%s", n, LineText(e.groupText).c_str()));
    // The PIN, security, visiting, call-transfer and group lines each go out only for the kinds
    // listed; any other kind never sends them, even with sendAll.
    if (KindIn(kind, { 5, 6 }))
        send(e.pin != s.pin, FIELD(SsiRecord, pin), Line("22/%08u/PINCODE/%s", n, PinText(e.pin).c_str()));
    if (kind == 1)
        send(BitDiffers(e.securityFlags, s.securityFlags, 7), FIELD(SsiRecord, securityFlags),
            Line("22/%08u/AUTHDIS/%c", n, PlusMinus(Bit(e.securityFlags, 7))));
    if (KindIn(kind, { 1, 2 }))
        send(BitDiffers(e.securityFlags, s.securityFlags, 6), FIELD(SsiRecord, securityFlags),
            Line("22/%08u/AIEDIS/%c", n, PlusMinus(Bit(e.securityFlags, 6))));
    if (KindIn(kind, { 1, 2, 5 })) {
        // A refused visiting line marks 8 bytes, starting at visitingSsi.
        constexpr std::size_t kFrom = offsetof(SsiRecord, visitingSsi);
        constexpr std::size_t kWidth = 8;
        // All three visiting values at 0 send "TSI/-". Otherwise MCC, MNC and SSI go out in that
        // order.
        const bool home = e.visitingSsi == 0 && e.visitingMnc == 0 && e.visitingMcc == 0;
        send(e.visitingSsi != s.visitingSsi || e.visitingMnc != s.visitingMnc || e.visitingMcc != s.visitingMcc, kFrom,
            kWidth,
            home ? Line("22/%08u/TSI/-", n)
                 : Line("22/%08u/TSI/%04u/%05u/%08u", n, e.visitingMcc, e.visitingMnc, e.visitingSsi));
    }
    if (KindIn(kind, { 1, 5, 6 }))
        send(e.callTransferMode != s.callTransferMode, FIELD(SsiRecord, callTransferMode),
            Line("22/%08u/CALLTRF/%c", n, CallTransferLetter(e.callTransferMode)));
    if (KindIn(kind, { 1, 5, 6, 7 }))
        send(FieldDiffers(e, s, FIELD(SsiRecord, callTransferNumber)), FIELD(SsiRecord, callTransferNumber),
            Line("22/%08u/CALLTRFNO/%s", n, DialText(e.callTransferNumber).c_str()));
    if (KindIn(kind, { 1, 5, 6 }))
        send(e.callTransferTime != s.callTransferTime, FIELD(SsiRecord, callTransferTime),
            Line("22/%08u/CALLTRFTIME/%02u", n, e.callTransferTime));
    if (kind == 2) {
        // A kind 2 record sends its group include removals first, then its additions, by user
        // number; the include flag in bit 0 follows them.
        for (const bool added : { false, true }) {
            for (const auto& [user, change] : BuildGroupIncludeChanges(lists, e)) {
                if (change.added == added)
                    SendField(FIELD(SsiRecord, groupIncludes),
                        Line("22/%08u/GROUPINCL/%07u/%s", n, user, added ? "ADD" : "REM"));
            }
        }
        send(BitDiffers(e.flags, s.flags, 0), offsetof(SsiRecord, flags), 1,
            Line("22/%08u/GROUPINCL/%c", n, PlusMinus(Bit(e.flags, 0))));
    }
    if (kind == 5)
        send(BitDiffers(e.flags, s.flags, 1), offsetof(SsiRecord, flags), 1,
            Line("22/%08u/SUBREG/%c", n, PlusMinus(Bit(e.flags, 1))));

    // True only when the sink accepted every line this call sent.
    return std::none_of(m_marks.begin(), m_marks.end(), [](std::uint8_t m) { return m != 0; });
}

#undef FIELD
