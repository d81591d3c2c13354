/*
 * Takes register data from the gateway link, applies download records at once and queues update
 * records, then lets two readers (the application and the subscriber window) walk the tables and
 * the update ring through their cursors. ApplyLocked is the one place where a record reaches a
 * table and, when asked, the ring; ApplyMessage and ProcessQueuedMessages hold the register write
 * lock around it. The downloaded flag gates every reader step, queued processing and command
 * queueing: Reset clears it before the tables are cleared, and SetDownloadComplete sets it only
 * after both cursors are marked for reload. Command lines for the gateway pass through a
 * mutex-guarded queue that also keeps a masked copy of the last line.
 */
#include "register/RegisterDownload.h"

#include <algorithm>
#include <cstring>

#include "core/ApiState.h"
#include "platform/ByteCursor.h"
#include "textlib/DateTime.h"

using namespace GatewayMessage;

namespace {

constexpr std::uint16_t kDataHeadSize = 5;

} // namespace

// ---- Queues and ring --------------------------------------------------------

bool CRegisterMessageQueue::Put(const RegisterMessage& message)
{
    const std::uint32_t write = m_write.load(std::memory_order_relaxed);
    // One slot always stays empty so that a full queue differs from an empty one: at most 511
    // messages wait. Unsigned wrap is harmless because 512 divides 2^32, so write 3 and read 10
    // give 505 waiting.
    if ((write - m_read.load(std::memory_order_acquire)) % kSlots == kSlots - 1)
        return false;
    m_slots[write % kSlots] = message;
    // The release store makes the slot copy visible before the acquire load in Take can see the
    // new index.
    m_write.store((write + 1) % kSlots, std::memory_order_release);
    return true;
}

bool CRegisterMessageQueue::Take(RegisterMessage& message)
{
    const std::uint32_t read = m_read.load(std::memory_order_relaxed);
    if (read == m_write.load(std::memory_order_acquire))
        return false;
    message = m_slots[read];
    // The read index moves only after the slot is copied out, so Put cannot overwrite a message
    // that is still being read.
    m_read.store((read + 1) % kSlots, std::memory_order_release);
    return true;
}

void CRegisterUpdateRing::Append(const RegisterUpdate& update)
{
    // Once more than kEntries updates are written, the oldest entry is overwritten; NextUpdate
    // detects readers that fell that far behind by comparing counts.
    m_entries[m_written % kEntries] = update;
    ++m_written;
}

bool COmCommandQueue::Put(const CBoundedString<128>& line)
{
    // The time is read before the lock is taken and is stored as the line's time.
    const PackedDateTime now = PackedLocalTimeNow();
    std::lock_guard<std::mutex> lock(m_lock);
    // As in the message queue, at most 255 lines wait, and 256 dividing 2^32 keeps the wrapped
    // difference correct.
    if ((m_write - m_read) % kSlots == kSlots - 1)
        return false;
    m_slots[m_write] = line;
    m_write = (m_write + 1) % kSlots;
    // The slot keeps the line as given for the gateway; only the copy that pages show goes through
    // the mask.
    m_lastLine = m_mask(line);
    m_lastLineTime = now;
    return true;
}

bool COmCommandQueue::Get(CBoundedString<128>& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_read == m_write)
        return false;
    line = m_slots[m_read];
    // The line may carry a PIN or key material: no copy stays behind.
    m_slots[m_read] = CBoundedString<128>();
    m_read = (m_read + 1) % kSlots;
    return true;
}

std::uint32_t COmCommandQueue::Waiting() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // For example, write 2 and read 250 give (2 - 250) mod 256 = 8 lines waiting.
    return (m_write - m_read) % kSlots;
}

std::uint32_t COmCommandQueue::WriteIndex() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_write;
}

std::uint32_t COmCommandQueue::ReadIndex() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_read;
}

CBoundedString<128> COmCommandQueue::LastLine() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastLine;
}

std::uint32_t COmCommandQueue::LastLineTime() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastLineTime;
}

void COmCommandQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Drops every waiting line by moving read up to write; the last-line record and its time stay
    // as they were.
    m_read = m_write;
}

// ---- Download ---------------------------------------------------------------

void CRegisterDownload::Reset()
{
    // Not downloaded first, so that no reader or apply step starts on the
    // tables once they are being cleared.
    m_register.State().SetRegisterDownloaded(false);
    CRegisterWriteLock lock(m_register);
    m_register.ClearAll();
    // DropAll moves the read index, which may move only under the register lock, so it runs inside
    // the lock taken above.
    m_messages.DropAll();
}

void CRegisterDownload::ApplyLocked(bool notify, const RegisterMessage& message)
{
    // A message shorter than its head has no type, action or key to announce.
    const RegisterMessageHead head = ReadRegisterMessageHead(message);
    if (!head.valid)
        return;
    RegisterUpdate update;
    update.recordType = head.type;
    update.action = head.action;
    update.key = head.key;

    // Ssi and Registration records both go to the subscriber table; any other type returns here
    // and is not announced.
    switch (static_cast<RegisterRecordType>(update.recordType)) {
    case RegisterRecordType::Organization:
        m_register.organizations.ApplyUpdate(message);
        break;
    case RegisterRecordType::Profile:
        m_register.profiles.ApplyUpdate(message);
        break;
    case RegisterRecordType::Ssi:
    case RegisterRecordType::Registration:
        m_register.subscribers.ApplyUpdate(message);
        break;
    default:
        return;
    }
    // Announced also when the table refused the record.
    if (notify)
        m_ring.Append(update);
}

void CRegisterDownload::ApplyMessage(bool notify, const RegisterMessage& message)
{
    CRegisterWriteLock lock(m_register);
    ApplyLocked(notify, message);
}

void CRegisterDownload::SetDownloadComplete()
{
    {
        CRegisterWriteLock lock(m_register);
        // The cursors are marked under the write lock because NextUpdate reads and changes them
        // under the same lock.
        m_apiCursor.reloadPending = 1;
        m_guiCursor.reloadPending = 1;
    }
    // Downloaded only once both readers are asked to download again.
    m_register.State().SetRegisterDownloaded(true);
}

void CRegisterDownload::ProcessQueuedMessages()
{
    // One message per lock, so that readers get in between; a run that finds
    // nothing takes no lock at all.
    RegisterMessage message;
    // The condition is read without the lock: if a Reset gets in between, Take finds the queue
    // emptied and the loop breaks, and a cleared flag ends the loop at the next check.
    while (m_messages.Waiting() > 0 && m_register.State().IsRegisterDownloaded()) {
        CRegisterWriteLock lock(m_register);
        if (!m_messages.Take(message))
            break;
        ApplyLocked(true, message);
    }
}

// The cursors' steps check the downloaded flag before they take the lock: a
// reset that comes in between leaves them empty tables, never torn ones.
RegisterCursorResult CRegisterDownload::InitDownload(CRegisterCursor& cursor)
{
    if (!m_register.State().IsRegisterDownloaded())
        return RegisterCursorResult::NotDownloaded;
    CRegisterWriteLock lock(m_register);
    cursor.reloadPending = 0;
    cursor.organization = 0;
    cursor.profile = 0;
    cursor.ssiSlot = 0;
    // The reader starts its update reading at the present end of the ring, so updates applied
    // before this walk are not delivered again.
    cursor.ringRead = m_ring.Written();
    return RegisterCursorResult::Ok;
}

RegisterCursorResult CRegisterDownload::NextDownload(CRegisterCursor& cursor, std::uint32_t& type, std::uint32_t& key)
{
    if (!m_register.State().IsRegisterDownloaded())
        return RegisterCursorResult::NotDownloaded;
    CRegisterWriteLock lock(m_register);
    // The walk goes through organizations, then profiles, then subscriber slots, and resumes where
    // the last call stopped. If organizations 0 and 3 are in use, the first call returns key 0
    // with the cursor at 1, and the second skips 1 and 2 and returns 3 with the cursor at 4.
    for (; cursor.organization < kOrganizationCount; ++cursor.organization) {
        if (m_register.organizations.Slot(cursor.organization).inUse != 0) {
            type = SUBSCRIBER_RECORD_ORGANIZATION;
            key = cursor.organization++;
            return RegisterCursorResult::Ok;
        }
    }
    for (; cursor.profile < kProfileCount; ++cursor.profile) {
        if (m_register.profiles.Slot(cursor.profile).inUse != 0) {
            type = SUBSCRIBER_RECORD_PROFILE;
            key = cursor.profile++;
            return RegisterCursorResult::Ok;
        }
    }
    for (; cursor.ssiSlot < kSubscriberSlots; ++cursor.ssiSlot) {
        const SsiRecord& record = m_register.subscribers.Slot(cursor.ssiSlot);
        if (record.inUse != 0) {
            type = SUBSCRIBER_RECORD_SSI;
            // Subscriber records are reported by their ssi; organizations and profiles are
            // reported by their slot index.
            key = record.ssi;
            ++cursor.ssiSlot;
            return RegisterCursorResult::Ok;
        }
    }
    return RegisterCursorResult::End;
}

RegisterCursorResult CRegisterDownload::NextUpdate(
    CRegisterCursor& cursor, std::uint32_t& type, std::uint32_t& action, std::uint32_t& key)
{
    if (!m_register.State().IsRegisterDownloaded())
        return RegisterCursorResult::NotDownloaded;
    CRegisterWriteLock lock(m_register);
    // A reader overtaken by the ring has lost updates: it must download again.
    if (m_ring.Written() - cursor.ringRead > CRegisterUpdateRing::kEntries)
        cursor.reloadPending = 1;
    if (cursor.reloadPending != 0)
        return RegisterCursorResult::ReloadNeeded;
    if (cursor.ringRead == m_ring.Written())
        return RegisterCursorResult::End;
    const RegisterUpdate& update = m_ring.At(cursor.ringRead++);
    type = update.recordType;
    action = update.action;
    key = update.key;
    return RegisterCursorResult::Ok;
}

RegisterCommandResult CRegisterDownload::SendCommand(const CBoundedString<128>& line)
{
    if (!m_register.State().IsRegisterDownloaded())
        return RegisterCommandResult::NotDownloaded;
    // The length is checked only after the downloaded flag, in the order the result enum lists.
    if (line.Length() < 2)
        return RegisterCommandResult::TooShort;
    return m_commands.Put(line) ? RegisterCommandResult::Queued : RegisterCommandResult::QueueFull;
}

// ---- The link's side ---------------------------------------------------------

std::int32_t CRegisterDownload::OnGatewayMessage(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    if (type != ToWire(RegisterData::kType) || payload == nullptr || length == 0)
        return -1;
    const std::uint8_t kind = Decode<RegisterData>(GatewayPayload(payload, length))->kind;
    // The end of the download carries no record: its kind is all it needs.
    if (kind == static_cast<std::uint8_t>(RegisterDataKind::DownloadComplete)) {
        SetDownloadComplete();
        return kind;
    }
    const std::optional<RegisterDataHead> head = Decode<RegisterDataHead>(GatewayPayload(payload, length));
    if (!head)
        return kind;
    // A record cut short would be applied as another record: it is dropped,
    // though still answered, so that the download goes on.
    const std::uint16_t claimed = head->dataLength;
    // For example, a head that claims 12 data bytes when only 10 follow it is dropped but still
    // acknowledged.
    if (claimed > length - RegisterDataHead::kLength)
        return kind;
    // A claim that fits the payload but not the message's capacity is cut to the capacity rather
    // than dropped.
    const std::size_t dataLength = std::min<std::size_t>(claimed, RegisterMessage().Capacity());
    RegisterMessage message;
    message.Append(reinterpret_cast<const char*>(payload + RegisterDataHead::kLength), dataLength);

    switch (static_cast<RegisterDataKind>(kind)) {
    case RegisterDataKind::DownloadRecord:
        // Download records are applied without being announced; update records are announced when
        // ProcessQueuedMessages applies them.
        ApplyMessage(false, message);
        break;
    case RegisterDataKind::UpdateRecord:
        QueueUpdate(message);
        break;
    case RegisterDataKind::DownloadComplete: // counted above
        break;
    }
    return kind;
}

void CRegisterDownload::QueueUpdate(const RegisterMessage& message)
{
    // Messages shorter than a record head are dropped, and so is a message that finds the queue
    // full, because the result of QueueMessage is not used.
    if (message.Length() >= kRegisterMessageHeadSize)
        QueueMessage(message);
}

void CRegisterDownload::OnRegisterData(GatewayPayload p)
{
    const std::int32_t kind
        = OnGatewayMessage(ToWire(GatewayMessageType::RegisterData), p.data(), static_cast<std::uint16_t>(p.size()));
    // A negative kind means the message was not register data or was empty, so no acknowledgement
    // is sent.
    if (kind < 0)
        return;
    static_cast<void>(SendRegisterDataAck(m_sender, static_cast<std::uint8_t>(kind)));
}

std::array<GatewayRoute, 1> CLibraryRegister::Routes()
{
    // Each message reaches the download through Download(), which builds the register first if no
    // start-up has done so and throws bad_alloc when it cannot.
    return { RoutePayloadTo<&CLibraryRegister::OnRegisterData>(GatewayMessageType::RegisterData, *this) };
}
