// Shared pieces of the terminal's status, register and pass-through pages.
#pragma once

#include <cstdint>

#include "core/CommandSecrets.h"
#include "korvalden/KorvaldenApi.h"
#include "om/OmTerminal.h"
#include "textlib/BoundedString.h"

constexpr const char* kOmSecretMask = kSecretMask;

// The number of voice streams the library is built for (the options page).
constexpr std::uint32_t kOmVoiceStreamsMax = 32;

// The address group 09 shows in both IPv4 forms: every part has a different
// number of digits, so the padding shows.
constexpr std::uint32_t kOmTestAddress = 0xC0A8010A; // 192.168.1.10

// A page line: the text and its single CR.
template <std::uint16_t N> void OmAppendLine(OmReply& reply, const CBoundedString<N>& text)
{
    reply += text;
    reply += "\r";
}
inline void OmAppendLine(OmReply& reply, const char* text)
{
    reply += text;
    reply += "\r";
}

// The status text of a gateway entry on page 01/L: the exports' text
// (GatewayStatusText), empty for a gateway not scanned yet.
CBoundedString<32> OmGatewayListStatusText(std::uint32_t status);

class CTaskStatistics;
// The CPU page of the three tasks' statistics.
void OmAppendCpuPage(OmReply& reply, const CTaskStatistics& hp, const CTaskStatistics& mp, const CTaskStatistics& lp);

// The register's tables and indexes as the consistency check reads them:
// the library's own, or a test's.
struct RegisterCheckView {
    const OrganizationRecord* organizations = nullptr; // kOrganizationCount
    const ProfileRecord* profiles = nullptr;           // kProfileCount
    const SsiRecord* ssis = nullptr;                   // kSubscriberSlots
    const std::uint16_t* ssiIndex = nullptr;           // kSsiIndexSize
    const std::uint16_t* userNumberIndex = nullptr;    // kUserNumberIndexSize
    const std::uint16_t* ipHostIndex = nullptr;        // kIpHostIndexSize
};

struct RegisterCheckCounts {
    std::uint32_t organizations = 0;
    std::uint32_t profiles = 0;
    std::uint32_t subscribers = 0;
    std::uint32_t ssiIndex = 0;
    std::uint32_t userNumberIndex = 0;
    std::uint32_t ipHostIndex = 0;
    std::uint32_t mobile = 0;
    std::uint32_t group = 0;
    std::uint32_t application = 0;
    std::uint32_t dialIn = 0;
    std::uint32_t emergency = 0;
    bool operator==(const RegisterCheckCounts&) const = default;
};

class COmRegisterAccess;
// Walks every record and every index entry once, appends an error line for
// each inconsistency and then the counts; it reads only and allocates
// nothing. Error lines stop being formatted once the reply is full. With an
// access, the walk pauses its lock between chunks of index entries.
RegisterCheckCounts OmCheckRegister(const RegisterCheckView& view, OmReply& reply, COmRegisterAccess* access = nullptr);
// The same over the library's register, under its read lock.
RegisterCheckCounts OmCheckLibraryRegister(CSubscriberRegister& library, OmReply& reply);
