#include "platform/JournaledFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/ByteCursor.h"
#include "platform/System.h"

namespace {

// Journal: a ring of slots, each a magic word, a sequence number, the record
// number and size, the hash of the image the file held before the write, the
// record image, and a 64-bit FNV-1a hash of the slot before it, so a torn
// slot is recognised and ignored (the file itself was not touched yet then).
// A record write flushes its slot only; the file is flushed once per pass
// round the ring, before a slot is reused, so every slot holds one of the
// last writes and the ones before them are on disk. The one exception, a
// record whose file write failed, is journaled anew before any other record
// by each later write, so its newest slot is always the last one written,
// never the next to be reused. After the ring, the seal: a clean close
// writes there the sequence below which every write is in the file.
constexpr std::uint32_t kJournalMagic = 0x334C4E4A; // "JNL3"
constexpr std::uint32_t kSealMagic = 0x4C45534A;    // "JSEL"
constexpr std::size_t kJournalHeader = 24;
constexpr std::size_t kJournalHash = 8;
constexpr std::size_t kSealSize = 16;

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

void PutU64(CByteCursor& out, std::uint64_t value)
{
    out.PutU32(static_cast<std::uint32_t>(value));
    out.PutU32(static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t GetU64(CByteReader& in)
{
    const std::uint32_t low = in.GetU32();
    return low | (std::uint64_t { in.GetU32() } << 32);
}

bool IsOpened(CPlatformFile::OpenResult opened)
{
    return opened == CPlatformFile::OpenResult::Opened || opened == CPlatformFile::OpenResult::Created;
}

} // namespace

CJournaledRecordFile::CJournaledRecordFile(
    std::string path, std::size_t recordSize, int recordCount, IJournaledRecords& records)
    : m_path(std::move(path))
    , m_recordSize(recordSize)
    , m_recordCount(recordCount)
    , m_records(records)
    , m_dirty(static_cast<std::size_t>(recordCount))
    , m_filed(static_cast<std::size_t>(recordCount))
    , m_slot(kJournalHeader + recordSize + kJournalHash)
    , m_order(static_cast<std::size_t>(recordCount))
{
}

std::size_t CJournaledRecordFile::SlotSize() const
{
    return kJournalHeader + m_recordSize + kJournalHash;
}

void CJournaledRecordFile::CloseFiles()
{
    m_journal.Close();
    m_file.Close();
}

bool CJournaledRecordFile::Close()
{
    m_active = false;
    if (!m_file.IsOpen())
        return true;
    // Not needed for safety (the journal holds the unflushed writes), but a
    // closed file is complete on disk.
    const bool flushed = m_unflushed == 0 || m_file.Sync();
    m_unflushed = 0;
    // Sealed only when the file holds every record's newest image. Best
    // effort: an open without the seal checks the journal more leniently.
    const bool filed = m_journalOnly < 0 && std::find(m_dirty.begin(), m_dirty.end(), true) == m_dirty.end();
    if (flushed && filed && m_journal.IsOpen())
        static_cast<void>(WriteSeal(m_sequence));
    m_journal.Close();
    return m_file.Close() && flushed;
}

CJournaledRecordFile::OpenResult CJournaledRecordFile::Open()
{
    // A failed flush of the file open before changes nothing here: the
    // replay below puts whatever only the journal held into the file.
    static_cast<void>(Close());
    m_dirty.assign(m_dirty.size(), false);
    m_journalOnly = -1;
    m_setAside = false;
    m_filePath = m_path;
    if (m_filePath.empty() || m_filePath.front() != '/') {
        char cwd[kPlatformMaxPath];
        if (!PlatformGetCurrentDirectory(cwd, sizeof(cwd)))
            return OpenResult::Failed;
        m_filePath = std::string(cwd) + "/" + m_path;
    }
    m_journalPath = m_filePath + "-journal";
    if (!IsOpened(m_file.OpenLocked(m_filePath.c_str())))
        return OpenResult::Failed;
    if (m_journal.OpenLocked(m_journalPath.c_str()) == CPlatformFile::OpenResult::Failed) {
        CloseFiles();
        return OpenResult::Failed;
    }
    // An empty file is one whose creation was cut short before formatting.
    const std::int64_t size = m_file.Size();
    if (size < 0) {
        CloseFiles();
        return OpenResult::Failed;
    }
    if (size == 0) {
        // A journal left beside a file made anew belongs to an older file.
        if (!ClearJournal() || !FormatFile()) {
            CloseFiles();
            return OpenResult::Failed;
        }
        m_active = true;
        return OpenResult::Opened;
    }
    if (!ReplayJournal()) {
        CloseFiles();
        return OpenResult::Failed;
    }
    bool repaired = false;
    for (int n = 0; n < m_recordCount; ++n) {
        const LoadResult loaded = LoadRecord(n);
        if (loaded == LoadResult::Failed)
            return OpenResult::Failed;
        repaired |= loaded == LoadResult::Repaired;
    }
    if (repaired) {
        CloseFiles();
        return OpenResult::Repaired;
    }
    m_active = true;
    return OpenResult::Opened;
}

bool CJournaledRecordFile::ReplayJournal()
{
    std::array<SlotEntry, kJournalSlots> valid {};
    std::size_t count = 0;
    std::uint8_t* slot = m_slot.data();
    const std::size_t slotSize = SlotSize();
    for (std::size_t k = 0; k < kJournalSlots; ++k) {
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
        const std::uint64_t prior = GetU64(in);
        in.Skip(m_recordSize);
        const std::uint64_t hash = GetU64(in);
        if (magic != kJournalMagic || record >= static_cast<std::uint32_t>(m_recordCount) || recordSize != m_recordSize
            || hash != Fnv1a(slot, kJournalHeader + m_recordSize))
            continue;
        valid[count++]
            = SlotEntry { sequence, k, static_cast<int>(record), prior, Fnv1a(slot + kJournalHeader, m_recordSize) };
    }
    std::sort(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(count),
        [](const SlotEntry& a, const SlotEntry& b) { return a.sequence < b.sequence; });
    std::uint32_t seal = 0;
    const bool sealed = ReadSeal(seal);
    if (count != 0 && !JournalFitsFile(valid.data(), count, sealed, seal))
        return SetJournalAside();
    // Oldest first, so a record written twice ends as its last write.
    for (std::size_t e = 0; e < count; ++e) {
        if (m_journal.ReadAt(valid[e].slot * slotSize, slot, slotSize) != static_cast<std::int64_t>(slotSize))
            return false;
        const int n = valid[e].record;
        std::memcpy(m_records.Image(n), slot + kJournalHeader, m_recordSize);
        if (m_records.IsSound(n)
            && !m_file.WriteAt(static_cast<std::uint64_t>(n) * m_recordSize, m_records.Image(n), m_recordSize))
            return false;
    }
    // Slot k holds the writes whose sequence is k modulo the ring's size.
    m_sequence = count == 0 ? 0 : valid[count - 1].sequence + 1;
    if (sealed)
        m_sequence = std::max(m_sequence, seal);
    m_unflushed = 0;
    return count == 0 || m_file.Sync();
}

// Each sound record of the file that the journal wrote must hold an image
// the journal knows it could hold: under a seal, the newest one written
// before the seal; after it (or without one), the one before the first later
// slot or any later slot's. A damaged record fits any journal, which is what
// mends it.
bool CJournaledRecordFile::JournalFitsFile(const SlotEntry* entries, std::size_t count, bool sealed, std::uint32_t seal)
{
    for (std::size_t e = 0; e < count; ++e) {
        const int n = entries[e].record;
        bool seen = false;
        for (std::size_t f = 0; f < e && !seen; ++f)
            seen = entries[f].record == n;
        if (seen)
            continue;
        std::uint8_t* image = m_records.Image(n);
        const std::int64_t got = m_file.ReadAt(static_cast<std::uint64_t>(n) * m_recordSize, image, m_recordSize);
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) != m_recordSize || !m_records.IsSound(n))
            continue;
        const std::uint64_t held = Fnv1a(image, m_recordSize);
        bool fits = false;
        bool haveBase = false;
        std::uint64_t base = 0;
        for (std::size_t f = e; f < count; ++f) {
            if (entries[f].record != n)
                continue;
            if (sealed && entries[f].sequence < seal) {
                base = entries[f].imageHash;
                haveBase = true;
                continue;
            }
            if (!haveBase) {
                base = entries[f].priorHash;
                haveBase = true;
            }
            fits |= held == entries[f].imageHash;
        }
        if (!(fits || (haveBase && held == base)))
            return false;
    }
    return true;
}

// The journal is kept for inspection beside its file and replaced by an
// empty one; the file opens as it is.
bool CJournaledRecordFile::SetJournalAside()
{
    m_setAside = true;
    m_journal.Close();
    const std::string aside = m_journalPath + "-set-aside";
    // Should the rename fail, the journal is emptied where it stands.
    static_cast<void>(std::rename(m_journalPath.c_str(), aside.c_str()));
    if (m_journal.OpenLocked(m_journalPath.c_str()) == CPlatformFile::OpenResult::Failed)
        return false;
    return ClearJournal();
}

bool CJournaledRecordFile::ReadSeal(std::uint32_t& seal)
{
    std::uint8_t block[kSealSize] = {};
    if (m_journal.ReadAt(kJournalSlots * SlotSize(), block, sizeof(block)) != static_cast<std::int64_t>(sizeof(block)))
        return false;
    CByteReader in(block, sizeof(block));
    const std::uint32_t magic = in.GetU32();
    const std::uint32_t sequence = in.GetU32();
    if (magic != kSealMagic || GetU64(in) != Fnv1a(block, 8))
        return false;
    seal = sequence;
    return true;
}

bool CJournaledRecordFile::WriteSeal(std::uint32_t seal)
{
    std::uint8_t block[kSealSize] = {};
    CByteCursor out(block, sizeof(block));
    out.PutU32(kSealMagic);
    out.PutU32(seal);
    PutU64(out, Fnv1a(block, 8));
    return m_journal.WriteAt(kJournalSlots * SlotSize(), block, sizeof(block)) && m_journal.Sync();
}

bool CJournaledRecordFile::ClearJournal()
{
    std::fill(m_slot.begin(), m_slot.end(), std::uint8_t { 0 });
    for (std::size_t k = 0; k < kJournalSlots; ++k)
        if (!m_journal.WriteAt(k * SlotSize(), m_slot.data(), SlotSize()))
            return false;
    if (!m_journal.WriteAt(kJournalSlots * SlotSize(), m_slot.data(), kSealSize))
        return false;
    m_sequence = 0;
    m_unflushed = 0;
    return m_journal.Sync();
}

bool CJournaledRecordFile::FormatFile()
{
    m_records.MakeAllEmpty();
    // The records lie back to back in memory as in the file: one write.
    if (!m_file.WriteAt(0, m_records.Image(0), m_recordSize * static_cast<std::size_t>(m_recordCount))
        || !m_file.Sync()) {
        CloseFiles();
        return false;
    }
    for (int n = 0; n < m_recordCount; ++n)
        m_filed[static_cast<std::size_t>(n)] = Fnv1a(m_records.Image(n), m_recordSize);
    return true;
}

CJournaledRecordFile::LoadResult CJournaledRecordFile::LoadRecord(int n)
{
    const std::int64_t got
        = m_file.ReadAt(static_cast<std::uint64_t>(n) * m_recordSize, m_records.Image(n), m_recordSize);
    if (got < 0) {
        CloseFiles();
        return LoadResult::Failed;
    }
    m_filed[static_cast<std::size_t>(n)] = Fnv1a(m_records.Image(n), m_recordSize);
    // Records missing from a file cut short count as damaged.
    if (static_cast<std::size_t>(got) == m_recordSize && m_records.IsSound(n))
        return LoadResult::Sound;
    m_records.MakeEmpty(n);
    if (WriteThrough(n) != WriteResult::Filed) {
        CloseFiles();
        return LoadResult::Failed;
    }
    return LoadResult::Repaired;
}

bool CJournaledRecordFile::WriteInParts(
    CPlatformFile& file, std::uint64_t offset, const std::uint8_t* data, std::size_t size, JournalWriteStep first)
{
    if (m_hook == nullptr)
        return file.WriteAt(offset, data, size);
    const std::size_t half = size / 2;
    return Step(first) && file.WriteAt(offset, data, half)
        && Step(static_cast<JournalWriteStep>(static_cast<int>(first) + 1))
        && file.WriteAt(offset + half, data + half, size - half);
}

CJournaledRecordFile::WriteResult CJournaledRecordFile::WriteThrough(int n)
{
    const std::size_t k = m_sequence % kJournalSlots;
    // The slot about to be reused described a write of the last pass: those
    // writes reach the file's disk blocks before any of their slots goes.
    if (k == 0 && m_unflushed != 0) {
        if (!Step(JournalWriteStep::FileSync) || !m_file.Sync())
            return WriteResult::Failed;
        m_unflushed = 0;
    }
    std::uint8_t* slot = m_slot.data();
    const std::size_t body = kJournalHeader + m_recordSize;
    CByteCursor out(slot, SlotSize());
    out.PutU32(kJournalMagic);
    out.PutU32(m_sequence);
    out.PutU32(static_cast<std::uint32_t>(n));
    out.PutU32(static_cast<std::uint32_t>(m_recordSize));
    PutU64(out, m_filed[static_cast<std::size_t>(n)]);
    out.PutBytes(m_records.Image(n), m_recordSize);
    PutU64(out, Fnv1a(slot, body));
    if (!WriteInParts(m_journal, k * SlotSize(), slot, SlotSize(), JournalWriteStep::JournalFirstHalf)
        || !Step(JournalWriteStep::JournalSync) || !m_journal.Sync()) {
        InvalidateSlot(k);
        return WriteResult::Failed;
    }
    // Committed: an open replays the slot, whatever becomes of the file write.
    ++m_sequence;
    ++m_unflushed;
    if (!WriteInParts(m_file, static_cast<std::uint64_t>(n) * m_recordSize, m_records.Image(n), m_recordSize,
            JournalWriteStep::RecordFirstHalf))
        return WriteResult::Journaled;
    m_filed[static_cast<std::size_t>(n)] = Fnv1a(m_records.Image(n), m_recordSize);
    return WriteResult::Filed;
}

// A slot whose write or sync failed may be on disk all the same, and the
// write reports failure: no open may replay it. Its old contents are a write
// of the last pass, in the flushed file (the journal-only record's newest
// slot is the one before), and the next write takes its sequence number.
// Best effort: the journal is failing already.
void CJournaledRecordFile::InvalidateSlot(std::size_t k)
{
    const std::uint8_t none[kJournalHeader] = {};
    if (m_journal.WriteAt(k * SlotSize(), none, sizeof(none)))
        m_journal.Sync();
}

bool CJournaledRecordFile::Reopen()
{
    if (!IsOpened(m_file.OpenLocked(m_filePath.c_str())))
        return false;
    if (m_journal.OpenLocked(m_journalPath.c_str()) == CPlatformFile::OpenResult::Failed) {
        CloseFiles();
        return false;
    }
    // The journal is not replayed here: memory holds the truth. A file that
    // went missing or shrank is rewritten from memory as a whole.
    if (m_file.Size() < static_cast<std::int64_t>(m_recordSize * static_cast<std::size_t>(m_recordCount)))
        m_dirty.assign(m_dirty.size(), true);
    return true;
}

bool CJournaledRecordFile::Persist(int n)
{
    m_dirty[static_cast<std::size_t>(n)] = true;
    if (!m_active || (!m_file.IsOpen() && !Reopen()))
        return false;
    // The journal-only record first, even when it is n, so that it is
    // journaled anew before its slot can come round again; the other records
    // left behind next; n last, so a failure before it means it was not tried.
    std::size_t count = 0;
    const int journalOnly = m_journalOnly;
    if (journalOnly >= 0)
        m_order[count++] = journalOnly;
    for (int d = 0; d < m_recordCount; ++d)
        if (m_dirty[static_cast<std::size_t>(d)] && d != journalOnly && d != n)
            m_order[count++] = d;
    if (n != journalOnly)
        m_order[count++] = n;
    bool durable = false;
    for (std::size_t i = 0; i < count; ++i) {
        const int d = m_order[i];
        const WriteResult written = WriteThrough(d);
        if (d == n && written != WriteResult::Failed)
            durable = true;
        if (written == WriteResult::Filed) {
            m_dirty[static_cast<std::size_t>(d)] = false;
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
    return durable;
}
