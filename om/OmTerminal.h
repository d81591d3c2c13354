// The operation-and-maintenance terminal: a line-oriented text service over
// TCP for five clients, polled by the low-priority task every 10 ms, never
// blocking. Only CR ends a line; a reply ends in CR LF. The same dispatcher
// runs the lines of Config.txt as slot 5, which needs no login and whose
// replies are never sent.
//
// The terminal holds no lock: Poll and everything it reaches run on the
// low-priority task thread, Open, Close and the Config.txt load on the thread
// that starts or stops the library while the task threads do not run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "om/OmContext.h"
#include "platform/TcpServer.h"
#include "textlib/BoundedString.h"

constexpr std::size_t kOmClientCount = 5;
constexpr std::size_t kOmSlotCount = 7;
constexpr std::uint32_t kOmConfigFileSlot = 5;
constexpr std::uint16_t kOmLineCapacity = 128;
constexpr std::uint16_t kOmReplyCapacity = 4096;
constexpr std::uint32_t kOmKeepAliveIdleMs = 10000;
constexpr std::uint8_t kOmTypeOfService = 0x38;

// Login limits. A connection that sends this many wrong PINs is closed; an
// address that sends kOmAddressWrongPinLimit wrong PINs within the window is
// refused new connections for the block time, and its connections that have
// not logged in are closed. Past kOmAllWrongPinLimit wrong PINs of all
// addresses together within the window, no PIN is compared until the window
// moves on. A connection that has not logged in within kOmLoginTimeoutMs is
// closed, and that counts as one wrong PIN of its address; one that closes
// before that counts nothing. The last kOmKnownAddresses addresses that gave
// the right PIN pass the ceiling and a full table, with their own limits.
constexpr std::uint32_t kOmConnectionWrongPinLimit = 5;
constexpr std::uint32_t kOmAddressWrongPinLimit = 10;
constexpr std::uint32_t kOmAllWrongPinLimit = 100;
constexpr std::uint32_t kOmAddressWindowMs = 10 * 60 * 1000;
constexpr std::uint32_t kOmAddressBlockMs = 10 * 60 * 1000;
constexpr std::uint32_t kOmLoginTimeoutMs = 60 * 1000;
constexpr std::size_t kOmTrackedAddresses = 32;
constexpr std::size_t kOmKnownAddresses = 32;

using OmLine = CBoundedString<kOmLineCapacity>;
using OmReply = CBoundedString<kOmReplyCapacity>;

inline bool OmIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The field at start, read as a number within [low, high].
bool OmNumberField(const OmLine& line, std::uint16_t start, std::uint16_t count, std::uint32_t low, std::uint32_t high,
    std::uint32_t& value);

// The source of one stream of terminal lines.
struct OmSlot {
    enum Cursor : std::size_t { Organization, Profile, Ssi, UserNumber, IpHostPart, CursorCount };

    bool pinAccepted = false;
    OmLine line;
    std::array<std::uint32_t, CursorCount> cursors {};
};

// Wrong PINs per remote address, in a fixed table: an address whose last
// kOmAddressWrongPinLimit wrong PINs all fell within kOmAddressWindowMs is
// blocked for kOmAddressBlockMs. An entry makes room for another only once
// it holds no failure within the window, no running block and no connection
// that may still try a PIN; while none can, a new address is refused as a
// blocked one is. Beside the table, the compared wrong PINs of all addresses
// together, for the ceiling.
//
// Addresses that gave the right PIN since the library started are known: the
// most recent kOmKnownAddresses keep their entries in a table of their own,
// so that neither guessing from elsewhere (the ceiling, a full table) nor a
// storm of connections locks the operator out, while their own limits hold.
class COmLoginGuard {
public:
    bool IsBlocked(std::uint32_t address, std::uint32_t nowMs) const;
    // Takes a place in the table for a new connection from the address, held
    // until Release (or until its login would have timed out). False while
    // the address is blocked or the table has no room.
    bool Admit(std::uint32_t address, std::uint32_t nowMs);
    // A connection let in is gone or has logged in: it tries no more PINs.
    // An entry left with nothing to remember holds no place.
    void Release(std::uint32_t address, std::uint32_t nowMs);
    // The compared wrong PINs of all addresses within the window reached the
    // ceiling.
    bool CeilingReached(std::uint32_t nowMs) const;
    // A PIN from the address is compared now: the ceiling is not reached, or
    // the address is known.
    bool MayCompare(std::uint32_t address, std::uint32_t nowMs) const;
    // Counts a wrong PIN against the address, and towards the ceiling when
    // it was compared. True when the address is blocked by it, or cannot be
    // tracked (the table has no room), so that its connections go.
    bool RecordWrongPin(std::uint32_t address, std::uint32_t nowMs, bool compared = true);
    // The right PIN: the address's failures are forgiven and it is known.
    void RecordLogin(std::uint32_t address, std::uint32_t nowMs);
    bool IsKnown(std::uint32_t address) const;
    // Entries of addresses that are not known.
    std::size_t TrackedAddresses() const;

private:
    struct Entry {
        bool used = false;
        std::uint32_t address = 0;
        // The last failures' ticks, a ring with next as its oldest slot.
        std::array<std::uint32_t, kOmAddressWrongPinLimit> failures {};
        std::uint32_t count = 0;
        std::uint32_t next = 0;
        std::uint32_t lastFailureMs = 0;
        bool blocked = false;
        std::uint32_t blockedSinceMs = 0;
        // Connections let in that have neither logged in nor gone.
        std::uint32_t pending = 0;
        std::uint32_t admittedMs = 0;
        // Known entries: the login order, the oldest first out.
        std::uint32_t loginOrder = 0;
    };
    using Table = std::array<Entry, kOmTrackedAddresses>;
    using KnownTable = std::array<Entry, kOmKnownAddresses>;

    template <typename Entries> static int IndexIn(const Entries& entries, std::uint32_t address);
    Entry* Find(std::uint32_t address);
    const Entry* Find(std::uint32_t address) const;
    // The address's entry, made when missing; nullptr when there is no room.
    Entry* FindOrMake(std::uint32_t address, std::uint32_t nowMs);
    static bool BlockRunning(const Entry& entry, std::uint32_t nowMs);
    static bool CanMakeRoom(const Entry& entry, std::uint32_t nowMs);
    void NoteFull(bool full);

    Table m_entries {};
    KnownTable m_known {};
    std::uint32_t m_loginCount = 0;
    // The last compared wrong PINs of all addresses, a ring as above.
    std::array<std::uint32_t, kOmAllWrongPinLimit> m_all {};
    std::uint32_t m_allCount = 0;
    std::uint32_t m_allNext = 0;
    bool m_fullLogged = false;
};

class COmTcpClient {
public:
    void Attach(ITcpServerTransport& transport, const TcpAcceptedPeer& peer, std::uint32_t nowMs);
    // One send call when connected; its result is not looked at.
    void Send(const char* data, std::size_t size);
    template <std::uint16_t N> void Send(const CBoundedString<N>& text) { Send(text.Data(), text.Length()); }
    // One receive of at most 128 bytes into buffer; true when bytes came.
    // A failed receive or a peer that closed its side closes the client.
    bool Receive(OmLine& buffer, std::uint32_t nowMs);
    void Close();
    // The keep-alive ping after more than kOmKeepAliveIdleMs of silence.
    void KeepAlive(std::uint32_t nowMs);

    bool IsConnected() const { return m_connected; }
    TcpServerSocket Socket() const { return m_socket; }
    std::uint32_t RemoteAddress() const { return m_remoteAddress; }
    std::uint32_t RemotePort() const { return m_remotePort; }
    std::uint32_t LastActivity() const { return m_lastActivity; }
    std::uint32_t AcceptedAt() const { return m_acceptedMs; }
    std::uint32_t WrongPins() const { return m_wrongPins; }
    std::uint32_t AddWrongPin() { return ++m_wrongPins; }
    // The connection holds a place in the login guard's table.
    bool HoldsGuardPlace() const { return m_holdsGuardPlace; }
    void SetHoldsGuardPlace(bool holds) { m_holdsGuardPlace = holds; }

private:
    ITcpServerTransport* m_transport = nullptr;
    TcpServerSocket m_socket = kNoTcpServerSocket;
    bool m_connected = false;
    std::uint32_t m_remoteAddress = 0;
    std::uint32_t m_remotePort = 0;
    std::uint32_t m_lastActivity = 0;
    std::uint32_t m_acceptedMs = 0;
    std::uint32_t m_wrongPins = 0;
    bool m_holdsGuardPlace = false;
};

class COmTcpServer {
public:
    explicit COmTcpServer(ITcpServerTransport& transport)
        : m_transport(&transport)
    {
    }

    bool Open(std::uint16_t port);
    // Takes at most one waiting connection. Returns the index of the client
    // record it filled, or -1 (none waiting, all in use, address blocked).
    int Accept(std::uint32_t nowMs);
    void KeepAlive(std::uint32_t nowMs);
    void CloseAll();
    // Gives the guard back the place of a client that has logged in, and of
    // every client that is gone.
    void ReleaseGuardPlace(std::size_t index, std::uint32_t nowMs);
    void ReleaseClosedGuardPlaces(std::uint32_t nowMs);

    COmTcpClient& Client(std::size_t index) { return m_clients[index]; }
    const COmTcpClient& Client(std::size_t index) const { return m_clients[index]; }
    COmLoginGuard& LoginGuard() { return m_loginGuard; }
    bool IsListening() const { return m_listener != kNoTcpServerSocket; }
    // The bound port, so that a test can listen on port 0.
    std::uint16_t LocalPort() const;

private:
    ITcpServerTransport* m_transport;
    TcpServerSocket m_listener = kNoTcpServerSocket;
    std::array<COmTcpClient, kOmClientCount> m_clients {};
    COmLoginGuard m_loginGuard;
};

class COmSession;

class COmTerminal {
public:
    explicit COmTerminal(const OmContext& context, ITcpServerTransport& transport = PlatformTcpServerTransport())
        : m_context(context)
        , m_server(transport)
    {
    }
    COmTerminal(const COmTerminal&) = delete;
    COmTerminal& operator=(const COmTerminal&) = delete;

    bool Open();
    void Close();
    void Poll();
    void ReceiveSlot();
    void ExecuteLine();
    void Dispatch();
    void SendReply(const OmReply& reply, std::uint32_t slot);
    void ResetSlotLine(std::uint32_t slot);

    // Ends a reply in CR LF without letting it grow past its capacity.
    static void TerminateReply(OmReply& reply);

    std::uint32_t CurrentSlot() const { return m_currentSlot; }
    void SetCurrentSlot(std::uint32_t slot) { m_currentSlot = slot; }
    const OmLine& CommandLine() const { return m_commandLine; }
    void SetCommandLine(const OmLine& line) { m_commandLine = line; }
    OmReply& Reply() { return m_reply; }
    const OmReply& Reply() const { return m_reply; }
    const OmContext& Context() const { return m_context; }
    // The session of the current slot's command line, as Dispatch hands it
    // to the line's command group.
    COmSession Session();
    OmSlot& Slot(std::size_t index) { return m_slots[index]; }
    OmSlot& CurrentSlotRecord() { return m_slots[m_currentSlot < kOmSlotCount ? m_currentSlot : kOmSlotCount - 1]; }
    COmTcpServer& Server() { return m_server; }
    const COmTcpServer& Server() const { return m_server; }

private:
    void Welcome(std::size_t client);
    void Login();
    // Closes the clients that have not logged in within the time-out.
    void CloseSilentClients(std::uint32_t nowMs);
    // After a block: the address's clients that have not logged in, but
    // the one of keptSlot (closed once its reply is sent).
    void CloseUnauthenticated(std::uint32_t address, std::uint32_t keptSlot);
    // Runs the bytes of one receive of the current slot through line assembly.
    void AssembleLines(const OmLine& received);

    const OmContext& m_context;
    std::uint32_t m_currentSlot = 0;
    OmLine m_commandLine;
    OmReply m_reply;
    std::array<OmSlot, kOmSlotCount> m_slots {};
    COmTcpServer m_server;
    // Set by the closing command and the last allowed wrong PIN: the client
    // is closed once the reply has gone out.
    bool m_closeAfterReply = false;
};

// The banner that greets every client and answers "00".
CBoundedString<1024> OmBuildBanner(const OmContext& context);
// The configured identity as the banner and the gateway page show it.
CBoundedString<64> OmIdentityText(const OmContext& context);
// The link's current gateway has the status Connected.
bool OmGatewayConnected(const OmContext& context);
