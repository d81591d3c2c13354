// The SDS inbox and outbox: 256 records each, kept in memory and mirrored
// record by record into a file of fixed-size records in the Data folder.
//
// Lock order: a store's lock is never held together with any other lock, and
// never while a frame goes to the gateway. The operations below do not lock;
// their callers hold Lock() around each one.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/KorvaldenApi.h"
#include "api/SdsTimeStamp.h"
#include "platform/File.h"
#include "platform/Lock.h"

#pragma pack(push, 1)

// One inbox record as the file holds it (406 bytes).
struct SdsInboxRecord {
    std::uint8_t number;
    std::uint8_t inUse;
    std::uint8_t consumedReportPending;
    std::uint8_t consumed;
    std::uint8_t fetched;
    std::uint8_t readMark; // set together with fetched
    std::uint8_t addressedToOwn;
    std::uint8_t messageReference;
    SdsItem item; // its time stamp is the reception time
    std::uint16_t checksum;
};

// One outbox record as the file holds it (416 bytes; the expiry and the item
// sit at odd offsets).
struct SdsOutboxRecord {
    std::uint32_t number;
    std::uint8_t inUse;
    std::uint8_t deliveryReportPending;
    std::uint8_t consumedReportPending;
    SdsTimeStamp expiry;
    SdsItem item; // its time stamp is the creation time
    std::uint8_t zero411;
    std::uint16_t checksum;
    std::uint16_t zero414;
};

#pragma pack(pop)

static_assert(sizeof(SdsInboxRecord) == 406);
static_assert(offsetof(SdsInboxRecord, inUse) == 1 && offsetof(SdsInboxRecord, consumedReportPending) == 2);
static_assert(offsetof(SdsInboxRecord, consumed) == 3 && offsetof(SdsInboxRecord, fetched) == 4);
static_assert(offsetof(SdsInboxRecord, readMark) == 5 && offsetof(SdsInboxRecord, addressedToOwn) == 6);
static_assert(offsetof(SdsInboxRecord, messageReference) == 7 && offsetof(SdsInboxRecord, item) == 8);
static_assert(offsetof(SdsInboxRecord, checksum) == 404);
static_assert(sizeof(SdsOutboxRecord) == 416);
static_assert(offsetof(SdsOutboxRecord, inUse) == 4 && offsetof(SdsOutboxRecord, deliveryReportPending) == 5);
static_assert(offsetof(SdsOutboxRecord, consumedReportPending) == 6 && offsetof(SdsOutboxRecord, expiry) == 7);
static_assert(offsetof(SdsOutboxRecord, item) == 15 && offsetof(SdsOutboxRecord, zero411) == 411);
static_assert(offsetof(SdsOutboxRecord, checksum) == 412 && offsetof(SdsOutboxRecord, zero414) == 414);

constexpr int kSdsStoreRecords = 256;
// Slots of the journal ring: the file is flushed once per this many writes.
constexpr std::size_t kSdsJournalSlots = 32;
constexpr std::size_t kSdsItemTailOffset = offsetof(SdsItem, source); // items are stored from here on
constexpr const char* kSdsInboxFile = "Data/SDS_Inbox.dcs";
constexpr const char* kSdsOutboxFile = "Data/SDS_Outbox.dcs";

// Writes the checksum word at checksumOffset so that the little-endian u16
// words of the record sum to 0 modulo 2^16.
void ComputeRecordChecksum(std::uint8_t* record, std::size_t size, std::size_t checksumOffset);
bool VerifyRecordChecksum(const std::uint8_t* record, std::size_t size);

// The stamp plus the period of a validity code (0 and codes above 30 add
// nothing), carried across days, months and years.
SdsTimeStamp ComputeSdsExpiry(std::uint32_t validityCode, SdsTimeStamp stamp);

// Steps of one record write, for tests that make a step fail or stop the
// process in the middle of it. With a hook set, each write goes out in two
// halves so that a stop between them leaves a torn record behind.
enum class SdsWriteStep {
    FileSync, // once per pass round the journal, before its first slot is reused
    JournalFirstHalf,
    JournalSecondHalf,
    JournalSync,
    RecordFirstHalf,
    RecordSecondHalf,
};
// Returns false to make the step fail as an I/O error would.
using SdsWriteHook = bool (*)(void* context, SdsWriteStep step);

// The file and the records of one store. A record write goes first into a
// journal beside the file ("...dcs-journal", a ring of record slots) and
// reaches the disk there before the write reports success, then into the
// file; an open replays the sound slots, so a crash at any point leaves the
// old or the new record, never a torn one, and the file keeps its format.
// The synced slot is the commit point: a write whose file part fails still
// reports success (the next write or open puts the record into the file), and
// one reported failed leaves no slot that an open would replay.
class CSdsStore {
public:
    CSdsStore(const CSdsStore&) = delete;
    CSdsStore& operator=(const CSdsStore&) = delete;
    virtual ~CSdsStore() = default;

    CCriticalSection& Lock() { return m_lock; }
    bool IsOpen() const { return m_file.IsOpen(); }
    // 0, or -4 when closing fails. Without an open file it does nothing.
    std::int32_t Close();
    // 0, -3 when records had to be repaired (all of them are, in this one
    // pass; the file is closed again), -4 when the file cannot be opened,
    // locked, read or written.
    std::int32_t Open();
    // Writes 256 empty records and flushes: 0 or -4.
    std::int32_t FormatFile();
    // Reads record n from the file into memory: 0 sound, -3 repaired, -4.
    std::int32_t LoadRecord(int n);

    void SetWriteHook(SdsWriteHook hook, void* context)
    {
        m_hook = hook;
        m_hookContext = context;
    }
    const std::string& Path() const { return m_path; }

protected:
    CSdsStore(std::string path, std::size_t recordSize);

    // Writes the memory image of record n, after any record that an earlier
    // failed write left behind; reopens a file closed by a failure first.
    // 0 when record n is durable, if need be in the journal alone; -4 when
    // no part of it is (its journal write failed, or a record before it
    // failed and it was not tried). Any failure closes the files again.
    std::int32_t Persist(int n);

    virtual std::uint8_t* Image(int n) = 0;
    // Record n in memory becomes the empty record of its number.
    virtual void MakeEmpty(int n, const SdsTimeStamp& stamp) = 0;
    // Checksum, record number and flag bytes of record n in memory.
    virtual bool IsSound(int n) = 0;
    static SdsTimeStamp Now();

private:
    // How far one record write got: nowhere durable, into the journal only
    // (the file write failed), or into both.
    enum class WriteResult { Failed, Journaled, Filed };

    bool Step(SdsWriteStep step) const { return m_hook == nullptr || m_hook(m_hookContext, step); }
    bool WriteInParts(
        CPlatformFile& file, std::uint64_t offset, const std::uint8_t* data, std::size_t size, SdsWriteStep first);
    WriteResult WriteThrough(int n);
    void InvalidateSlot(std::size_t k);
    bool ReplayJournal();
    bool ClearJournal();
    std::size_t SlotSize() const { return 16 + m_recordSize + 8; }
    void CloseFiles();
    bool Reopen();

    CCriticalSection m_lock;
    std::string m_path;
    // The file and journal paths as resolved by Open against the current
    // directory then, so that a reopen after a write failure finds the same
    // files when the process has changed its directory since.
    std::string m_filePath;
    std::string m_journalPath;
    std::size_t m_recordSize;
    CPlatformFile m_file;
    CPlatformFile m_journal;
    // Between a successful Open and Close: a write may reopen the file.
    bool m_active = false;
    // Records whose memory image may differ from the file after a failure.
    std::bitset<kSdsStoreRecords> m_dirty;
    // The dirty record whose newest image only the journal holds, or -1.
    // Persist writes it first, so there is never more than one and its
    // newest slot is always the last one written.
    int m_journalOnly = -1;
    // Sequence number of the next journal slot write, and the file writes
    // since the file was last flushed.
    std::uint32_t m_sequence = 0;
    std::uint32_t m_unflushed = 0;
    SdsWriteHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};

class CSdsInbox final : public CSdsStore {
public:
    explicit CSdsInbox(std::string path = kSdsInboxFile);

    // Writes record n as given (memory and file): 0 or -4.
    std::int32_t WriteRecord(int n, const SdsInboxRecord& record);
    // Stores the item from its source address on in the free record with the
    // oldest stamp: the record number, -3 full, -4 (nothing stored, nor
    // found after a restart).
    std::int32_t AddItem(
        const SdsItem& item, std::uint8_t messageReference, bool consumedReportPending, bool addressedToOwn);
    // Copies the item out and marks it fetched (and consumed): the record
    // number, -1 free, -4 when the mark could not be written (item copied).
    std::int32_t ReadItem(int n, bool consume, SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn);
    // ReadItem of the oldest item not yet fetched: its number, or -1 none.
    std::int32_t ReadNewItem(SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn);
    // 0, -2 not SDS-TL, -4.
    std::int32_t StoreReport(int n, std::uint8_t reportType);
    // 0, -1 a damaged in-use mark, -4.
    std::int32_t DeleteItem(int n);
    std::int32_t DeleteAll();

    const SdsInboxRecord& Record(int n) const { return m_records[static_cast<std::size_t>(n)]; }

private:
    std::uint8_t* Image(int n) override;
    void MakeEmpty(int n, const SdsTimeStamp& stamp) override;
    bool IsSound(int n) override;
    std::int32_t Seal(int n);

    std::array<SdsInboxRecord, kSdsStoreRecords> m_records {};
};

class CSdsOutbox final : public CSdsStore {
public:
    explicit CSdsOutbox(std::string path = kSdsOutboxFile);

    std::int32_t WriteRecord(int n, const SdsOutboxRecord& record);
    // The record number, -3 full, -4 (nothing stored).
    std::int32_t AddItem(
        const SdsItem& item, bool deliveryReportPending, bool consumedReportPending, std::uint8_t validityCode);
    // The record number, or -1 free.
    std::int32_t ReadItem(int n, SdsItem* item);
    std::int32_t MarkDelivered(int n);
    std::int32_t MarkConsumed(int n);
    // 0 delivered, 2 consumed, any other code stored as it is: 0, -2 not
    // SDS-TL, -4.
    std::int32_t ApplyReport(int n, std::uint8_t code);
    std::int32_t DeleteItem(int n);
    std::int32_t DeleteAll();

    const SdsOutboxRecord& Record(int n) const { return m_records[static_cast<std::size_t>(n)]; }

private:
    std::uint8_t* Image(int n) override;
    void MakeEmpty(int n, const SdsTimeStamp& stamp) override;
    bool IsSound(int n) override;
    std::int32_t Seal(int n);
    std::int32_t SetReport(int n, std::uint32_t status, bool clearDelivery, bool clearConsumed);

    std::array<SdsOutboxRecord, kSdsStoreRecords> m_records {};
};

// The two global stores.
CSdsInbox& TheSdsInbox();
CSdsOutbox& TheSdsOutbox();
