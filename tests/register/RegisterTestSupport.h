// Builders of register records and register data messages for the tests:
// records are written byte by byte at their wire offsets, never through the
// header's field names, so that the tests check the layout too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ApiState.h"
#include "register/RegisterDownload.h"
#include "register/RegisterRecords.h"

namespace regtest {

// A link that is down, for a register built alone that sends nothing.
struct CNoLink final : IGatewaySender {
    std::int32_t SendFrame(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return -1; }
    bool IsConnected() const override { return false; }
    std::uint32_t CurrentGateway() const override { return kNoCurrentGateway; }
};
// The command queue's last line as it was put, for tests that do not look
// at the mask.
inline CBoundedString<128> NoMask(const CBoundedString<128>& line)
{
    return line;
}

inline void SetNetwork(CApiState& state, std::uint32_t prefixBits, std::uint32_t base)
{
    state.SetNetworkPrefixBits(prefixBits);
    state.SetNetworkBaseAddress(base);
}

// A command line as an application hands it to SubscriberSendCommand.
inline SubscriberCommandText CommandText(const std::string& text)
{
    SubscriberCommandText line {};
    line.capacity = 128;
    line.length = static_cast<std::uint16_t>(text.size());
    std::memcpy(line.text, text.data(), text.size());
    return line;
}

inline void SetOwnSsi(CApiState& state, std::uint32_t ssi)
{
    TetraAddress own {};
    own.kind = ssi == 0 ? TETRA_ADDRESS_UNKNOWN : TETRA_ADDRESS_TSI;
    own.u.tsi.ssi = ssi;
    state.SetOwnTsi(own);
}

class CRecordBytes {
public:
    CRecordBytes()
        : m_bytes(kRecordSize, 0)
    {
    }

    CRecordBytes& U8(std::size_t offset, std::uint8_t value)
    {
        m_bytes.at(offset) = value;
        return *this;
    }
    CRecordBytes& U16(std::size_t offset, std::uint16_t value)
    {
        U8(offset, value & 0xFF);
        return U8(offset + 1, value >> 8);
    }
    CRecordBytes& U32(std::size_t offset, std::uint32_t value)
    {
        U16(offset, value & 0xFFFF);
        return U16(offset + 2, value >> 16);
    }
    CRecordBytes& Text(std::size_t offset, std::uint16_t capacity, const std::string& text)
    {
        U16(offset, capacity);
        U16(offset + 2, static_cast<std::uint16_t>(text.size()));
        std::memcpy(&m_bytes.at(offset + 4), text.data(), text.size());
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

    template <typename Record> Record As() const { return RecordFromBytes<Record>(m_bytes.data()); }

private:
    std::vector<std::uint8_t> m_bytes;
};

inline CRecordBytes Organization(std::uint16_t number)
{
    CRecordBytes r;
    r.U8(0, 1).U16(2, number).Text(4, 24, "Org " + std::to_string(number));
    return r;
}

inline CRecordBytes Profile(std::uint16_t number, std::uint16_t home = 0)
{
    CRecordBytes r;
    r.U8(0, 1).U16(2, number).Text(4, 24, "Profile " + std::to_string(number)).U16(96, home);
    return r;
}

inline CRecordBytes Ssi(
    std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, std::uint32_t userNumber = 0, std::uint32_t ipHost = 0)
{
    CRecordBytes r;
    r.U8(0, 1).U8(2, kind).U32(4, ssi).U32(8, userNumber).U32(12, ipHost).U16(16, profile);
    r.Text(20, 16, "").Text(40, 24, "SSI " + std::to_string(ssi));
    return r;
}

inline CRecordBytes Registration(std::uint32_t ssi, std::uint8_t state)
{
    CRecordBytes r;
    r.U8(0, state).U16(2, 7).U32(4, ssi);
    return r;
}

// Payload of a register data message (78): kind, unused, data length,
// unused, then the register message.
inline std::vector<std::uint8_t> DataPayload(std::uint8_t kind, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> payload(5 + data.size());
    payload[0] = kind;
    payload[2] = static_cast<std::uint8_t>(data.size() & 0xFF);
    payload[3] = static_cast<std::uint8_t>(data.size() >> 8);
    // No copy for an empty message: GCC 12 takes the empty copy at the end
    // of the header for an out-of-bounds write.
    if (!data.empty())
        std::copy(data.begin(), data.end(), payload.begin() + 5);
    return payload;
}

inline std::vector<std::uint8_t> PutMessage(std::uint8_t type, std::uint32_t key, const CRecordBytes& record)
{
    const auto& bytes = record.Bytes();
    std::vector<std::uint8_t> data(8 + bytes.size());
    data[0] = type;
    data[1] = SUBSCRIBER_ACTION_PUT;
    for (int i = 0; i < 4; i++)
        data[4 + i] = static_cast<std::uint8_t>(key >> (8 * i));
    std::copy(bytes.begin(), bytes.end(), data.begin() + 8);
    return data;
}

inline std::vector<std::uint8_t> DeleteMessage(std::uint8_t type, std::uint32_t key)
{
    return { type, SUBSCRIBER_ACTION_DELETE, 0, 0, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
        static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24) };
}

inline std::int32_t Deliver(CRegisterDownload& download, const std::vector<std::uint8_t>& payload)
{
    return download.OnGatewayMessage(
        ToWire(GatewayMessage::RegisterData::kType), payload.data(), static_cast<std::uint16_t>(payload.size()));
}

inline void DownloadRecord(CRegisterDownload& download, const std::vector<std::uint8_t>& message)
{
    Deliver(download, DataPayload(1, message));
}
inline void DownloadComplete(CRegisterDownload& download)
{
    Deliver(download, DataPayload(2, {}));
}
inline void UpdateRecord(CRegisterDownload& download, const std::vector<std::uint8_t>& message)
{
    Deliver(download, DataPayload(3, message));
}

inline RegisterMessage AsMessage(const std::vector<std::uint8_t>& data)
{
    RegisterMessage message;
    message.Append(reinterpret_cast<const char*>(data.data()), data.size());
    return message;
}

} // namespace regtest
