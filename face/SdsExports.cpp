// The Sds* exports and the numbers they answer with. As for the handlers, a
// store's lock is held around each store operation only: never while a frame
// goes out and never together with the API state's lock.
#include "core/Address.h"
#include "core/ApiState.h"
#include "face/ResultCodes.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "sds/SdsService.h"
#include "sds/SdsStore.h"

namespace {

// Applications number items from 1 to kSdsStoreRecords, and each export subtracts one to reach the
// store's zero-based record, so 0, negatives and anything past the store's size are refused here.
bool ValidItemNumber(std::int32_t n)
{
    return n >= 1 && n <= kSdsStoreRecords;
}

} // namespace

// Reports the store's fixed record count, not how many records are in use; a null pointer gives
// -1.
extern "C" KORVALDEN_API std::int32_t SdsInboxGetNumberOfEntries(std::uint32_t* count)
{
    if (count == nullptr)
        return -1;
    *count = kSdsStoreRecords;
    return 0;
}

// The outbox answers with the inbox's count, so both exports report kSdsStoreRecords.
extern "C" KORVALDEN_API std::int32_t SdsOutboxGetNumberOfEntries(std::uint32_t* count)
{
    return SdsInboxGetNumberOfEntries(count);
}

// The item is copied out even when its read mark could not be written.
constexpr ResultCode<SdsStoreResult> kInboxReadCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::Free, -2 },
    { SdsStoreResult::IoFailed, -99 },
};

// Item 3 reads record 2; a bad number or null output gives -1 before the inbox lock is taken.
extern "C" KORVALDEN_API std::int32_t SdsInboxReadItem(std::int32_t item, SdsItem* out)
{
    if (!ValidItemNumber(item) || out == nullptr)
        return -1;
    SdsStoreResult result;
    {
        CSdsInbox& inbox = g_library.sdsInbox;
        CLockGuard guard(inbox.Lock());
        result = inbox.ReadItem(item - 1, false, out, nullptr, nullptr);
    }
    // Free leaves nothing in out, so only then is the source left alone; the inbox lock has
    // already been released by the end of the block above, before the own TSI is read from the API
    // state.
    if (result != SdsStoreResult::Free)
        StripOwnNetwork(out->source, g_library.state.GetOwnTsi());
    // Free gives -2, and any result the table does not name, IoFailed or otherwise, falls to the
    // last row's -99.
    return CodeOf(kInboxReadCodes, result);
}

// Ok gives the item's number instead; Free is no unread item.
constexpr ResultCode<SdsStoreResult> kInboxReadNewCodes[] = {
    { SdsStoreResult::Free, 0 },
    { SdsStoreResult::IoFailed, -99 },
};

// Reads the next unread item under the inbox lock and answers with its 1-based number.
extern "C" KORVALDEN_API std::int32_t SdsInboxReadNewItem(SdsItem* out)
{
    if (out == nullptr)
        return -1;
    SdsRecordResult read;
    {
        CSdsInbox& inbox = g_library.sdsInbox;
        CLockGuard guard(inbox.Lock());
        read = inbox.ReadNewItem(out, nullptr, nullptr);
    }
    if (read.result != SdsStoreResult::Free)
        StripOwnNetwork(out->source, g_library.state.GetOwnTsi());
    // Record 4 gives 5; Free gives 0 for no unread item, and every other result gives -99 through
    // the table's last row.
    return read.result == SdsStoreResult::Ok ? read.record + 1 : CodeOf(kInboxReadNewCodes, read.result);
}

// The read of the item and its marks, then the storing of the report sent.
constexpr ResultCode<SdsStoreResult> kSendReportReadCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::Free, -2 },
    { SdsStoreResult::IoFailed, -99 },
};
constexpr ResultCode<SdsStoreResult> kSendReportStoreCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::IoFailed, -4 },
};

// reportType must fit a byte, since it is cast to uint8_t both for sending and for storing. A read
// that is not Ok gives -2 for Free and -99 for anything else. An item that is not SDS-TL answers 0
// with nothing sent.
extern "C" KORVALDEN_API std::int32_t SdsInboxItemSendReport(std::int32_t item, std::uint32_t reportType)
{
    if (!ValidItemNumber(item) || reportType > 255)
        return -1;
    CSdsInbox& inbox = g_library.sdsInbox;
    SdsItem copy {};
    std::uint8_t reference = 0;
    bool own = false;
    SdsStoreResult result;
    {
        CLockGuard guard(inbox.Lock());
        result = inbox.ReadItem(item - 1, reportType == 2, &copy, &reference, &own);
    }
    if (result != SdsStoreResult::Ok)
        return CodeOf(kSendReportReadCodes, result);
    if (copy.kind != SDS_KIND_SDS_TL)
        return 0;
    bool wanted;
    // Type 0 is wanted when the item asked for a delivery or a consumed report; type 2 only when
    // it asked for a consumed report. Any other type follows the own flag that ReadItem filled in.
    if (reportType == 0)
        wanted = copy.deliveryReport != 0 || copy.consumedReport != 0;
    else if (reportType == 2)
        wanted = copy.consumedReport != 0;
    else
        wanted = own;
    if (!wanted)
        return 0;
    // The report is sent with no store lock held. It carries the reference ReadItem returned and
    // the item's protocol as a byte; any nonzero send result gives -3.
    if (g_library.sds.SendSdsTlReport(
            copy.source, reference, static_cast<std::uint8_t>(copy.protocolOrStatus), reportType)
        != 0)
        return -3;
    // The lock is taken again only to store the report type sent. Ok gives 0, and any other store
    // result gives -4.
    CLockGuard guard(inbox.Lock());
    return CodeOf(kSendReportStoreCodes, inbox.StoreReport(item - 1, static_cast<std::uint8_t>(reportType)));
}

// DamagedMark and BadNumber share -1 with the argument check; IoFailed and any result not named
// here give -4.
constexpr ResultCode<SdsStoreResult> kInboxDeleteCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::DamagedMark, -1 },
    { SdsStoreResult::BadNumber, -1 },
    { SdsStoreResult::IoFailed, -4 },
};

// Item 0 deletes every record; 1 to kSdsStoreRecords deletes that one record.
extern "C" KORVALDEN_API std::int32_t SdsInboxDeleteItem(std::int32_t item)
{
    if (item < 0 || item > kSdsStoreRecords)
        return -1;
    CSdsInbox& inbox = g_library.sdsInbox;
    CLockGuard guard(inbox.Lock());
    return CodeOf(kInboxDeleteCodes, item == 0 ? inbox.DeleteAll() : inbox.DeleteItem(item - 1));
}

// Ok gives the item's number once it is sent; a failed send gives -3 too.
constexpr ResultCode<SdsStoreResult> kOutboxWriteCodes[] = {
    { SdsStoreResult::Full, -3 },
    { SdsStoreResult::IoFailed, -4 },
};

// The item is taken by value, so clearing its times and report status and rewriting its addresses
// never touches the caller's copy. The source is always the own TSI.
extern "C" KORVALDEN_API std::int32_t SdsOutboxWriteItem(SdsItem item)
{
    if (ValidateTetraAddress(&item.destination) != AddressCheck::Valid)
        return -1;
    item.time = SdsTimeStamp {};
    item.reportTime = SdsTimeStamp {};
    item.reportStatus = 0;
    const TetraAddress own = g_library.state.GetOwnTsi();
    CompleteWithOwnNetwork(item.destination, own);
    item.source = own;

    bool delivery = false;
    bool consumed = false;
    std::uint8_t validity = 0;
    // SDS needs a protocol up to 127 and at most 2039 bits. SDS-TL needs a protocol from 128 to
    // 255, at most 2023 bits and a validity up to 30, and only SDS-TL passes its report flags and
    // validity to the store. A status item is not checked further, and any other kind gives -1.
    switch (item.kind) {
    case SDS_KIND_SDS:
        if (item.protocolOrStatus > 127 || item.bitLength > 2039)
            return -1;
        break;
    case SDS_KIND_SDS_TL:
        if (item.protocolOrStatus < 128 || item.protocolOrStatus > 255 || item.bitLength > 2023 || item.validity > 30)
            return -1;
        delivery = item.deliveryReport != 0;
        consumed = item.consumedReport != 0;
        validity = item.validity;
        break;
    case SDS_KIND_STATUS:
        break;
    default:
        return -1;
    }

    CSdsOutbox& outbox = g_library.sdsOutbox;
    SdsRecordResult added;
    {
        CLockGuard guard(outbox.Lock());
        added = outbox.AddItem(item, delivery, consumed, validity);
    }
    // Full gives -3, and IoFailed or any unnamed result gives -4.
    if (added.result != SdsStoreResult::Ok)
        return CodeOf(kOutboxWriteCodes, added.result);
    const int record = added.record;

    // For SDS-TL the record index, cast to a byte, is the message reference the frame carries.
    const auto protocol = static_cast<std::uint8_t>(item.protocolOrStatus);
    std::int32_t sent;
    if (item.kind == SDS_KIND_STATUS)
        sent = g_library.sds.SendStatusSds(item.destination, item.protocolOrStatus);
    else if (item.kind == SDS_KIND_SDS)
        sent = g_library.sds.SendSdsMessage(item.destination, protocol, item.bitLength, item.userData);
    else
        sent = g_library.sds.SendSdsTlMessage(item.destination, delivery, consumed, static_cast<std::uint8_t>(record),
            protocol, item.bitLength, item.userData);
    // The store lock is not held while sending. On failure the record is deleted, its result is
    // ignored, and -3 is returned, the same code as a full outbox.
    if (sent != 0) {
        // Best effort: an item left behind is one the gateway never took.
        CLockGuard guard(outbox.Lock());
        static_cast<void>(outbox.DeleteItem(record));
        return -3;
    }
    // Record 0 is reported as item 1.
    return record + 1;
}

constexpr ResultCode<SdsStoreResult> kOutboxReadCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::Free, -2 },
};

// Only an Ok read has its destination stripped of the own network. Free, and any result the table
// does not name, gives -2.
extern "C" KORVALDEN_API std::int32_t SdsOutboxReadItem(std::int32_t item, SdsItem* out)
{
    if (!ValidItemNumber(item) || out == nullptr)
        return -1;
    SdsStoreResult result;
    {
        CSdsOutbox& outbox = g_library.sdsOutbox;
        CLockGuard guard(outbox.Lock());
        result = outbox.ReadItem(item - 1, out);
    }
    if (result == SdsStoreResult::Ok)
        StripOwnNetwork(out->destination, g_library.state.GetOwnTsi());
    return CodeOf(kOutboxReadCodes, result);
}

constexpr ResultCode<SdsStoreResult> kOutboxDeleteCodes[] = {
    { SdsStoreResult::Ok, 0 },
    { SdsStoreResult::IoFailed, -4 },
};

// Item 0 empties the outbox. Any result other than Ok gives -4 through the table's last row.
extern "C" KORVALDEN_API std::int32_t SdsOutboxDeleteItem(std::int32_t item)
{
    if (item < 0 || item > kSdsStoreRecords)
        return -1;
    CSdsOutbox& outbox = g_library.sdsOutbox;
    CLockGuard guard(outbox.Lock());
    return CodeOf(kOutboxDeleteCodes, item == 0 ? outbox.DeleteAll() : outbox.DeleteItem(item - 1));
}
