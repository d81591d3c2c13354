/*
 * Keeps the SDS inbox and outbox as two fixed arrays of packed records in memory, each record
 * mirrored into a journaled file. CSdsStore holds the array and the file, and the file calls back
 * into it through Image, MakeEmpty, MakeAllEmpty and IsSound to read record bytes, check records
 * on open and empty damaged or new ones. Each change edits a record in memory through At, then
 * Seal computes its checksum and Persist writes that one record. CSdsInbox and CSdsOutbox add the
 * item operations on top, and each puts a new item in the free record with the oldest stamp.
 */
#include "sds/SdsStore.h"

#include <bit>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "core/SdsTimeStamp.h"
#include "platform/ByteCursor.h"
#include "textlib/DateTime.h"

// The records are written to the file as their in-memory image.
static_assert(std::endian::native == std::endian::little);

namespace {

bool IsFlag(std::uint8_t v)
{
    return v <= 1;
}

// Indexed by validity code 1 to 30; entry 0 is never read, since ComputeSdsExpiry returns the
// stamp unchanged for code 0.
constexpr std::uint32_t kValidityPeriods[31]
    = { 0, 10, 20, 30, 40, 50, 60, 120, 180, 240, 300, 600, 1200, 1800, 2400, 3000, 3600, 7200, 10800, 14400, 18000,
          21600, 43200, 64800, 86400, 172800, 259200, 345600, 691200, 864000, 1036800 };

// Seals the whole record, checksum field included; the field must start at an even offset (404 in
// the inbox, 412 in the outbox) so that its two bytes form one of the words ComputeRecordChecksum
// sums.
template <class Record> void SealRecord(Record& record)
{
    ComputeRecordChecksum(reinterpret_cast<std::uint8_t*>(&record), sizeof(Record), offsetof(Record, checksum));
}

// What the two layouts do differently in the shared store.
void MakeEmptyRecord(SdsInboxRecord& r, int n, SdsTimeStamp stamp)
{
    // Zeroes every field first, so the record reads as free (inUse 0) with every mark cleared;
    // only the number and the stamp are set afterwards.
    r = SdsInboxRecord {};
    r.number = static_cast<std::uint8_t>(n);
    r.item.time = stamp;
}

void MakeEmptyRecord(SdsOutboxRecord& r, int n, SdsTimeStamp stamp)
{
    r = SdsOutboxRecord {};
    r.number = static_cast<std::uint32_t>(n);
    r.item.time = stamp;
    // The outbox's empty record also carries the stamp as its expiry.
    r.expiry = stamp;
}

bool FieldsSound(const SdsInboxRecord& r, int n)
{
    // A record passes only when it holds its own index as number and each mark is 0 or 1; the
    // item's contents are not checked here.
    return r.number == n && IsFlag(r.inUse) && IsFlag(r.consumedReportPending) && IsFlag(r.consumed)
        && IsFlag(r.fetched) && IsFlag(r.readMark) && IsFlag(r.addressedToOwn);
}

bool FieldsSound(const SdsOutboxRecord& r, int n)
{
    return r.number == static_cast<std::uint32_t>(n) && IsFlag(r.inUse) && IsFlag(r.deliveryReportPending)
        && IsFlag(r.consumedReportPending);
}

bool InRange(int n)
{
    return n >= 0 && n < kSdsStoreRecords;
}

void CopyItemTail(SdsItem& to, const SdsItem& from)
{
    // Copies only the bytes from kSdsItemTailOffset to the end of SdsItem; the bytes of to before
    // that offset keep whatever the caller set on them.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&to) + kSdsItemTailOffset,
        reinterpret_cast<const std::uint8_t*>(&from) + kSdsItemTailOffset, sizeof(SdsItem) - kSdsItemTailOffset);
}

} // namespace

void ComputeRecordChecksum(std::uint8_t* record, std::size_t size, std::size_t checksumOffset)
{
    // The checksum word is zeroed first so that its old value does not enter the sum.
    record[checksumOffset] = 0;
    record[checksumOffset + 1] = 0;
    std::uint16_t sum = 0;
    // Adds the record as little-endian 16-bit words, wrapping modulo 2^16; with an odd size the
    // last byte is left out.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum = static_cast<std::uint16_t>(sum + (record[i] | (record[i + 1] << 8)));
    // The negated sum makes the whole record sum to zero: if the other words sum to 0x1234, the
    // checksum is 0xEDCC, and 0x1234 + 0xEDCC wraps to 0.
    const auto checksum = static_cast<std::uint16_t>(-sum);
    record[checksumOffset] = static_cast<std::uint8_t>(checksum);
    record[checksumOffset + 1] = static_cast<std::uint8_t>(checksum >> 8);
}

bool VerifyRecordChecksum(const std::uint8_t* record, std::size_t size)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum = static_cast<std::uint16_t>(sum + (record[i] | (record[i + 1] << 8)));
    // Sums every word, checksum included, so a sealed record gives 0 and a record with any single
    // word changed gives a nonzero sum.
    return sum == 0;
}

const char* SdsStoreResultName(SdsStoreResult result)
{
    struct Name {
        SdsStoreResult result;
        const char* text;
    };
    static constexpr Name kNames[] = {
        { SdsStoreResult::Ok, "Ok" },
        { SdsStoreResult::Free, "Free" },
        { SdsStoreResult::Full, "Full" },
        { SdsStoreResult::Repaired, "Repaired" },
        { SdsStoreResult::DamagedMark, "DamagedMark" },
        { SdsStoreResult::NotSdsTl, "NotSdsTl" },
        { SdsStoreResult::BadNumber, "BadNumber" },
        { SdsStoreResult::IoFailed, "IoFailed" },
    };
    // A linear search over the table; a value missing from it gives "?".
    for (const Name& name : kNames)
        if (name.result == result)
            return name.text;
    return "?";
}

SdsTimeStamp ComputeSdsExpiry(std::uint32_t validityCode, SdsTimeStamp stamp)
{
    // Codes outside 1 to 30 leave the stamp as it is, so the expiry equals the stamp. Example:
    // code 7 passes kValidityPeriods[7], which is 120, to AdvanceDateNumber with the stamp's date
    // and seconds.
    if (validityCode == 0 || validityCode > 30)
        return stamp;
    const DateAndSeconds expiry = AdvanceDateNumber(stamp.date, stamp.seconds, kValidityPeriods[validityCode]);
    return SdsTimeStamp { expiry.date, expiry.seconds };
}

// ---- CSdsStore -----------------------------------------------------------

template <class TRecord>
CSdsStore<TRecord>::CSdsStore(std::string path)
    : m_file(std::move(path), sizeof(TRecord), kSdsStoreRecords, *this)
{
}

template <class TRecord> SdsTimeStamp CSdsStore<TRecord>::Now()
{
    return GetSdsTimeStamp();
}

template <class TRecord> SdsStoreResult CSdsStore<TRecord>::Close()
{
    return m_file.Close() ? SdsStoreResult::Ok : SdsStoreResult::IoFailed;
}

template <class TRecord> SdsStoreResult CSdsStore<TRecord>::Open()
{
    // The journal flag is logged whatever the open returned, before the result is mapped.
    const CJournaledRecordFile::OpenResult opened = m_file.Open();
    if (m_file.JournalSetAside())
        LogLine(CBoundedString<128>("==>Journal of another file set aside: ") + m_file.Path().c_str());
    switch (opened) {
    case CJournaledRecordFile::OpenResult::Opened:
        return SdsStoreResult::Ok;
    case CJournaledRecordFile::OpenResult::Repaired:
        return SdsStoreResult::Repaired;
    case CJournaledRecordFile::OpenResult::Failed:
        break;
    }
    // Failed, and any value the switch does not list, end here.
    return SdsStoreResult::IoFailed;
}

template <class TRecord> SdsStoreResult CSdsStore<TRecord>::WriteRecord(int n, const TRecord& record)
{
    if (!InRange(n))
        return SdsStoreResult::BadNumber;
    // The record goes into memory as given, checksum and all; unlike Seal, nothing recomputes the
    // checksum before Persist writes it.
    At(n) = record;
    return m_file.Persist(n) ? SdsStoreResult::Ok : SdsStoreResult::IoFailed;
}

template <class TRecord> int CSdsStore<TRecord>::OldestFree() const
{
    int chosen = -1;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const TRecord& r = Record(n);
        // Each record is looked at once; a free record replaces the current choice only when
        // IsOlder holds for its stamp against the chosen one's. Deleted records keep their item's
        // stamp, so the slot freed from the oldest item is reused first.
        if (r.inUse == 0 && (chosen < 0 || IsOlder(r.item.time, Record(chosen).item.time)))
            chosen = n;
    }
    return chosen;
}

template <class TRecord> void CSdsStore<TRecord>::Empty(int n, SdsTimeStamp stamp)
{
    // MakeEmptyRecord zeroes the record before it writes the stamp, which is why the stamp arrives
    // by value: a stamp read from this same record survives.
    MakeEmptyRecord(At(n), n, stamp);
}

template <class TRecord> SdsStoreResult CSdsStore<TRecord>::Seal(int n)
{
    // The checksum covers the record's current memory image, so every field change must come
    // before this call.
    SealRecord(At(n));
    return m_file.Persist(n) ? SdsStoreResult::Ok : SdsStoreResult::IoFailed;
}

template <class TRecord> std::uint8_t* CSdsStore<TRecord>::Image(int n)
{
    // The journaled file reads and fills the record through this raw view of its in-memory bytes.
    return reinterpret_cast<std::uint8_t*>(&At(n));
}

template <class TRecord> void CSdsStore<TRecord>::MakeEmpty(int n)
{
    // Empties and seals record n in memory with the current time; unlike Seal, it does not call
    // Persist.
    Empty(n, Now());
    SealRecord(At(n));
}

// One stamp for all: a new file's records are equally old.
template <class TRecord> void CSdsStore<TRecord>::MakeAllEmpty()
{
    const SdsTimeStamp now = Now();
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        Empty(n, now);
        SealRecord(At(n));
    }
}

template <class TRecord> bool CSdsStore<TRecord>::IsSound(int n)
{
    // The checksum is checked first; the field checks then require the record's own index as its
    // number, so a sound record copied into another slot still fails.
    return VerifyRecordChecksum(Image(n), sizeof(TRecord)) && FieldsSound(Record(n), n);
}

// The member templates are defined only in this file, so both layouts are instantiated here for
// the other files to link against.
template class CSdsStore<SdsInboxRecord>;
template class CSdsStore<SdsOutboxRecord>;

// ---- CSdsInbox -----------------------------------------------------------

CSdsInbox::CSdsInbox(std::string path)
    : CSdsStore(std::move(path))
{
}

SdsRecordResult CSdsInbox::AddItem(
    const SdsItem& item, std::uint8_t messageReference, bool consumedReportPending, bool addressedToOwn)
{
    const int chosen = OldestFree();
    if (chosen < 0)
        return SdsRecordResult { SdsStoreResult::Full, -1 };
    SdsInboxRecord& r = At(chosen);
    // A copy of the record as it was, put back if the write fails.
    const SdsInboxRecord before = r;
    // Starts from a zeroed record so that no mark of the previous item carries over.
    r = SdsInboxRecord {};
    r.number = static_cast<std::uint8_t>(chosen);
    r.inUse = 1;
    r.consumedReportPending = consumedReportPending ? 1 : 0;
    r.addressedToOwn = addressedToOwn ? 1 : 0;
    r.messageReference = messageReference;
    r.item.time = Now();
    // Only the item's bytes from its source address on come from the caller; everything before
    // that offset is what was set above, or zero.
    CopyItemTail(r.item, item);
    if (Seal(chosen) != SdsStoreResult::Ok) {
        // Not durable anywhere, so free again in memory as after a restart;
        // the record stays dirty, and its next write repeats the old image.
        r = before;
        return SdsRecordResult { SdsStoreResult::IoFailed, -1 };
    }
    return SdsRecordResult { SdsStoreResult::Ok, chosen };
}

SdsStoreResult CSdsInbox::ReadItem(
    int n, bool consume, SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn)
{
    // A number out of range gives Free here, not BadNumber.
    if (!InRange(n))
        return SdsStoreResult::Free;
    SdsInboxRecord& r = At(n);
    if (r.inUse == 0)
        return SdsStoreResult::Free;
    // The copies are made before any mark is written, so the caller has the item even when Seal
    // later fails.
    if (item != nullptr)
        *item = r.item;
    if (messageReference != nullptr)
        *messageReference = r.messageReference;
    if (addressedToOwn != nullptr)
        *addressedToOwn = r.addressedToOwn != 0;
    // Without consume, a record already fetched returns Ok with no write. With consume, a pending
    // consumed report is cleared and the marks written; a record already consumed with no report
    // pending returns Ok with no write. Example: the first consume of a record with
    // consumedReportPending 1 clears it, sets consumed, fetched and readMark, and seals; a second
    // consume returns Ok at once.
    if (!consume) {
        if (r.fetched)
            return SdsStoreResult::Ok;
    } else if (r.consumedReportPending) {
        r.consumedReportPending = 0;
    } else if (r.consumed) {
        return SdsStoreResult::Ok;
    }
    if (consume)
        r.consumed = 1;
    r.fetched = 1;
    r.readMark = 1;
    // The changed marks stay in memory whatever Seal returns.
    return Seal(n);
}

SdsRecordResult CSdsInbox::ReadNewItem(SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn)
{
    int chosen = -1;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsInboxRecord& r = Record(n);
        // Picks the oldest record in use that was never fetched, by the same IsOlder rule as
        // OldestFree.
        if (r.inUse != 0 && r.fetched == 0 && (chosen < 0 || IsOlder(r.item.time, Record(chosen).item.time)))
            chosen = n;
    }
    if (chosen < 0)
        return SdsRecordResult { SdsStoreResult::Free, -1 };
    // Reading without consume sets fetched, so the next call does not choose this record again.
    return SdsRecordResult { ReadItem(chosen, false, item, messageReference, addressedToOwn), chosen };
}

SdsStoreResult CSdsInbox::StoreReport(int n, std::uint8_t reportType)
{
    if (!InRange(n))
        return SdsStoreResult::BadNumber;
    SdsInboxRecord& r = At(n);
    // Only the item kind is checked before the report status and time are overwritten and sealed.
    if (r.item.kind != SDS_KIND_SDS_TL)
        return SdsStoreResult::NotSdsTl;
    r.item.reportStatus = reportType;
    r.item.reportTime = Now();
    return Seal(n);
}

SdsStoreResult CSdsInbox::DeleteItem(int n)
{
    if (!InRange(n))
        return SdsStoreResult::BadNumber;
    const SdsInboxRecord& r = Record(n);
    if (r.inUse == 0)
        return SdsStoreResult::Ok;
    // Any mark other than 0 or 1 leaves the record untouched.
    if (r.inUse != 1)
        return SdsStoreResult::DamagedMark;
    // Emptying keeps the reception stamp, so the record's age in OldestFree stays that of the
    // deleted item.
    Empty(n, r.item.time);
    return Seal(n);
}

SdsStoreResult CSdsInbox::DeleteAll()
{
    SdsStoreResult first = SdsStoreResult::Ok;
    // The loop goes on past failures, and only the first result other than Ok is kept: IoFailed at
    // record 3 and DamagedMark at record 7 give IoFailed.
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsStoreResult result = DeleteItem(n);
        if (first == SdsStoreResult::Ok)
            first = result;
    }
    return first;
}

// ---- CSdsOutbox ----------------------------------------------------------

CSdsOutbox::CSdsOutbox(std::string path)
    : CSdsStore(std::move(path))
{
}

SdsRecordResult CSdsOutbox::AddItem(
    const SdsItem& item, bool deliveryReportPending, bool consumedReportPending, std::uint8_t validityCode)
{
    const int chosen = OldestFree();
    if (chosen < 0)
        return SdsRecordResult { SdsStoreResult::Full, -1 };
    SdsOutboxRecord& r = At(chosen);
    const SdsOutboxRecord before = r;
    r = SdsOutboxRecord {};
    r.number = static_cast<std::uint32_t>(chosen);
    r.inUse = 1;
    r.deliveryReportPending = deliveryReportPending ? 1 : 0;
    r.consumedReportPending = consumedReportPending ? 1 : 0;
    r.item.time = Now();
    // SetReport overwrites this status when a report is applied.
    r.item.reportStatus = 0xFFFFFFFFu;
    // The expiry comes from the creation stamp just set; validity code 0 makes the two equal.
    r.expiry = ComputeSdsExpiry(validityCode, r.item.time);
    CopyItemTail(r.item, item);
    if (Seal(chosen) != SdsStoreResult::Ok) {
        // As in the inbox: what a restart would find.
        r = before;
        return SdsRecordResult { SdsStoreResult::IoFailed, -1 };
    }
    return SdsRecordResult { SdsStoreResult::Ok, chosen };
}

SdsStoreResult CSdsOutbox::ReadItem(int n, SdsItem* item)
{
    // Reading changes nothing, so no write follows.
    if (!InRange(n) || Record(n).inUse == 0)
        return SdsStoreResult::Free;
    if (item != nullptr)
        *item = Record(n).item;
    return SdsStoreResult::Ok;
}

SdsStoreResult CSdsOutbox::SetReport(int n, std::uint32_t status, bool clearDelivery, bool clearConsumed)
{
    // SetReport does no range check; each of its callers checks InRange before calling it.
    SdsOutboxRecord& r = At(n);
    r.item.reportTime = Now();
    r.item.reportStatus = status;
    if (clearDelivery)
        r.deliveryReportPending = 0;
    if (clearConsumed)
        r.consumedReportPending = 0;
    return Seal(n);
}

SdsStoreResult CSdsOutbox::MarkDelivered(int n)
{
    if (!InRange(n))
        return SdsStoreResult::Ok;
    const SdsOutboxRecord& r = Record(n);
    // A record in use with either report pending gets status 0; only the delivery flag is cleared,
    // so a pending consumed report still lets MarkConsumed act later.
    if (r.inUse == 0 || (r.deliveryReportPending == 0 && r.consumedReportPending == 0))
        return SdsStoreResult::Ok;
    return SetReport(n, 0, true, false);
}

SdsStoreResult CSdsOutbox::MarkConsumed(int n)
{
    if (!InRange(n))
        return SdsStoreResult::Ok;
    const SdsOutboxRecord& r = Record(n);
    // Status 2 clears both pending flags, after which MarkDelivered and MarkConsumed both return
    // Ok with no write.
    if (r.inUse == 0 || r.consumedReportPending == 0)
        return SdsStoreResult::Ok;
    return SetReport(n, 2, true, true);
}

SdsStoreResult CSdsOutbox::ApplyReport(int n, std::uint8_t code)
{
    if (!InRange(n) || Record(n).inUse == 0)
        return SdsStoreResult::Ok;
    // The kind is checked only for records in use; a free or out-of-range record has already
    // returned Ok.
    if (Record(n).item.kind != SDS_KIND_SDS_TL)
        return SdsStoreResult::NotSdsTl;
    if (code == 0)
        return MarkDelivered(n);
    if (code == 2)
        return MarkConsumed(n);
    // Any other code is stored as the status with both pending flags kept: code 5 gives
    // reportStatus 5.
    return SetReport(n, code, false, false);
}

SdsStoreResult CSdsOutbox::DeleteItem(int n)
{
    if (!InRange(n))
        return SdsStoreResult::BadNumber;
    const SdsOutboxRecord& r = Record(n);
    if (r.inUse == 0)
        return SdsStoreResult::Ok;
    // Unlike the inbox, any nonzero in-use mark is emptied; the creation stamp is kept for
    // OldestFree.
    Empty(n, r.item.time);
    return Seal(n);
}

SdsStoreResult CSdsOutbox::DeleteAll()
{
    SdsStoreResult first = SdsStoreResult::Ok;
    // As in the inbox, every record is tried and the first result other than Ok is returned.
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsStoreResult result = DeleteItem(n);
        if (first == SdsStoreResult::Ok)
            first = result;
    }
    return first;
}
