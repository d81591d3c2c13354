/*
 * Plays the gateway's side of terminal change commands. The constructor indexes each put record of
 * the download by register type and key. Attach routes the text of each received message 80
 * through Apply, which edits or erases the matching record and returns update payloads that the
 * handler sends as message 78. Edits persist, so later lines see earlier ones.
 */
#include "tools/gwsim/RegisterAnswer.h"

#include <algorithm>
#include <cstring>

#include "tools/gwsim/Bytes.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

namespace {

constexpr std::uint16_t kOmCommand = 80;
constexpr std::uint16_t kRegisterData = 78;
// A payload's register message starts at byte 5: the type is at 5, the action at 6, the key at 9
// and the record at 13.
constexpr std::size_t kHead = 5; // kind, unused, data length, unused

bool Number(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = static_cast<std::uint32_t>(std::stoul(text));
    return true;
}

// Zeroes the whole capacity before copying, so a shorter new text leaves nothing of the old one;
// longer text is cut to the capacity.
void SetText(Bytes& record, std::size_t at, std::uint16_t capacity, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), capacity);
    PutU16(record, at, capacity);
    PutU16(record, at + 2, static_cast<std::uint16_t>(length));
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(at + 4),
        record.begin() + static_cast<std::ptrdiff_t>(at + 4 + capacity), 0);
    std::memcpy(record.data() + at + 4, text.data(), length);
}

} // namespace

CRegisterAnswer::CRegisterAnswer(const std::vector<Bytes>& download)
{
    for (const Bytes& payload : download) {
        // Skips deletes (action 2) and anything shorter than a full put, such as the 5-byte
        // download-complete mark; a later put with the same type and key replaces the earlier
        // record.
        if (payload.size() < kHead + 8 + 256 || payload[kHead + 1] != 1)
            continue;
        const std::uint8_t type = payload[kHead];
        const std::uint32_t key = GetU32(payload, kHead + 4);
        m_records[{ type, key }] = Bytes(payload.begin() + kHead + 8, payload.begin() + kHead + 8 + 256);
    }
}

void CRegisterAnswer::Attach(CGatewaySimulator& sim)
{
    // The simulator has checked the message's form before this runs.
    sim.OnFrame(kOmCommand, [this](CGatewaySimulator& s, const Frame& frame) {
        // The handler holds this, so the object must outlive the simulator's polling; the command
        // text follows the payload's first four bytes.
        const std::string line(frame.payload.begin() + 4, frame.payload.end());
        for (const Bytes& update : Apply(line))
            s.Send(kRegisterData, update);
    });
}

std::vector<Bytes> CRegisterAnswer::Apply(const std::string& line)
{
    const auto ssiType = static_cast<std::uint8_t>(RegisterType::Ssi);
    const auto profileType = static_cast<std::uint8_t>(RegisterType::Profile);
    std::uint32_t key = 0;
    std::vector<Bytes> updates;
    auto put = [&](std::uint8_t type, const Bytes& record) {
        updates.push_back(
            RegisterDataPayload(RegisterKind::UpdateRecord, RegisterPut(static_cast<RegisterType>(type), key, record)));
    };
    auto erase = [&](std::uint8_t type) {
        m_records.erase({ type, key });
        updates.push_back(
            RegisterDataPayload(RegisterKind::UpdateRecord, RegisterDelete(static_cast<RegisterType>(type), key)));
    };
    // For example "22/00001000/BLOCK/+" gives key 1000 and sets byte 1 of that SSI record to 1; an
    // unknown SSI yields nothing.
    if (line.size() >= 11 && line.compare(0, 3, "22/") == 0 && Number(line.substr(3, 8), key)) {
        const auto found = m_records.find({ ssiType, key });
        if (found == m_records.end())
            return {};
        const std::string rest = line.substr(11);
        if (rest.compare(0, 7, "/DESCR/") == 0) {
            SetText(found->second, 40, 24, rest.substr(7));
            put(ssiType, found->second);
        } else if (rest == "/BLOCK/+" || rest == "/BLOCK/-") {
            found->second[1] = rest.back() == '+' ? 1 : 0;
            put(ssiType, found->second);
        } else if (rest == "/DEL") {
            erase(ssiType);
        }
    } else if (line.size() >= 11 && line.compare(0, 3, "21/") == 0 && Number(line.substr(3, 4), key)) {
        const std::string rest = line.substr(7);
        const auto found = m_records.find({ profileType, key });
        if (rest.compare(0, 5, "/ADD/") == 0) {
            Bytes record
                = found != m_records.end() ? found->second : ProfileRecordBytes(static_cast<std::uint16_t>(key), 0, "");
            SetText(record, 4, 24, rest.substr(5));
            m_records[{ profileType, key }] = record;
            put(profileType, record);
        } else if (rest == "/DEL" && found != m_records.end()) {
            erase(profileType);
        }
    }
    // Counts lines that produced updates, not updates.
    m_applied += updates.empty() ? 0 : 1;
    return updates;
}

} // namespace gwsim
