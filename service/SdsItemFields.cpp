#include "service/SdsItemFields.h"

#include <algorithm>
#include <cstddef>

#include "korvalden/KorvaldenApi.h"
#include "platform/ByteCursor.h"

namespace {

constexpr std::size_t kSourceOffset = offsetof(SdsItem, source);
constexpr std::size_t kSourceKind = kSourceOffset + offsetof(TetraAddress, kind);
constexpr std::size_t kSourceSsi = kSourceOffset + offsetof(TetraAddress, u.tsi.ssi);
constexpr std::size_t kSourceCount = kSourceOffset + offsetof(TetraAddress, u.dialled.count);
constexpr std::size_t kSourceDigits = kSourceOffset + offsetof(TetraAddress, u.dialled.digits);
constexpr std::size_t kMaxDialled = sizeof(TetraAddress::u.dialled.digits);
constexpr std::size_t kKindOffset = offsetof(SdsItem, kind);
constexpr std::size_t kProtocolOffset = offsetof(SdsItem, protocolOrStatus);
constexpr std::size_t kUserDataOffset = offsetof(SdsItem, userData);
constexpr std::size_t kUserDataSize = sizeof(SdsItem::userData);
constexpr std::size_t kTimeOffset = offsetof(SdsItem, time);
constexpr std::size_t kReportTimeOffset = offsetof(SdsItem, reportTime);
constexpr std::size_t kReportStatusOffset = offsetof(SdsItem, reportStatus);

constexpr std::size_t kDestinationOffset = offsetof(SdsItem, destination);
constexpr std::size_t kNetworkOffset = offsetof(TetraAddress, u.tsi.mnc);
constexpr std::size_t kNetworkSize = sizeof(TetraAddress::u.tsi.mnc) + sizeof(TetraAddress::u.tsi.mcc);

bool Within(std::size_t offset, std::size_t first, std::size_t size)
{
    return offset >= first && offset < first + size;
}

// What the library changes in an item after its reception: the report fields
// when it reports on the item, and the network of a TSI, which it hands out
// as 0 once the own network is known and as received before.
bool ChangesAfterReception(const SdsItemBytes& item, std::size_t offset)
{
    if (Within(offset, kReportTimeOffset, sizeof(SdsTimeStamp))
        || Within(offset, kReportStatusOffset, sizeof(std::uint32_t)))
        return true;
    for (const std::size_t address : { kSourceOffset, kDestinationOffset }) {
        if (item[address + offsetof(TetraAddress, kind)] == TETRA_ADDRESS_TSI
            && Within(offset, address + kNetworkOffset, kNetworkSize))
            return true;
    }
    return false;
}

// The fields of an item at their offsets; the item is always whole, so no
// read can run past it.
class CItemFields {
public:
    explicit CItemFields(const SdsItemBytes& item)
        : m_item(item)
    {
    }
    std::uint8_t U8(std::size_t offset) const { return At(offset).GetU8(); }
    std::uint16_t U16(std::size_t offset) const { return At(offset).GetU16(); }
    std::uint32_t U32(std::size_t offset) const { return At(offset).GetU32(); }

private:
    CByteReader At(std::size_t offset) const
    {
        CByteReader reader(m_item.data(), m_item.size());
        reader.Seek(offset);
        return reader;
    }
    const SdsItemBytes& m_item;
};

} // namespace

std::string SourceText(const SdsItemBytes& item)
{
    const CItemFields reader(item);
    if (reader.U8(kSourceKind) == TETRA_ADDRESS_DIALLED) {
        const std::size_t count = std::min<std::size_t>(reader.U8(kSourceCount), kMaxDialled);
        std::string digits;
        for (std::size_t i = 0; i < count; ++i)
            digits += static_cast<char>(reader.U8(kSourceDigits + i));
        return digits;
    }
    return std::to_string(reader.U32(kSourceSsi));
}

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string ExtractMessageText(std::span<const std::uint8_t> userData)
{
    if (userData.size() <= 1)
        return {};
    std::span<const std::uint8_t> text = userData.subspan(1, std::min(kMaxMessageChars, userData.size() - 1));
    // Trimmed on the bytes, before encoding, so that only control characters
    // and spaces are cut, never part of an encoded character.
    while (!text.empty() && text.front() <= 32)
        text = text.subspan(1);
    while (!text.empty() && text.back() <= 32)
        text = text.first(text.size() - 1);
    return Latin1ToUtf8(text);
}

InboxItemIdentity IdentityOfInboxItem(std::int32_t number, const SdsItemBytes& item)
{
    const CItemFields reader(item);
    InboxItemIdentity identity;
    identity.number = number;
    identity.receivedDate = reader.U32(kTimeOffset);
    identity.receivedSeconds = reader.U32(kTimeOffset + sizeof(std::uint32_t));
    // FNV-1a over what was received and stays so, whatever the link's state
    // when the item is read.
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t offset = 0; offset < item.size(); ++offset) {
        if (ChangesAfterReception(item, offset))
            continue;
        hash ^= item[offset];
        hash *= 1099511628211ull;
    }
    identity.hash = hash;
    return identity;
}

InboxEntry ParseInboxItem(std::int32_t number, const SdsItemBytes& item)
{
    const CItemFields reader(item);
    InboxEntry entry;
    entry.number = number;
    entry.identity = IdentityOfInboxItem(number, item);
    const std::uint8_t kind = reader.U8(kKindOffset);
    // Offset 132 holds a protocol identifier only for SDS and SDS-TL; for a
    // status it is the status value, which may well be 130 or 131.
    if (kind != SDS_KIND_SDS && kind != SDS_KIND_SDS_TL)
        return entry;
    const std::uint16_t protocol = reader.U16(kProtocolOffset);
    const std::span<const std::uint8_t> userData(item.data() + kUserDataOffset, kUserDataSize);
    if (protocol == kProtocolText) {
        entry.action = InboxItemAction::StoreText;
        entry.fromwho = SourceText(item);
        entry.text = ExtractMessageText(userData);
    } else if (protocol == kProtocolLocation) {
        entry.action = InboxItemAction::StoreLocation;
        entry.fromwho = SourceText(item);
        entry.location = DecodeLipShortReport(userData);
    }
    return entry;
}
