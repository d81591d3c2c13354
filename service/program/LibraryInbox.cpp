/*
 * Forwards each IKorvaldenInbox call to the matching library function and returns the library's
 * result unchanged. ReadItem also copies the library's record into the caller's bytes.
 */
#include "service/program/LibraryInbox.h"

#include <cstring>

#include "korvalden/KorvaldenApi.h"
#include "service/Os.h"

static_assert(sizeof(SdsItem) == kSdsItemSize);

std::int32_t CLibraryInbox::Startup(std::uint32_t interfaceVersion)
{
    return KorvaldenApiStartup(interfaceVersion);
}

void CLibraryInbox::Shutdown()
{
    KorvaldenApiShutdown();
}

std::int32_t CLibraryInbox::ReadItem(std::int32_t number, SdsItemBytes& item)
{
    // Zeroed first, so a read that leaves the record untouched hands back zeros.
    SdsItem record {};
    const std::int32_t result = SdsInboxReadItem(number, &record);
    std::memcpy(item.data(), &record, item.size());
    return result;
}

std::int32_t CLibraryInbox::DeleteItem(std::int32_t number)
{
    return SdsInboxDeleteItem(number);
}

std::string CLibraryInbox::LibraryPath()
{
    return LoadedObjectPath(reinterpret_cast<const void*>(&KorvaldenApiStartup));
}
