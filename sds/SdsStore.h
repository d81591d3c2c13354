// The SDS inbox and outbox: 256 records each, kept in memory and mirrored
// record by record into a journaled file of fixed-size records in the Data
// folder.
//
// Lock order: a store's lock is never held together with any other lock, and
// never while a frame goes to the gateway. The operations below do not lock;
// their callers hold Lock() around each one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/SdsTimeStamp.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/JournaledFile.h"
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
constexpr std::size_t kSdsJournalSlots = kJournalSlots;
constexpr std::size_t kSdsItemTailOffset = offsetof(SdsItem, source); // items are stored from here on
constexpr const char* kSdsInboxFile = "Data/SDS_Inbox.dcs";
constexpr const char* kSdsOutboxFile = "Data/SDS_Outbox.dcs";
using SdsWriteStep = JournalWriteStep;
using SdsWriteHook = JournalWriteHook;

// Writes the checksum word at checksumOffset so that the little-endian u16
// words of the record sum to 0 modulo 2^16.
void ComputeRecordChecksum(std::uint8_t* record, std::size_t size, std::size_t checksumOffset);
bool VerifyRecordChecksum(const std::uint8_t* record, std::size_t size);

// The stamp plus the period of a validity code (0 and codes above 30 add
// nothing), carried across days, months and years.
SdsTimeStamp ComputeSdsExpiry(std::uint32_t validityCode, SdsTimeStamp stamp);

// What a store operation did. Each operation below names the ones it gives.
enum class [[nodiscard]] SdsStoreResult {
    Ok,
    // The record holds no item, or no record holds one the operation wants.
    Free,
    // No record is free.
    Full,
    // The open emptied damaged records (all of them, in this one pass) and
    // left the file closed.
    Repaired,
    // The record's in-use mark is neither 0 nor 1.
    DamagedMark,
    // The item is not an SDS-TL message and takes no report.
    NotSdsTl,
    // No record has this number.
    BadNumber,
    // The file cannot be opened, locked, read or written: nothing of the
    // operation is durable.
    IoFailed,
};

// The result's name, for messages and test failures.
const char* SdsStoreResultName(SdsStoreResult result);

// A result and the record it concerns (-1 when none).
struct [[nodiscard]] SdsRecordResult {
    SdsStoreResult result;
    int record;

    friend bool operator==(const SdsRecordResult&, const SdsRecordResult&) = default;
};

// What the inbox and the outbox share, on the layout of their records: the
// records in memory, their journaled file, the empty record and the choice
// of the free record an item goes into.
template <class TRecord> class CSdsStore : private IJournaledRecords {
public:
    CSdsStore(const CSdsStore&) = delete;
    CSdsStore& operator=(const CSdsStore&) = delete;

    CCriticalSection& Lock() { return m_lock; }
    bool IsOpen() const { return m_file.IsOpen(); }
    // Ok, IoFailed when closing fails. Without an open file it does nothing.
    SdsStoreResult Close();
    // Ok, Repaired, IoFailed.
    SdsStoreResult Open();
    // Writes record n as given (memory and file): Ok, BadNumber, IoFailed.
    SdsStoreResult WriteRecord(int n, const TRecord& record);

    const TRecord& Record(int n) const { return m_records[static_cast<std::size_t>(n)]; }
    void SetWriteHook(SdsWriteHook hook, void* context) { m_file.SetWriteHook(hook, context); }
    const std::string& Path() const { return m_file.Path(); }

protected:
    explicit CSdsStore(std::string path);
    ~CSdsStore() = default;

    TRecord& At(int n) { return m_records[static_cast<std::size_t>(n)]; }
    // The free record with the oldest stamp, or -1 when none is free.
    int OldestFree() const;
    // Record n becomes the empty record of its number with this stamp (a
    // copy: it may be the record's own).
    void Empty(int n, SdsTimeStamp stamp);
    // Computes the checksum of record n and writes it: Ok or IoFailed.
    SdsStoreResult Seal(int n);
    static SdsTimeStamp Now();

private:
    std::uint8_t* Image(int n) override;
    void MakeEmpty(int n) override;
    void MakeAllEmpty() override;
    bool IsSound(int n) override;

    CCriticalSection m_lock;
    std::array<TRecord, kSdsStoreRecords> m_records {};
    CJournaledRecordFile m_file;
};

class CSdsInbox final : public CSdsStore<SdsInboxRecord> {
public:
    explicit CSdsInbox(std::string path = kSdsInboxFile);

    // Stores the item from its source address on in the free record with the
    // oldest stamp: Ok and the record, Full, IoFailed (nothing stored, nor
    // found after a restart).
    SdsRecordResult AddItem(
        const SdsItem& item, std::uint8_t messageReference, bool consumedReportPending, bool addressedToOwn);
    // Copies the item out and marks it fetched (and consumed): Ok, Free (also
    // for a number beyond the store), IoFailed when the mark could not be
    // written (the item is copied).
    SdsStoreResult ReadItem(int n, bool consume, SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn);
    // ReadItem of the oldest item not yet fetched: its result and record, or
    // Free when there is none.
    SdsRecordResult ReadNewItem(SdsItem* item, std::uint8_t* messageReference, bool* addressedToOwn);
    // Ok, NotSdsTl, BadNumber, IoFailed.
    SdsStoreResult StoreReport(int n, std::uint8_t reportType);
    // Ok (also for a free record), DamagedMark, BadNumber, IoFailed.
    SdsStoreResult DeleteItem(int n);
    // Every record: the first result other than Ok, or Ok.
    SdsStoreResult DeleteAll();
};

class CSdsOutbox final : public CSdsStore<SdsOutboxRecord> {
public:
    explicit CSdsOutbox(std::string path = kSdsOutboxFile);

    // Ok and the record, Full, IoFailed (nothing stored).
    SdsRecordResult AddItem(
        const SdsItem& item, bool deliveryReportPending, bool consumedReportPending, std::uint8_t validityCode);
    // Ok, or Free (also for a number beyond the store).
    SdsStoreResult ReadItem(int n, SdsItem* item);
    // Ok (also when there is nothing to mark), IoFailed.
    SdsStoreResult MarkDelivered(int n);
    SdsStoreResult MarkConsumed(int n);
    // 0 delivered, 2 consumed, any other code stored as it is: Ok (also for
    // a free record), NotSdsTl, IoFailed.
    SdsStoreResult ApplyReport(int n, std::uint8_t code);
    // Ok (also for a free record), BadNumber, IoFailed.
    SdsStoreResult DeleteItem(int n);
    SdsStoreResult DeleteAll();

private:
    SdsStoreResult SetReport(int n, std::uint32_t status, bool clearDelivery, bool clearConsumed);
};
