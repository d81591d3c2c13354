/*
 * Runs the operator terminal. A TCP server holds a fixed set of client records. A login guard
 * counts wrong PINs per address and across all addresses, and blocks addresses that fail too
 * often. The terminal polls the server, gathers CR-ended lines per slot, treats lines from a
 * client without an accepted PIN as PIN attempts, and hands other lines to their command group.
 * Each Poll pass runs in order: accept and welcome one client, send keep-alives, close clients
 * that never logged in, receive each slot, then free the guard places of every client closed
 * during the pass.
 */
#include "om/OmTerminal.h"

#include "om/OmSession.h"

#include "core/ApiConfig.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "register/RegisterDownload.h"
#include "textlib/Numbers.h"

namespace {

// The sizeof minus one in the sends drops the terminating NUL from these texts.
constexpr char kAllInUse[] = "Error: All BSC connections in use\r\n";
constexpr char kKeepAlive[] = "@\r\n";
constexpr char kPinPrompt[] = "Please enter PIN Code:\r\n";
constexpr char kPinWelcome[] = "Welcome to Korvalden API DLL!\r\n";
constexpr char kPinWrong[] = "Wrong PIN Code, please re-enter:\r\n";
// The line that ends a client session; its reply ends in CR only, and TerminateReply then adds the
// LF.
constexpr char kClosing[] = "A411-";
constexpr char kClosed[] = "Connection closed!!!\r";

} // namespace

// Reads count characters from start as a decimal number within low to high inclusive. For example,
// "0112" with start 2, count 2, low 0 and high 15 gives 12. On any failure, value is left
// untouched.
bool OmNumberField(const OmLine& line, std::uint16_t start, std::uint16_t count, std::uint32_t low, std::uint32_t high,
    std::uint32_t& value)
{
    std::uint32_t parsed = 0;
    if (!ParseUInt32(line.Mid(start, count), &parsed) || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// ---- Login guard ---------------------------------------------------------

bool COmLoginGuard::BlockRunning(const Entry& entry, std::uint32_t nowMs)
{
    // Ticks are unsigned 32-bit, so the subtraction still gives the elapsed time across a tick
    // wrap.
    return entry.blocked && nowMs - entry.blockedSinceMs < kOmAddressBlockMs;
}

// An entry may be reused only when it is free, or when it has no running block, no failure within
// the window, and no admitted connection still inside its login time.
bool COmLoginGuard::CanMakeRoom(const Entry& entry, std::uint32_t nowMs)
{
    if (!entry.used)
        return true;
    if (BlockRunning(entry, nowMs))
        return false;
    if (entry.count > 0 && nowMs - entry.lastFailureMs < kOmAddressWindowMs)
        return false;
    // A connection let in may still send a PIN until it goes or its login
    // times out.
    return entry.pending == 0 || nowMs - entry.admittedMs >= kOmLoginTimeoutMs;
}

// Linear search over used entries only; -1 when the address is absent.
template <typename Entries> int COmLoginGuard::IndexIn(const Entries& entries, std::uint32_t address)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].used && entries[i].address == address)
            return static_cast<int>(i);
    return -1;
}

// The table of addresses that have logged in is searched first, then the failure table.
const COmLoginGuard::Entry* COmLoginGuard::Find(std::uint32_t address) const
{
    if (const int known = IndexIn(m_known, address); known >= 0)
        return &m_known[static_cast<std::size_t>(known)];
    const int index = IndexIn(m_entries, address);
    return index >= 0 ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

COmLoginGuard::Entry* COmLoginGuard::Find(std::uint32_t address)
{
    // Returns the same entry as the const overload, in writable form.
    return const_cast<Entry*>(static_cast<const COmLoginGuard*>(this)->Find(address));
}

bool COmLoginGuard::IsKnown(std::uint32_t address) const
{
    return IndexIn(m_known, address) >= 0;
}

// Counts only the failure table, not addresses that have logged in.
std::size_t COmLoginGuard::TrackedAddresses() const
{
    std::size_t count = 0;
    for (const Entry& entry : m_entries)
        count += entry.used ? 1 : 0;
    return count;
}

bool COmLoginGuard::IsBlocked(std::uint32_t address, std::uint32_t nowMs) const
{
    const Entry* entry = Find(address);
    return entry != nullptr && BlockRunning(*entry, nowMs);
}

void COmLoginGuard::NoteFull(bool full)
{
    // Logs once when the table becomes full, and again only after it has had room in between.
    if (full && !m_fullLogged)
        LogLine("==>OM login: too many addresses with wrong PINs, new addresses refused");
    m_fullLogged = full;
}

// Returns nullptr only when every entry is used and none can make room; the caller treats that as
// a refusal.
COmLoginGuard::Entry* COmLoginGuard::FindOrMake(std::uint32_t address, std::uint32_t nowMs)
{
    if (Entry* found = Find(address))
        return found;
    // A free entry, else the one idle longest of those that can make room.
    // Failures within the window are never forgotten.
    Entry* victim = nullptr;
    for (auto& entry : m_entries) {
        if (!entry.used) {
            victim = &entry;
            break;
        }
        // Among the entries that can make room, the one with the oldest last failure is chosen.
        if (CanMakeRoom(entry, nowMs)
            && (victim == nullptr || nowMs - entry.lastFailureMs > nowMs - victim->lastFailureMs))
            victim = &entry;
    }
    NoteFull(victim == nullptr);
    if (victim == nullptr)
        return nullptr;
    *victim = Entry {};
    victim->used = true;
    victim->address = address;
    // Stamped as fresh, so this new entry does not itself look idle the longest to the next
    // search.
    victim->lastFailureMs = nowMs;
    return victim;
}

// Counts pending connections per address. Returns false for a blocked address or one the guard
// cannot track, and Accept then closes the connection.
bool COmLoginGuard::Admit(std::uint32_t address, std::uint32_t nowMs)
{
    if (IsBlocked(address, nowMs))
        return false;
    Entry* entry = FindOrMake(address, nowMs);
    if (entry == nullptr)
        return false;
    // Places of connections whose login has timed out are gone by now.
    if (nowMs - entry->admittedMs >= kOmLoginTimeoutMs)
        entry->pending = 0;
    // Each true result must be matched by one Release; the client's guard-place flag keeps that
    // pairing.
    ++entry->pending;
    entry->admittedMs = nowMs;
    return true;
}

// For an address that has logged in, Find returns its known entry, so the pending count drops
// there, and the entry stays.
void COmLoginGuard::Release(std::uint32_t address, std::uint32_t nowMs)
{
    Entry* entry = Find(address);
    if (entry == nullptr || entry->pending == 0)
        return;
    --entry->pending;
    // A connection that came and went without a wrong PIN leaves nothing.
    if (IndexIn(m_known, address) < 0 && entry->pending == 0 && CanMakeRoom(*entry, nowMs))
        *entry = Entry {};
}

bool COmLoginGuard::CeilingReached(std::uint32_t nowMs) const
{
    // m_all is a ring of the times of the last kOmAllWrongPinLimit compared wrong PINs. Once it is
    // full, m_allNext points at the oldest time, so the ceiling holds while that many failures
    // from all addresses fall within one window.
    return m_allCount == kOmAllWrongPinLimit && nowMs - m_all[m_allNext] < kOmAddressWindowMs;
}

bool COmLoginGuard::MayCompare(std::uint32_t address, std::uint32_t nowMs) const
{
    // An address that has logged in before may always try its PIN; any other address only while
    // the ceiling is not reached.
    return IsKnown(address) || !CeilingReached(nowMs);
}

// Returns true when the address must be closed, either because it cannot be tracked or because
// this failure blocks it. Uncompared failures (timeouts and attempts refused by the ceiling) do
// not enter the overall ring.
bool COmLoginGuard::RecordWrongPin(std::uint32_t address, std::uint32_t nowMs, bool compared)
{
    if (compared) {
        m_all[m_allNext] = nowMs;
        m_allNext = (m_allNext + 1) % kOmAllWrongPinLimit;
        if (m_allCount < kOmAllWrongPinLimit)
            ++m_allCount;
    }
    Entry* found = FindOrMake(address, nowMs);
    if (found == nullptr)
        return true;
    Entry& entry = *found;
    // An expired block is lifted here, so old failures start a fresh count.
    if (entry.blocked && !BlockRunning(entry, nowMs))
        entry.blocked = false;
    entry.failures[entry.next] = nowMs;
    entry.next = (entry.next + 1) % kOmAddressWrongPinLimit;
    if (entry.count < kOmAddressWrongPinLimit)
        ++entry.count;
    entry.lastFailureMs = nowMs;
    // After next has advanced, failures[next] holds the oldest of the last kOmAddressWrongPinLimit
    // failures. The address is blocked only when all of them fall within one window.
    const std::uint32_t oldest = entry.failures[entry.next];
    if (entry.count < kOmAddressWrongPinLimit || nowMs - oldest >= kOmAddressWindowMs)
        return false;
    // The count restarts so that failures after the block ends are counted anew.
    entry.count = 0;
    entry.blocked = true;
    entry.blockedSinceMs = nowMs;
    return true;
}

// Moves the address into the table of addresses that have logged in, carrying over its pending
// connections and admission time. A blocked address is left as it is.
void COmLoginGuard::RecordLogin(std::uint32_t address, std::uint32_t nowMs)
{
    Entry* entry = Find(address);
    if (entry != nullptr && BlockRunning(*entry, nowMs))
        return;
    // The failures are forgiven; the connections still open stay counted.
    const std::uint32_t pending = entry != nullptr ? entry->pending : 0;
    const std::uint32_t admittedMs = entry != nullptr ? entry->admittedMs : 0;
    Entry* known = nullptr;
    if (const int index = IndexIn(m_known, address); index >= 0) {
        known = &m_known[static_cast<std::size_t>(index)];
    } else {
        if (entry != nullptr)
            *entry = Entry {};
        // A free place, else the one that logged in longest ago. Its history
        // goes back to the table when there is room for it; only an
        // operator who has the PIN can push an address out.
        known = &m_known[0];
        for (auto& candidate : m_known) {
            if (!candidate.used) {
                known = &candidate;
                break;
            }
            if (candidate.loginOrder < known->loginOrder)
                known = &candidate;
        }
        // An evicted entry that still has recent failures, a block or pending connections goes
        // back to the failure table when a place is free there, so a login cannot wipe its
        // history.
        if (known->used && !CanMakeRoom(*known, nowMs)) {
            const Entry evicted = *known;
            *known = Entry {};
            if (Entry* place = FindOrMake(evicted.address, nowMs))
                *place = evicted;
        }
    }
    *known = Entry {};
    known->used = true;
    known->address = address;
    known->pending = pending;
    known->admittedMs = admittedMs;
    // A rising counter that orders logins, so the oldest login is evicted first.
    known->loginOrder = ++m_loginCount;
}

// ---- Client records ------------------------------------------------------

void COmTcpClient::Attach(ITcpServerTransport& transport, const TcpAcceptedPeer& peer, std::uint32_t nowMs)
{
    m_transport = &transport;
    m_socket = peer.socket;
    m_connected = true;
    m_remoteAddress = peer.address;
    m_remotePort = peer.port;
    m_lastActivity = nowMs;
    m_acceptedMs = nowMs;
    // The wrong-PIN count belongs to this connection; the guard keeps the per-address count.
    m_wrongPins = 0;
}

void COmTcpClient::Send(const char* data, std::size_t size)
{
    // The transport's result is not checked here; keep-alives and reads detect a dead peer.
    if (m_connected && m_transport != nullptr)
        m_transport->Send(m_socket, data, size);
}

// One non-blocking read of up to kOmLineCapacity bytes replaces buffer. WouldBlock returns false
// and leaves buffer as it was; a zero-byte read means the peer closed its side.
bool COmTcpClient::Receive(OmLine& buffer, std::uint32_t nowMs)
{
    if (!m_connected || m_transport == nullptr)
        return false;
    char bytes[kOmLineCapacity];
    const TcpIoResult result = m_transport->Receive(m_socket, bytes, sizeof(bytes));
    if (result.status == TcpIoStatus::WouldBlock)
        return false;
    // A peer that closed its side would otherwise hold the record until a
    // keep-alive fails.
    if (result.status == TcpIoStatus::Failed || result.count == 0) {
        Close();
        return false;
    }
    buffer.Clear();
    buffer.Append(bytes, result.count);
    m_lastActivity = nowMs;
    return true;
}

void COmTcpClient::Close()
{
    if (m_socket != kNoTcpServerSocket && m_transport != nullptr)
        m_transport->Close(m_socket);
    // Repeat calls are harmless, because the socket is already marked as none.
    m_socket = kNoTcpServerSocket;
    m_connected = false;
}

void COmTcpClient::KeepAlive(std::uint32_t nowMs)
{
    // Sends "@" only after more than kOmKeepAliveIdleMs without traffic. A successful send counts
    // as activity, so at most one is sent per idle period.
    if (!m_connected || nowMs - m_lastActivity <= kOmKeepAliveIdleMs)
        return;
    const TcpIoResult result = m_transport->Send(m_socket, kKeepAlive, sizeof(kKeepAlive) - 1);
    if (result.status == TcpIoStatus::Failed)
        Close();
    else
        m_lastActivity = nowMs;
}

// ---- Server --------------------------------------------------------------

bool COmTcpServer::Open(std::uint16_t port)
{
    // Reopening first drops every client and the old listener. Failures at the create and
    // non-blocking steps log nothing here, and COmTerminal::Open logs its own line for every
    // failure.
    CloseAll();
    const TcpListenResult result = m_transport->Listen(port, kOmTypeOfService);
    const char* text = nullptr;
    switch (result.failedStep) {
    case TcpListenStep::None:
        m_listener = result.socket;
        return true;
    case TcpListenStep::Bind:
        text = "==>OM TCP Bind error:  ";
        break;
    case TcpListenStep::TypeOfService:
        text = "==>OM TCP TOS field setup error:  ";
        break;
    case TcpListenStep::Listen:
        text = "==>OM TCP Listen error:  ";
        break;
    case TcpListenStep::Create:
    case TcpListenStep::NonBlocking:
        break;
    }
    if (text != nullptr)
        LogLine(OmLine(text) + FormatUIntRightAligned(result.error, 5));
    return false;
}

// Accepts at most one connection per call and returns its client index, or -1. A blocked address
// is closed without a word, and a connection with no free record gets the all-in-use text before
// it is closed.
int COmTcpServer::Accept(std::uint32_t nowMs)
{
    if (m_listener == kNoTcpServerSocket)
        return -1;
    TcpAcceptedPeer peer;
    if (!m_transport->Accept(m_listener, peer))
        return -1;
    if (m_loginGuard.IsBlocked(peer.address, nowMs)) {
        m_transport->Close(peer.socket);
        return -1;
    }
    for (std::size_t i = 0; i < kOmClientCount; ++i) {
        if (m_clients[i].IsConnected())
            continue;
        // An address the guard cannot track is refused as a blocked one.
        if (!m_loginGuard.Admit(peer.address, nowMs)) {
            m_transport->Close(peer.socket);
            return -1;
        }
        m_clients[i].Attach(*m_transport, peer, nowMs);
        m_clients[i].SetHoldsGuardPlace(true);
        return static_cast<int>(i);
    }
    m_transport->Send(peer.socket, kAllInUse, sizeof(kAllInUse) - 1);
    m_transport->Close(peer.socket);
    return -1;
}

void COmTcpServer::KeepAlive(std::uint32_t nowMs)
{
    for (auto& client : m_clients)
        client.KeepAlive(nowMs);
}

void COmTcpServer::ReleaseGuardPlace(std::size_t index, std::uint32_t nowMs)
{
    COmTcpClient& client = m_clients[index];
    // The flag makes each Admit released once, however many paths close the client.
    if (!client.HoldsGuardPlace())
        return;
    client.SetHoldsGuardPlace(false);
    m_loginGuard.Release(client.RemoteAddress(), nowMs);
}

void COmTcpServer::ReleaseClosedGuardPlaces(std::uint32_t nowMs)
{
    for (std::size_t i = 0; i < kOmClientCount; ++i)
        if (!m_clients[i].IsConnected())
            ReleaseGuardPlace(i, nowMs);
}

void COmTcpServer::CloseAll()
{
    for (auto& client : m_clients)
        client.Close();
    // Closing clients frees their guard places at once, before the listener goes.
    ReleaseClosedGuardPlaces(GetMsTick());
    if (m_listener != kNoTcpServerSocket)
        m_transport->Close(m_listener);
    m_listener = kNoTcpServerSocket;
}

std::uint16_t COmTcpServer::LocalPort() const
{
    // 0 when not listening.
    return m_listener == kNoTcpServerSocket ? 0 : m_transport->LocalPort(m_listener);
}

// ---- Terminal ------------------------------------------------------------

bool COmTerminal::Open()
{
    // The configured port is cut to 16 bits.
    if (m_server.Open(static_cast<std::uint16_t>(m_context.config.GetOmPort())))
        return true;
    LogLine("==>Error open socket for OM Tcp");
    return false;
}

void COmTerminal::Close()
{
    m_server.CloseAll();
}

void COmTerminal::Poll()
{
    const int accepted = m_server.Accept(GetMsTick());
    if (accepted >= 0)
        Welcome(static_cast<std::size_t>(accepted));
    m_server.KeepAlive(GetMsTick());
    CloseSilentClients(GetMsTick());
    // All slots are walked, but ReceiveSlot reads only client slots; the Config.txt slot is fed by
    // the file load.
    for (std::uint32_t slot = 0; slot < kOmSlotCount; ++slot) {
        m_currentSlot = slot;
        ReceiveSlot();
    }
    // Whatever closed a client in this pass, its place is free for the next.
    m_server.ReleaseClosedGuardPlaces(GetMsTick());
}

// Sends the banner, then the PIN prompt when a PIN is configured. A PIN of 0 means no login, so
// the guard place is released at once. The slot's line is cleared so that leftover text from an
// earlier client does not join the first line.
void COmTerminal::Welcome(std::size_t client)
{
    CBoundedString<1024> text("\r\n");
    text += OmBuildBanner(m_context);
    text += "\r\n";
    if (m_context.config.GetOmPin() != 0) {
        m_slots[client].pinAccepted = false;
        text += kPinPrompt;
    } else {
        m_slots[client].pinAccepted = true;
        m_server.ReleaseGuardPlace(client, GetMsTick());
    }
    m_server.Client(client).Send(text);
    ResetSlotLine(static_cast<std::uint32_t>(client));
}

void COmTerminal::ReceiveSlot()
{
    if (m_currentSlot >= kOmClientCount)
        return;
    OmLine received;
    if (m_server.Client(m_currentSlot).Receive(received, GetMsTick()))
        AssembleLines(received);
}

// LF is dropped and CR ends a line. An unfinished line stays in the slot across receives:
// "12\r\n34" runs "12" and keeps "34" for the next read.
void COmTerminal::AssembleLines(const OmLine& received)
{
    OmSlot& slot = CurrentSlotRecord();
    const bool fromClient = m_currentSlot < kOmClientCount;
    for (const char c : received.View()) {
        if (c == '\n')
            continue;
        if (c != '\r') {
            slot.line.AppendChar(c);
            continue;
        }
        // The line is copied and the slot cleared before running, so a command that reads or
        // zeroes the slot's line sees an empty buffer.
        m_commandLine = slot.line;
        slot.line.Clear();
        ExecuteLine();
        // What followed the closing line must not run.
        if (fromClient && !m_server.Client(m_currentSlot).IsConnected())
            return;
    }
}

// The reply is terminated and sent before any requested close, so the closing text still reaches
// the client.
void COmTerminal::ExecuteLine()
{
    Dispatch();
    if (!m_reply.IsEmpty()) {
        TerminateReply(m_reply);
        SendReply(m_reply, m_currentSlot);
        m_reply.Clear();
    }
    if (m_closeAfterReply && m_currentSlot < kOmClientCount)
        m_server.Client(m_currentSlot).Close();
    m_closeAfterReply = false;
}

// Makes a non-empty reply end in CR LF within its capacity. A final LF is kept as is; a final CR
// with room gets an LF; other text with two bytes of room gets CR LF; otherwise the reply is cut
// to capacity minus two and CR LF is appended.
void COmTerminal::TerminateReply(OmReply& reply)
{
    const std::uint16_t length = reply.Length();
    if (length == 0)
        return;
    const char last = reply[static_cast<std::uint16_t>(length - 1)];
    if (last == '\n')
        return;
    if (last == '\r' && length < kOmReplyCapacity) {
        reply.AppendChar('\n');
        return;
    }
    if (last != '\r' && length <= kOmReplyCapacity - 2) {
        reply += "\r\n";
        return;
    }
    reply = reply.Mid(0, kOmReplyCapacity - 2);
    reply += "\r\n";
}

void COmTerminal::SendReply(const OmReply& reply, std::uint32_t slot)
{
    // Replies to the Config.txt slot are dropped.
    if (slot < kOmClientCount)
        m_server.Client(slot).Send(reply);
}

// The session refers to the terminal's own line, reply and slot, so it is valid only during the
// current line.
COmSession COmTerminal::Session()
{
    return COmSession(m_context, m_server, m_currentSlot, CurrentSlotRecord(), m_commandLine, m_reply);
}

void COmSession::ForgetCommandLine()
{
    // A copy of an empty text of the same capacity writes all its bytes;
    // Clear would only reset the length.
    m_line = OmLine();
    m_slotRecord.line = OmLine();
}

CSubscriberRegister& COmSession::Register() const
{
    // The register comes from the library's register object in the context.
    return m_context.reg.Register();
}

void COmTerminal::ResetSlotLine(std::uint32_t slot)
{
    if (slot < kOmSlotCount)
        m_slots[slot].line.Clear();
}

// Checks run in order: an empty line gets no reply; every line from a client without its PIN is a
// PIN attempt, even a comment or the closing line; a line starting with ";" is a comment; then the
// closing line; then two leading digits choose the group, so "71/PIN/+" goes to group 71.
// Config.txt lines skip the PIN and closing checks.
void COmTerminal::Dispatch()
{
    m_reply.Clear();
    m_closeAfterReply = false;
    if (m_commandLine.IsEmpty())
        return;
    const bool fromClient = m_currentSlot < kOmClientCount;
    if (fromClient && !m_slots[m_currentSlot].pinAccepted) {
        Login();
        return;
    }
    if (m_commandLine[0] == ';')
        return;
    if (fromClient && m_commandLine == kClosing) {
        m_reply = kClosed;
        m_closeAfterReply = true;
        return;
    }
    COmSession session = Session();
    if (m_commandLine.Length() >= 2 && OmIsDigit(m_commandLine[0]) && OmIsDigit(m_commandLine[1])) {
        const std::uint32_t group
            = static_cast<std::uint32_t>((m_commandLine[0] - '0') * 10 + (m_commandLine[1] - '0'));
        OmFindGroupHandler(group)(session);
        return;
    }
    session.ReplyInvalidCommand();
}

void COmTerminal::Login()
{
    COmTcpClient& client = m_server.Client(m_currentSlot);
    COmLoginGuard& guard = m_server.LoginGuard();
    const std::uint32_t address = client.RemoteAddress();
    const std::uint32_t now = GetMsTick();
    // The wrong-PIN prompt is the default reply; only a match replaces it.
    m_reply = kPinWrong;
    // A connection opened before its address was blocked gets no comparison.
    if (guard.IsBlocked(address, now)) {
        m_closeAfterReply = true;
        return;
    }
    const bool compare = guard.MayCompare(address, now);
    std::uint32_t pin = 0;
    // Only the first ten characters are parsed, and any non-digit among them fails. When the guard
    // forbids a comparison, even the right PIN is recorded as wrong.
    if (compare && ParseUInt32(m_commandLine.Mid(0, 10), &pin) && pin == m_context.config.GetOmPin()) {
        m_slots[m_currentSlot].pinAccepted = true;
        guard.RecordLogin(address, now);
        m_server.ReleaseGuardPlace(m_currentSlot, now);
        m_reply = kPinWelcome;
        return;
    }
    // A block or an untracked address closes this connection after its reply, and closes at once
    // every other connection from the address that has no accepted PIN.
    if (guard.RecordWrongPin(address, now, compare)) {
        m_closeAfterReply = true;
        CloseUnauthenticated(address, m_currentSlot);
    }
    // Apart from the address count, a single connection is closed after kOmConnectionWrongPinLimit
    // wrong PINs.
    if (client.AddWrongPin() >= kOmConnectionWrongPinLimit)
        m_closeAfterReply = true;
}

// Passing kOmClientCount as keptSlot keeps none. The kept slot is the current one, which closes
// after its reply.
void COmTerminal::CloseUnauthenticated(std::uint32_t address, std::uint32_t keptSlot)
{
    for (std::uint32_t i = 0; i < kOmClientCount; ++i) {
        COmTcpClient& other = m_server.Client(i);
        if (i != keptSlot && other.IsConnected() && other.RemoteAddress() == address && !m_slots[i].pinAccepted)
            other.Close();
    }
}

void COmTerminal::CloseSilentClients(std::uint32_t nowMs)
{
    for (std::uint32_t i = 0; i < kOmClientCount; ++i) {
        COmTcpClient& client = m_server.Client(i);
        // The login time runs from accept, not from the last traffic, so keep-alives do not extend
        // it.
        if (!client.IsConnected() || m_slots[i].pinAccepted || nowMs - client.AcceptedAt() < kOmLoginTimeoutMs)
            continue;
        // Holding a place without a PIN counts as a wrong one.
        const std::uint32_t address = client.RemoteAddress();
        client.Close();
        if (m_server.LoginGuard().RecordWrongPin(address, nowMs, false))
            CloseUnauthenticated(address, kOmClientCount);
    }
}
