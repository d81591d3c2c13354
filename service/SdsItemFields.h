// Reading the fields of an inbox item that the service needs, at the offsets
// of the public SdsItem record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "service/Inbox.h"
#include "service/LipReport.h"

enum class InboxItemAction {
    StoreText,     // SDS or SDS-TL with protocol identifier 130
    StoreLocation, // SDS or SDS-TL with protocol identifier 131
    DeleteOnly,    // any other protocol, and every status
};

inline constexpr std::uint16_t kProtocolText = 130;
inline constexpr std::uint16_t kProtocolLocation = 131;

// The longest text a message row keeps.
inline constexpr std::size_t kMaxMessageChars = 250;

// What tells one inbox item from another across a restart of the service:
// its number, its reception stamp and a hash of what was received, without
// what the library changes in it afterwards (its reports, and the network of
// an address, which depends on whether the own network is known yet).
struct InboxItemIdentity {
    std::int32_t number = 0;
    std::uint32_t receivedDate = 0;
    std::uint32_t receivedSeconds = 0;
    std::uint64_t hash = 0;
    bool operator==(const InboxItemIdentity&) const = default;
};

InboxItemIdentity IdentityOfInboxItem(std::int32_t number, const SdsItemBytes& item);

struct InboxEntry {
    std::int32_t number = 0;
    InboxItemIdentity identity;
    InboxItemAction action = InboxItemAction::DeleteOnly;
    std::string fromwho;
    std::string text;      // UTF-8, for StoreText
    LipValues location {}; // for StoreLocation
};

InboxEntry ParseInboxItem(std::int32_t number, const SdsItemBytes& item);

// The sender as the fromwho column holds it: the SSI of a TSI in decimal, the
// characters of a dialled address.
std::string SourceText(const SdsItemBytes& item);

// The text of a protocol-130 item: the user data after its coding byte, at
// most 250 bytes, trimmed of every byte of code 32 or less at both ends, each
// byte a Latin-1 character, encoded as UTF-8.
std::string ExtractMessageText(std::span<const std::uint8_t> userData);

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes);
