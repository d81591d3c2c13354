#include "api/sds/SdsStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "api/ByteCursor.h"
#include "api/SdsTimeStamp.h"
#include "platform/System.h"

// The records are written to the file as their in-memory image.
static_assert(std::endian::native == std::endian::little);

namespace {

// Journal: a ring of slots, each a magic word, a sequence number, the record
// number and size, the record image, and a 64-bit FNV-1a hash of the slot
// before it, so a torn slot is recognised and ignored (the file itself was
// not touched yet then). A record write flushes its slot only; the file is
// flushed once per pass round the ring, before a slot is reused, so every
// slot holds one of the last writes and the ones before them are on disk.
// The one exception, a record whose file write failed, is journaled anew
// before any other record by each later write, so its newest slot is always
// the last one written, never the next to be reused.
constexpr std::uint32_t kJournalMagic = 0x324C4E4A; // "JNL2"
constexpr std::size_t kJournalHeader = 16;
constexpr std::size_t kJournalHash = 8;
constexpr std::size_t kMaxRecordSize = sizeof(SdsOutboxRecord);
constexpr std::size_t kMaxSlot = kJournalHeader + kMaxRecordSize + kJournalHash;

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

bool IsFlag(std::uint8_t v)
{
    return v <= 1;
}

// Days of a month of the Gregorian calendar.
std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month)
{
    static constexpr std::uint8_t kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

constexpr std::uint32_t kValidityPeriods[31]
    = { 0, 10, 20, 30, 40, 50, 60, 120, 180, 240, 300, 600, 1200, 1800, 2400, 3000, 3600, 7200, 10800, 14400, 18000,
          21600, 43200, 64800, 86400, 172800, 259200, 345600, 691200, 864000, 1036800 };

template <class Record> void Seal(Record& record)
{
    ComputeRecordChecksum(reinterpret_cast<std::uint8_t*>(&record), sizeof(Record), offsetof(Record, checksum));
}

void CopyItemTail(SdsItem& to, const SdsItem& from)
{
    std::memcpy(reinterpret_cast<std::uint8_t*>(&to) + kSdsItemTailOffset,
        reinterpret_cast<const std::uint8_t*>(&from) + kSdsItemTailOffset, sizeof(SdsItem) - kSdsItemTailOffset);
}

} // namespace

void ComputeRecordChecksum(std::uint8_t* record, std::size_t size, std::size_t checksumOffset)
{
    record[checksumOffset] = 0;
    record[checksumOffset + 1] = 0;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum = static_cast<std::uint16_t>(sum + (record[i] | (record[i + 1] << 8)));
    const auto checksum = static_cast<std::uint16_t>(-sum);
    record[checksumOffset] = static_cast<std::uint8_t>(checksum);
    record[checksumOffset + 1] = static_cast<std::uint8_t>(checksum >> 8);
}

bool VerifyRecordChecksum(const std::uint8_t* record, std::size_t size)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum = static_cast<std::uint16_t>(sum + (record[i] | (record[i + 1] << 8)));
    return sum == 0;
}

SdsTimeStamp ComputeSdsExpiry(std::uint32_t validityCode, SdsTimeStamp stamp)
{
    if (validityCode == 0 || validityCode > 30)
        return stamp;
    std::uint32_t year = (stamp.date / 10000) % 10000;
    std::uint32_t month = (stamp.date / 100) % 100;
    std::uint32_t day = stamp.date % 100;
    // 64 bits: a damaged stamp's seconds plus the longest period may pass 2^32.
    std::uint64_t seconds = std::uint64_t { stamp.seconds } + kValidityPeriods[validityCode];
    day += static_cast<std::uint32_t>(seconds / 86400);
    seconds %= 86400;
    while (day > DaysInMonth(year, month)) {
        day -= DaysInMonth(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return SdsTimeStamp { (year * 100 + month) * 100 + day, static_cast<std::uint32_t>(seconds) };
}

// ---- CSdsStore -----------------------------------------------------------

CSdsStore::CSdsStore(std::string path, std::size_t recordSize)
    : m_path(std::move(path))
    , m_recordSize(recordSize)
{
}

SdsTimeStamp CSdsStore::Now()
{
    return GetSdsTimeStamp();
}

void CSdsStore::CloseFiles()
{
    m_journal.Close();
    m_file.Close();
}

std::int32_t CSdsStore::Close()
{
    m_active = false;
    if (!m_file.IsOpen())
        return 0;
    // Not needed for safety (the journal holds the unflushed writes), but a
    // closed store leaves its file complete on disk.
    const bool flushed = m_unflushed == 0 || m_file.Sync();
    m_unflushed = 0;
    m_journal.Close();
    return m_file.Close() && flushed ? 0 : -4;
}

std::int32_t CSdsStore::Open()
{
    Close();
    // The replay puts whatever only the journal held into the file.
    m_dirty.reset();
    m_journalOnly = -1;
    m_filePath = m_path;
    if (m_filePath.empty() || m_filePath.front() != '/') {
        char cwd[4096];
        if (!PlatformGetCurrentDirectory(cwd, sizeof(cwd)))
            return -4;
        m_filePath = std::string(cwd) + "/" + m_path;
    }
    m_journalPath = m_filePath + "-journal";
    const CPlatformFile::OpenResult opened = m_file.OpenLocked(m_filePath.c_str());
    if (opened != CPlatformFile::OpenResult::Opened && opened != CPlatformFile::OpenResult::Created)
        return -4;
    if (m_journal.OpenLocked(m_journalPath.c_str()) == CPlatformFile::OpenResult::Failed) {
        CloseFiles();
        return -4;
    }
    // An empty file is one whose creation was cut short before formatting.
    const std::int64_t size = m_file.Size();
    if (size < 0) {
        CloseFiles();
        return -4;
    }
    if (size == 0) {
        // A journal left beside a file made anew belongs to an older file.
        if (!ClearJournal() || FormatFile() != 0) {
            CloseFiles();
            return -4;
        }
        m_active = true;
        return 0;
    }
    if (!ReplayJournal()) {
        CloseFiles();
        return -4;
    }
    bool repaired = false;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const std::int32_t result = LoadRecord(n);
        if (result == -4)
            return -4;
        repaired |= result == -3;
    }
    if (repaired) {
        CloseFiles();
        return -3;
    }
    m_active = true;
    return 0;
}

bool CSdsStore::ReplayJournal()
{
    struct Entry {
        std::uint32_t sequence;
        std::size_t slot;
    };
    std::array<Entry, kSdsJournalSlots> valid {};
    std::size_t count = 0;
    std::uint8_t slot[kMaxSlot];
    const std::size_t slotSize = SlotSize();
    for (std::size_t k = 0; k < kSdsJournalSlots; ++k) {
        const std::int64_t got = m_journal.ReadAt(k * slotSize, slot, slotSize);
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) != slotSize)
            continue;
        CByteReader in(slot, slotSize);
        const std::uint32_t magic = in.GetU32();
        const std::uint32_t sequence = in.GetU32();
        const std::uint32_t record = in.GetU32();
        const std::uint32_t recordSize = in.GetU32();
        if (magic != kJournalMagic || record >= kSdsStoreRecords || recordSize != m_recordSize)
            continue;
        in.Seek(kJournalHeader + m_recordSize);
        const std::uint32_t hash = in.GetU32();
        const std::uint32_t hashHigh = in.GetU32();
        if ((hash | (std::uint64_t { hashHigh } << 32)) != Fnv1a(slot, kJournalHeader + m_recordSize))
            continue;
        valid[count++] = Entry { sequence, k };
    }
    std::sort(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(count),
        [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    // Oldest first, so a record written twice ends as its last write.
    for (std::size_t e = 0; e < count; ++e) {
        if (m_journal.ReadAt(valid[e].slot * slotSize, slot, slotSize) != static_cast<std::int64_t>(slotSize))
            return false;
        CByteReader in(slot, slotSize);
        in.Seek(8);
        const int n = static_cast<int>(in.GetU32());
        std::memcpy(Image(n), slot + kJournalHeader, m_recordSize);
        if (IsSound(n) && !m_file.WriteAt(static_cast<std::uint64_t>(n) * m_recordSize, Image(n), m_recordSize))
            return false;
    }
    // Slot k holds the writes whose sequence is k modulo the ring's size.
    m_sequence = count == 0 ? 0 : valid[count - 1].sequence + 1;
    m_unflushed = 0;
    return count == 0 || m_file.Sync();
}

bool CSdsStore::ClearJournal()
{
    std::uint8_t none[kMaxSlot] = {};
    for (std::size_t k = 0; k < kSdsJournalSlots; ++k)
        if (!m_journal.WriteAt(k * SlotSize(), none, SlotSize()))
            return false;
    m_sequence = 0;
    m_unflushed = 0;
    return m_journal.Sync();
}

std::int32_t CSdsStore::FormatFile()
{
    const SdsTimeStamp now = Now();
    for (int n = 0; n < kSdsStoreRecords; ++n)
        MakeEmpty(n, now);
    // The records lie back to back in memory as in the file: one write.
    if (!m_file.WriteAt(0, Image(0), m_recordSize * kSdsStoreRecords) || !m_file.Sync()) {
        CloseFiles();
        return -4;
    }
    return 0;
}

std::int32_t CSdsStore::LoadRecord(int n)
{
    const std::int64_t got = m_file.ReadAt(static_cast<std::uint64_t>(n) * m_recordSize, Image(n), m_recordSize);
    if (got < 0) {
        CloseFiles();
        return -4;
    }
    // Records missing from a file cut short count as damaged.
    if (static_cast<std::size_t>(got) == m_recordSize && IsSound(n))
        return 0;
    MakeEmpty(n, Now());
    if (WriteThrough(n) != WriteResult::Filed) {
        CloseFiles();
        return -4;
    }
    return -3;
}

bool CSdsStore::WriteInParts(
    CPlatformFile& file, std::uint64_t offset, const std::uint8_t* data, std::size_t size, SdsWriteStep first)
{
    if (m_hook == nullptr)
        return file.WriteAt(offset, data, size);
    const std::size_t half = size / 2;
    return Step(first) && file.WriteAt(offset, data, half)
        && Step(static_cast<SdsWriteStep>(static_cast<int>(first) + 1))
        && file.WriteAt(offset + half, data + half, size - half);
}

CSdsStore::WriteResult CSdsStore::WriteThrough(int n)
{
    const std::size_t k = m_sequence % kSdsJournalSlots;
    // The slot about to be reused described a write of the last pass: those
    // writes reach the file's disk blocks before any of their slots goes.
    if (k == 0 && m_unflushed != 0) {
        if (!Step(SdsWriteStep::FileSync) || !m_file.Sync())
            return WriteResult::Failed;
        m_unflushed = 0;
    }
    std::uint8_t slot[kMaxSlot];
    const std::size_t body = kJournalHeader + m_recordSize;
    CByteCursor out(slot, sizeof(slot));
    out.PutU32(kJournalMagic);
    out.PutU32(m_sequence);
    out.PutU32(static_cast<std::uint32_t>(n));
    out.PutU32(static_cast<std::uint32_t>(m_recordSize));
    out.PutBytes(Image(n), m_recordSize);
    const std::uint64_t hash = Fnv1a(slot, body);
    out.PutU32(static_cast<std::uint32_t>(hash));
    out.PutU32(static_cast<std::uint32_t>(hash >> 32));
    if (!WriteInParts(m_journal, k * SlotSize(), slot, SlotSize(), SdsWriteStep::JournalFirstHalf)
        || !Step(SdsWriteStep::JournalSync) || !m_journal.Sync()) {
        InvalidateSlot(k);
        return WriteResult::Failed;
    }
    // Committed: an open replays the slot, whatever becomes of the file write.
    ++m_sequence;
    ++m_unflushed;
    if (!WriteInParts(m_file, static_cast<std::uint64_t>(n) * m_recordSize, Image(n), m_recordSize,
            SdsWriteStep::RecordFirstHalf))
        return WriteResult::Journaled;
    return WriteResult::Filed;
}

// A slot whose write or sync failed may be on disk all the same, and the
// write reports failure: no open may replay it. Its old contents are a write
// of the last pass, in the flushed file (the journal-only record's newest
// slot is the one before), and the next write takes its sequence number.
// Best effort: the journal is failing already.
void CSdsStore::InvalidateSlot(std::size_t k)
{
    const std::uint8_t none[kJournalHeader] = {};
    if (m_journal.WriteAt(k * SlotSize(), none, sizeof(none)))
        m_journal.Sync();
}

bool CSdsStore::Reopen()
{
    const CPlatformFile::OpenResult opened = m_file.OpenLocked(m_filePath.c_str());
    if (opened != CPlatformFile::OpenResult::Opened && opened != CPlatformFile::OpenResult::Created)
        return false;
    if (m_journal.OpenLocked(m_journalPath.c_str()) == CPlatformFile::OpenResult::Failed) {
        CloseFiles();
        return false;
    }
    // The journal is not replayed here: memory holds the truth. A file that
    // went missing or shrank is rewritten from memory as a whole.
    if (m_file.Size() < static_cast<std::int64_t>(m_recordSize * kSdsStoreRecords))
        m_dirty.set();
    return true;
}

std::int32_t CSdsStore::Persist(int n)
{
    m_dirty.set(static_cast<std::size_t>(n));
    if (!m_active || (!m_file.IsOpen() && !Reopen()))
        return -4;
    // The journal-only record first, even when it is n, so that it is
    // journaled anew before its slot can come round again; the other records
    // left behind next; n last, so a failure before it means it was not tried.
    std::array<int, kSdsStoreRecords> order {};
    std::size_t count = 0;
    const int journalOnly = m_journalOnly;
    if (journalOnly >= 0)
        order[count++] = journalOnly;
    for (int d = 0; d < kSdsStoreRecords; ++d)
        if (m_dirty.test(static_cast<std::size_t>(d)) && d != journalOnly && d != n)
            order[count++] = d;
    if (n != journalOnly)
        order[count++] = n;
    std::int32_t result = -4;
    for (std::size_t i = 0; i < count; ++i) {
        const int d = order[i];
        const WriteResult written = WriteThrough(d);
        if (d == n && written != WriteResult::Failed)
            result = 0;
        if (written == WriteResult::Filed) {
            m_dirty.reset(static_cast<std::size_t>(d));
            if (d == m_journalOnly)
                m_journalOnly = -1;
            continue;
        }
        // Journaled: durable but not in the file. It stays dirty, for the
        // next write that reopens the file or else the next open's replay.
        // The record journal-only before, if another, was filed just now.
        if (written == WriteResult::Journaled)
            m_journalOnly = d;
        CloseFiles();
        break;
    }
    return result;
}

// ---- CSdsInbox -----------------------------------------------------------

CSdsInbox::CSdsInbox(std::string path)
    : CSdsStore(std::move(path), sizeof(SdsInboxRecord))
{
}

std::uint8_t* CSdsInbox::Image(int n)
{
    return reinterpret_cast<std::uint8_t*>(&m_records[static_cast<std::size_t>(n)]);
}

void CSdsInbox::MakeEmpty(int n, const SdsTimeStamp& stamp)
{
    SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
    r = SdsInboxRecord {};
    r.number = static_cast<std::uint8_t>(n);
    r.item.time = stamp;
    ::Seal(r);
}

bool CSdsInbox::IsSound(int n)
{
    const SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
    return VerifyRecordChecksum(Image(n), sizeof(r)) && r.number == n && IsFlag(r.inUse)
        && IsFlag(r.consumedReportPending) && IsFlag(r.consumed) && IsFlag(r.fetched) && IsFlag(r.readMark)
        && IsFlag(r.addressedToOwn);
}

std::int32_t CSdsInbox::Seal(int n)
{
    ::Seal(m_records[static_cast<std::size_t>(n)]);
    return Persist(n);
}

std::int32_t CSdsInbox::WriteRecord(int n, const SdsInboxRecord& record)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return -4;
    m_records[static_cast<std::size_t>(n)] = record;
    return Persist(n);
}

std::int32_t CSdsInbox::AddItem(
    const SdsItem& item, std::uint8_t messageReference, bool consumedReportPending, bool addressedToOwn)
{
    int chosen = -1;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
        if (r.inUse == 0 && (chosen < 0 || IsOlder(r.item.time, Record(chosen).item.time)))
            chosen = n;
    }
    if (chosen < 0)
        return -3;
    SdsInboxRecord& r = m_records[static_cast<std::size_t>(chosen)];
    const SdsInboxRecord before = r;
    r = SdsInboxRecord {};
    r.number = static_cast<std::uint8_t>(chosen);
    r.inUse = 1;
    r.consumedReportPending = consumedReportPending ? 1 : 0;
    r.addressedToOwn = addressedToOwn ? 1 : 0;
    r.messageReference = messageReference;
    r.item.time = Now();
    CopyItemTail(r.item, item);
    if (Seal(chosen) != 0) {
        // Not durable anywhere, so free again in memory as after a restart;
        // the record stays dirty, and its next write repeats the old image.
        r = before;
        return -4;
    }
    return chosen;
}

std::int32_t CSdsInbox::ReadItem(
    int n, bool consume, SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return -1;
    SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.inUse == 0)
        return -1;
    if (item != nullptr)
        *item = r.item;
    if (messageReference != nullptr)
        *messageReference = r.messageReference;
    if (addressedToOwn != nullptr)
        *addressedToOwn = r.addressedToOwn != 0;
    if (!consume) {
        if (r.fetched)
            return n;
    } else if (r.consumedReportPending) {
        r.consumedReportPending = 0;
    } else if (r.consumed) {
        return n;
    }
    if (consume)
        r.consumed = 1;
    r.fetched = 1;
    r.readMark = 1;
    const std::int32_t written = Seal(n);
    return written != 0 ? written : n;
}

std::int32_t CSdsInbox::ReadNewItem(SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn)
{
    int chosen = -1;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
        if (r.inUse != 0 && r.fetched == 0 && (chosen < 0 || IsOlder(r.item.time, Record(chosen).item.time)))
            chosen = n;
    }
    if (chosen < 0)
        return -1;
    return ReadItem(chosen, false, item, messageReference, addressedToOwn);
}

std::int32_t CSdsInbox::StoreReport(int n, std::uint8_t reportType)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return -2;
    SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.item.kind != SDS_KIND_SDS_TL)
        return -2;
    r.item.reportStatus = reportType;
    r.item.reportTime = Now();
    return Seal(n);
}

std::int32_t CSdsInbox::DeleteItem(int n)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return -1;
    SdsInboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.inUse == 0)
        return 0;
    if (r.inUse != 1)
        return -1;
    const SdsTimeStamp stamp = r.item.time;
    r = SdsInboxRecord {};
    r.number = static_cast<std::uint8_t>(n);
    r.item.time = stamp;
    return Seal(n);
}

std::int32_t CSdsInbox::DeleteAll()
{
    std::int32_t first = 0;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const std::int32_t result = DeleteItem(n);
        if (first == 0)
            first = result;
    }
    return first;
}

// ---- CSdsOutbox ----------------------------------------------------------

CSdsOutbox::CSdsOutbox(std::string path)
    : CSdsStore(std::move(path), sizeof(SdsOutboxRecord))
{
}

std::uint8_t* CSdsOutbox::Image(int n)
{
    return reinterpret_cast<std::uint8_t*>(&m_records[static_cast<std::size_t>(n)]);
}

void CSdsOutbox::MakeEmpty(int n, const SdsTimeStamp& stamp)
{
    SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    r = SdsOutboxRecord {};
    r.number = static_cast<std::uint32_t>(n);
    r.item.time = stamp;
    r.expiry = stamp;
    ::Seal(r);
}

bool CSdsOutbox::IsSound(int n)
{
    const SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    return VerifyRecordChecksum(Image(n), sizeof(r)) && r.number == static_cast<std::uint32_t>(n) && IsFlag(r.inUse)
        && IsFlag(r.deliveryReportPending) && IsFlag(r.consumedReportPending);
}

std::int32_t CSdsOutbox::Seal(int n)
{
    ::Seal(m_records[static_cast<std::size_t>(n)]);
    return Persist(n);
}

std::int32_t CSdsOutbox::WriteRecord(int n, const SdsOutboxRecord& record)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return -4;
    m_records[static_cast<std::size_t>(n)] = record;
    return Persist(n);
}

std::int32_t CSdsOutbox::AddItem(
    const SdsItem& item, bool deliveryReportPending, bool consumedReportPending, std::uint8_t validityCode)
{
    int chosen = -1;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
        if (r.inUse == 0 && (chosen < 0 || IsOlder(r.item.time, Record(chosen).item.time)))
            chosen = n;
    }
    if (chosen < 0)
        return -3;
    SdsOutboxRecord& r = m_records[static_cast<std::size_t>(chosen)];
    const SdsOutboxRecord before = r;
    r = SdsOutboxRecord {};
    r.number = static_cast<std::uint32_t>(chosen);
    r.inUse = 1;
    r.deliveryReportPending = deliveryReportPending ? 1 : 0;
    r.consumedReportPending = consumedReportPending ? 1 : 0;
    r.item.time = Now();
    r.item.reportStatus = 0xFFFFFFFFu;
    r.expiry = ComputeSdsExpiry(validityCode, r.item.time);
    CopyItemTail(r.item, item);
    if (Seal(chosen) != 0) {
        // As in the inbox: what a restart would find.
        r = before;
        return -4;
    }
    return chosen;
}

std::int32_t CSdsOutbox::ReadItem(int n, SdsItem* item)
{
    if (n < 0 || n >= kSdsStoreRecords || m_records[static_cast<std::size_t>(n)].inUse == 0)
        return -1;
    if (item != nullptr)
        *item = m_records[static_cast<std::size_t>(n)].item;
    return n;
}

std::int32_t CSdsOutbox::SetReport(int n, std::uint32_t status, bool clearDelivery, bool clearConsumed)
{
    SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    r.item.reportTime = Now();
    r.item.reportStatus = status;
    if (clearDelivery)
        r.deliveryReportPending = 0;
    if (clearConsumed)
        r.consumedReportPending = 0;
    return Seal(n);
}

std::int32_t CSdsOutbox::MarkDelivered(int n)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return 0;
    const SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.inUse == 0 || (r.deliveryReportPending == 0 && r.consumedReportPending == 0))
        return 0;
    return SetReport(n, 0, true, false);
}

std::int32_t CSdsOutbox::MarkConsumed(int n)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return 0;
    const SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.inUse == 0 || r.consumedReportPending == 0)
        return 0;
    return SetReport(n, 2, true, true);
}

std::int32_t CSdsOutbox::ApplyReport(int n, std::uint8_t code)
{
    if (n < 0 || n >= kSdsStoreRecords || m_records[static_cast<std::size_t>(n)].inUse == 0)
        return 0;
    if (m_records[static_cast<std::size_t>(n)].item.kind != SDS_KIND_SDS_TL)
        return -2;
    if (code == 0)
        return MarkDelivered(n);
    if (code == 2)
        return MarkConsumed(n);
    return SetReport(n, code, false, false);
}

std::int32_t CSdsOutbox::DeleteItem(int n)
{
    if (n < 0 || n >= kSdsStoreRecords)
        return 0;
    SdsOutboxRecord& r = m_records[static_cast<std::size_t>(n)];
    if (r.inUse == 0)
        return 0;
    const SdsTimeStamp stamp = r.item.time;
    r = SdsOutboxRecord {};
    r.number = static_cast<std::uint32_t>(n);
    r.item.time = stamp;
    r.expiry = stamp;
    return Seal(n);
}

std::int32_t CSdsOutbox::DeleteAll()
{
    std::int32_t first = 0;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const std::int32_t result = DeleteItem(n);
        if (first == 0)
            first = result;
    }
    return first;
}
