// The inbox of libKorvaldenApi.so, bound at load time.
#pragma once

#include <string>

#include "service/Inbox.h"

class CLibraryInbox final : public IKorvaldenInbox {
public:
    std::int32_t Startup(std::uint32_t interfaceVersion) override;
    void Shutdown() override;
    std::int32_t ReadItem(std::int32_t number, SdsItemBytes& item) override;
    std::int32_t DeleteItem(std::int32_t number) override;

    // The file the library was loaded from, or empty.
    static std::string LibraryPath();
};
