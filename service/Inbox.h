// The four library calls the service makes, behind one interface so that the
// worker runs against a fake inbox in tests and against libKorvaldenApi.so in
// the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSdsItemSize = 396;
using SdsItemBytes = std::array<std::uint8_t, kSdsItemSize>;

// Inbox item numbers run from 1 to 256; 0 names every item for a delete.
inline constexpr std::int32_t kFirstInboxItem = 1;
inline constexpr std::int32_t kLastInboxItem = 256;
// What ReadItem returns for a free item.
inline constexpr std::int32_t kInboxItemFree = -2;

// The interface version the service was written against.
inline constexpr std::uint32_t kKorvaldenInterfaceVersion = 20090219;

class IKorvaldenInbox {
public:
    virtual ~IKorvaldenInbox() = default;
    virtual std::int32_t Startup(std::uint32_t interfaceVersion) = 0;
    virtual void Shutdown() = 0;
    // 0 when the item was copied into `item`; negative otherwise.
    virtual std::int32_t ReadItem(std::int32_t number, SdsItemBytes& item) = 0;
    virtual std::int32_t DeleteItem(std::int32_t number) = 0;
};
