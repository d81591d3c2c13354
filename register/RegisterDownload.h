// The receiving side of the register (download records, the download
// complete mark, queued updates), the ring that announces applied updates to
// the application and the subscriber window, and the queue of OM command
// lines for the gateway.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>

#include "link/GatewayMessages.h"
#include "link/GatewayPorts.h"
#include "register/RegisterTables.h"
#include "textlib/BoundedString.h"

struct RegisterUpdate {
    std::uint8_t recordType = 0;
    std::uint8_t action = 0;
    std::uint8_t reserved[2] = {};
    std::uint32_t key = 0;
};
static_assert(sizeof(RegisterUpdate) == 8);

// Update messages from the link task, applied by the low-priority task. One
// producer; the read index moves only under the register lock (the apply and
// the reset), so a reset on the link task cannot race the apply.
class CRegisterMessageQueue {
public:
    static constexpr std::uint32_t kSlots = 512;

    // False (message dropped) when kSlots - 1 wait.
    bool Put(const RegisterMessage& message);
    // Under the register lock only.
    bool Take(RegisterMessage& message);
    void DropAll() { m_read.store(m_write.load()); }
    std::uint32_t Waiting() const { return (m_write.load() - m_read.load()) % kSlots; }
    std::uint32_t WriteIndex() const { return m_write.load(); }
    std::uint32_t ReadIndex() const { return m_read.load(); }

private:
    std::array<RegisterMessage, kSlots> m_slots {};
    std::atomic<std::uint32_t> m_write { 0 };
    std::atomic<std::uint32_t> m_read { 0 };
};

// Applied updates, written and read under the register lock. Writes and reads
// are counted with 64-bit counters so that a reader that fell more than a
// ring behind is noticed instead of reading overwritten entries.
class CRegisterUpdateRing {
public:
    static constexpr std::uint32_t kEntries = 10000;

    void Append(const RegisterUpdate& update);
    std::uint64_t Written() const { return m_written; }
    const RegisterUpdate& At(std::uint64_t count) const { return m_entries[count % kEntries]; }

private:
    std::array<RegisterUpdate, kEntries> m_entries {};
    std::uint64_t m_written = 0;
};

// One reader of the register: its download positions, its place in the
// update ring and its reload-pending mark.
struct CRegisterCursor {
    std::uint8_t reloadPending = 1;
    std::uint32_t organization = 0;
    std::uint32_t profile = 0;
    std::uint32_t ssiSlot = 0;
    std::uint64_t ringRead = 0;
};

// A command line with its PIN codes and key material masked, as pages may
// show it.
using CommandLineMask = CBoundedString<128> (*)(const CBoundedString<128>& line);

// Command lines for the gateway from the terminal, the windows and the
// application, sent by the link task. Producers are on several threads: one
// lock guards the slots, the indexes and the last-line record.
class COmCommandQueue {
public:
    static constexpr std::uint32_t kSlots = 256;

    explicit COmCommandQueue(CommandLineMask mask)
        : m_mask(mask)
    {
    }

    bool Put(const CBoundedString<128>& line);
    bool Get(CBoundedString<128>& line);
    std::uint32_t Waiting() const;
    std::uint32_t WriteIndex() const;
    std::uint32_t ReadIndex() const;
    // Kept with its PIN codes and key material masked: pages show it.
    CBoundedString<128> LastLine() const;
    std::uint32_t LastLineTime() const;
    void Clear();

private:
    const CommandLineMask m_mask;
    mutable std::mutex m_lock;
    std::array<CBoundedString<128>, kSlots> m_slots {};
    std::uint32_t m_write = 0;
    std::uint32_t m_read = 0;
    CBoundedString<128> m_lastLine;
    std::uint32_t m_lastLineTime = 0;
};

// What a reader's step through the register or its updates gave.
enum class [[nodiscard]] RegisterCursorResult {
    Ok, NotDownloaded,
    End,          // every record or update read
    ReloadNeeded, // updates were lost: the reader must download again
};

// What queueing a command line for the gateway gave.
enum class [[nodiscard]] RegisterCommandResult {
    Queued,
    NotDownloaded, // checked first
    TooShort,      // fewer than two characters
    QueueFull,
};

class CRegisterDownload {
public:
    // The acknowledgements of register data messages go to sender; mask
    // gives the command queue's last line as pages show it.
    CRegisterDownload(CSubscriberRegister& reg, IGatewaySender& sender, CommandLineMask mask)
        : m_register(reg)
        , m_sender(sender)
        , m_commands(mask)
    {
    }

    // Clears the tables, drops the queued messages and marks the register
    // not downloaded, all under the register lock.
    void Reset();
    // Applies one record message under the register lock; notify announces
    // it in the update ring.
    void ApplyMessage(bool notify, const RegisterMessage& message);
    // Marks the register downloaded and asks both readers to download again.
    void SetDownloadComplete();
    bool QueueMessage(const RegisterMessage& message) { return m_messages.Put(message); }
    void ProcessQueuedMessages();

    // One received register data message (its payload after the frame
    // header). Download records are applied at once, the download-complete
    // mark is set, update records are queued for the low-priority task; a
    // record that claims more bytes than the payload holds is damaged and not
    // applied. Returns the kind byte that the acknowledgement carries (every
    // message is answered), or -1 when the payload is empty or the type is
    // not the register data message (nothing to acknowledge).
    std::int32_t OnGatewayMessage(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length);
    // The router's handler: the message, then its acknowledgement, which goes
    // out once the register lock is released.
    void OnRegisterData(GatewayPayload payload);

    // Queues a command line for the gateway.
    RegisterCommandResult SendCommand(const CBoundedString<128>& line);
    // The oldest queued command line; false when none waits. The link task
    // calls it at most once per pass and only after the handshake.
    bool TakeCommandLine(CBoundedString<128>& line) { return m_commands.Get(line); }

    // Ok or NotDownloaded.
    RegisterCursorResult InitApiDownload() { return InitDownload(m_apiCursor); }
    RegisterCursorResult InitGuiDownload() { return InitDownload(m_guiCursor); }
    // Ok, NotDownloaded, End.
    RegisterCursorResult GetApiNextDownload(std::uint32_t& type, std::uint32_t& key)
    {
        return NextDownload(m_apiCursor, type, key);
    }
    RegisterCursorResult GetGuiNextDownload(std::uint32_t& type, std::uint32_t& key)
    {
        return NextDownload(m_guiCursor, type, key);
    }
    // Ok, NotDownloaded, End, ReloadNeeded.
    RegisterCursorResult GetApiUpdate(std::uint32_t& type, std::uint32_t& action, std::uint32_t& key)
    {
        return NextUpdate(m_apiCursor, type, action, key);
    }
    RegisterCursorResult GetGuiUpdate(std::uint32_t& type, std::uint32_t& action, std::uint32_t& key)
    {
        return NextUpdate(m_guiCursor, type, action, key);
    }

    void RequestReload() { m_reloadRequest = true; }
    bool TakeReloadRequest() { return m_reloadRequest.exchange(false); }
    void RequestSubscriberWindow() { m_openWindowRequest = true; }
    bool TakeSubscriberWindowRequest() { return m_openWindowRequest.exchange(false); }

    // Positions in the update ring (modulo its size): the writer's, the
    // application's and the subscriber window's.
    struct RingPositions {
        std::uint32_t write = 0;
        std::uint32_t api = 0;
        std::uint32_t gui = 0;
    };
    RingPositions GetRingPositions()
    {
        CRegisterReadLock lock(m_register);
        return { static_cast<std::uint32_t>(m_ring.Written() % CRegisterUpdateRing::kEntries),
            static_cast<std::uint32_t>(m_apiCursor.ringRead % CRegisterUpdateRing::kEntries),
            static_cast<std::uint32_t>(m_guiCursor.ringRead % CRegisterUpdateRing::kEntries) };
    }

    COmCommandQueue& Commands() { return m_commands; }
    CRegisterMessageQueue& Messages() { return m_messages; }

private:
    RegisterCursorResult InitDownload(CRegisterCursor& cursor);
    RegisterCursorResult NextDownload(CRegisterCursor& cursor, std::uint32_t& type, std::uint32_t& key);
    RegisterCursorResult NextUpdate(
        CRegisterCursor& cursor, std::uint32_t& type, std::uint32_t& action, std::uint32_t& key);
    void ApplyLocked(bool notify, const RegisterMessage& message);
    void QueueUpdate(const RegisterMessage& message);

    CSubscriberRegister& m_register;
    IGatewaySender& m_sender;
    std::atomic<bool> m_reloadRequest { false };
    CRegisterMessageQueue m_messages;
    CRegisterUpdateRing m_ring;
    COmCommandQueue m_commands;
    CRegisterCursor m_apiCursor;
    std::atomic<bool> m_openWindowRequest { false };
    CRegisterCursor m_guiCursor;
};

// The register and its download, built at the first start-up (or first use):
// their tables and indexes take tens of megabytes, which loading the library
// does not allocate, and which a start-up must be able to do without.
class CLibraryRegister {
public:
    CLibraryRegister(CApiState& state, IGatewaySender& sender, CommandLineMask mask)
        : m_state(state)
        , m_sender(sender)
        , m_mask(mask)
    {
    }
    // Builds the register unless it stands already, without throwing: false
    // when its memory cannot be had, with nothing of it kept, so that a later
    // call may try again.
    bool Build()
    {
        if (IsBuilt())
            return true;
        std::lock_guard<std::mutex> lock(m_buildMutex);
        if (m_parts)
            return true;
        // Each table allocates without throwing and tells whether it got its
        // memory; what was had is freed again when any part is missing.
        std::unique_ptr<Parts> parts(new (std::nothrow) Parts(m_state, m_sender, m_mask));
        if (!parts || !parts->reg.IsAllocated())
            return false;
        m_parts = std::move(parts);
        m_builtFlag.store(true, std::memory_order_release);
        return true;
    }
    bool IsBuilt() const { return m_builtFlag.load(std::memory_order_acquire); }
    // The library reaches these only once start-up has built the register
    // (the exports before it check IsBuilt); elsewhere they build it first.
    CSubscriberRegister& Register() { return Built().reg; }
    CRegisterDownload& Download() { return Built().download; }

    // The steps of the tasks: the reset after a lost link or on a reload,
    // the updates applied by the low-priority task, the reload request of
    // the terminal and the window (true once per request, which it clears),
    // and the next command line for the gateway.
    void Reset() { Download().Reset(); }
    void ProcessQueuedMessages() { Download().ProcessQueuedMessages(); }
    bool TakeReloadRequest() { return Download().TakeReloadRequest(); }
    bool TakeCommandLine(CBoundedString<128>& line) { return Download().TakeCommandLine(line); }

    // The register's contribution to the router: the register data message,
    // each one acknowledged with the kind it carried. Bound to this object,
    // which is there from the load on, unlike the download it reaches.
    std::array<GatewayRoute, 1> Routes();

private:
    struct Parts {
        Parts(CApiState& state, IGatewaySender& sender, CommandLineMask mask)
            : reg(state)
            , download(reg, sender, mask)
        {
        }
        CSubscriberRegister reg;
        CRegisterDownload download;
    };
    Parts& Built()
    {
        if (!Build())
            throw std::bad_alloc();
        return *m_parts;
    }
    void OnRegisterData(GatewayPayload payload) { Download().OnRegisterData(payload); }

    CApiState& m_state;
    IGatewaySender& m_sender;
    const CommandLineMask m_mask;
    std::mutex m_buildMutex;
    std::atomic<bool> m_builtFlag { false };
    std::unique_ptr<Parts> m_parts;
};
