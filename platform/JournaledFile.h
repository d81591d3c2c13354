// A file of fixed-size records mirrored from memory record by record, so
// that a crash at any point leaves each record old or new, never torn.
//
// A record write goes first into a journal beside the file ("<file>-journal",
// a ring of record slots) and reaches the disk there before the write reports
// success, then into the file; an open replays the sound slots, and the file
// itself keeps its plain format of records back to back. The synced slot is
// the commit point: a write whose file part fails still reports success (the
// next write or open puts the record into the file), and one reported failed
// leaves no slot that an open would replay.
//
// A journal is replayed only into its own file. The file has no room for a
// mark of its own, so the tie is the records themselves: each slot names the
// image the file held before it, and a clean close seals the journal with
// the file then holding the newest image of every record. A file whose sound
// records fit neither (an older copy put back, another store's file) gets
// the journal set aside as "<file>-journal-set-aside" and opens as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

// Slots of the journal ring: the file is flushed once per this many writes.
constexpr std::size_t kJournalSlots = 32;

// Steps of one record write, for tests that make a step fail or stop the
// process in the middle of it. With a hook set, each write goes out in two
// halves so that a stop between them leaves a torn record behind.
enum class JournalWriteStep {
    FileSync, // once per pass round the journal, before its first slot is reused
    JournalFirstHalf,
    JournalSecondHalf,
    JournalSync,
    RecordFirstHalf,
    RecordSecondHalf,
};
// Returns false to make the step fail as an I/O error would.
using JournalWriteHook = bool (*)(void* context, JournalWriteStep step);

// The memory side of the records, owned by the file's user. Their images lie
// back to back in memory as in the file, so Image(0) reaches all of them.
class IJournaledRecords {
public:
    virtual std::uint8_t* Image(int n) = 0;
    // Record n in memory becomes the empty record of its number.
    virtual void MakeEmpty(int n) = 0;
    // Every record becomes empty, as a newly made file holds them.
    virtual void MakeAllEmpty() = 0;
    // The checks a record read from the file must pass.
    virtual bool IsSound(int n) = 0;

protected:
    ~IJournaledRecords() = default;
};

class CJournaledRecordFile {
public:
    enum class [[nodiscard]] OpenResult {
        Opened,
        // Damaged or missing records were emptied, all of them in this one
        // pass; the file is closed again.
        Repaired,
        // The file cannot be opened, locked, read or written.
        Failed,
    };

    CJournaledRecordFile(std::string path, std::size_t recordSize, int recordCount, IJournaledRecords& records);
    CJournaledRecordFile(const CJournaledRecordFile&) = delete;
    CJournaledRecordFile& operator=(const CJournaledRecordFile&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    // An empty or new file is made anew with every record empty; otherwise
    // the journal is replayed and every record loaded into memory.
    OpenResult Open();
    // False when the flush or the close fails. Without an open file it does
    // nothing.
    [[nodiscard]] bool Close();
    // Writes the memory image of record n, after any record that an earlier
    // failed write left behind; reopens a file closed by a failure first.
    // True when record n is durable, if need be in the journal alone; false
    // when no part of it is (its journal write failed, or a record before it
    // failed and it was not tried). Any failure closes the files again.
    [[nodiscard]] bool Persist(int n);

    // Whether the last Open found a journal that did not belong to the file
    // and set it aside.
    bool JournalSetAside() const { return m_setAside; }

    void SetWriteHook(JournalWriteHook hook, void* context)
    {
        m_hook = hook;
        m_hookContext = context;
    }
    const std::string& Path() const { return m_path; }

private:
    // How far one record write got: nowhere durable, into the journal only
    // (the file write failed), or into both.
    enum class WriteResult { Failed, Journaled, Filed };
    // What loading one record found.
    enum class LoadResult { Sound, Repaired, Failed };

    bool Step(JournalWriteStep step) const { return m_hook == nullptr || m_hook(m_hookContext, step); }
    bool WriteInParts(
        CPlatformFile& file, std::uint64_t offset, const std::uint8_t* data, std::size_t size, JournalWriteStep first);
    WriteResult WriteThrough(int n);
    LoadResult LoadRecord(int n);
    bool FormatFile();
    void InvalidateSlot(std::size_t k);
    struct SlotEntry {
        std::uint32_t sequence;
        std::size_t slot;
        int record;
        std::uint64_t priorHash;
        std::uint64_t imageHash;
    };
    bool ReplayJournal();
    bool JournalFitsFile(const SlotEntry* entries, std::size_t count, bool sealed, std::uint32_t seal);
    bool SetJournalAside();
    bool ReadSeal(std::uint32_t& seal);
    bool WriteSeal(std::uint32_t seal);
    bool ClearJournal();
    std::size_t SlotSize() const;
    void CloseFiles();
    bool Reopen();

    std::string m_path;
    // The file and journal paths as resolved by Open against the current
    // directory then, so that a reopen after a write failure finds the same
    // files when the process has changed its directory since.
    std::string m_filePath;
    std::string m_journalPath;
    std::size_t m_recordSize;
    int m_recordCount;
    IJournaledRecords& m_records;
    CPlatformFile m_file;
    CPlatformFile m_journal;
    // Between a successful Open and Close: a write may reopen the file.
    bool m_active = false;
    // Records whose memory image may differ from the file after a failure.
    std::vector<bool> m_dirty;
    // The dirty record whose newest image only the journal holds, or -1.
    // Persist writes it first, so there is never more than one and its
    // newest slot is always the last one written.
    int m_journalOnly = -1;
    // The hash of the image of each record that the file holds as far as
    // this object knows: what the next slot of the record names as its prior.
    std::vector<std::uint64_t> m_filed;
    bool m_setAside = false;
    // Sequence number of the next journal slot write, and the file writes
    // since the file was last flushed.
    std::uint32_t m_sequence = 0;
    std::uint32_t m_unflushed = 0;
    // Room for one slot and for the order of one Persist's writes, allocated
    // once.
    std::vector<std::uint8_t> m_slot;
    std::vector<int> m_order;
    JournalWriteHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};
