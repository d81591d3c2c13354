// The terminal over real TCP on the loopback address, polled step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"
#include "core/Scheduler.h"
#include "om/OmTerminal.h"
#include "tests/om/OmObjects.h"
#include "tests/om/TestSupport.h"
#include "tests/support/LoopbackConnect.h"

namespace {

// Every polling loop gives up after this long, so a test that stalls fails instead of hanging.
constexpr auto kWait = std::chrono::seconds(5);

// A plain TCP client, as an operator's terminal program is.
class CTestClient {
public:
    explicit CTestClient(std::uint16_t port, std::uint32_t from = 0)
    {
        // from selects the source address the terminal sees; with the default, RemoteAddress reads
        // as 0x7F000001.
        m_fd = ConnectLoopback(port, from);
        EXPECT_GE(m_fd, 0);
    }
    ~CTestClient() { Close(); }

    void Send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal; a short
        // write fails the test.
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // For a connection the terminal may have closed already.
    bool TrySend(const std::string& bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Reads what arrived without waiting; false once the terminal closed.
    bool Drain()
    {
        char buffer[8192];
        for (;;) {
            // MSG_DONTWAIT returns at once: EAGAIN means the connection is open but idle (true),
            // while 0 or any other error means it is closed (false).
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                received.append(buffer, static_cast<std::size_t>(n));
            else
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    std::string Take()
    {
        std::string text;
        text.swap(received);
        return text;
    }

    std::string received;

private:
    int m_fd = -1;
};

class OmTcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which LocalPort then reports.
        ASSERT_TRUE(terminal.Server().Open(0));
        port = terminal.Server().LocalPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override { terminal.Close(); }

    // Polls the terminal until the client has received want (or closed).
    std::string PollUntil(CTestClient& client, const std::string& want)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        // Only the length of want is checked here; the caller compares the text. The loop also
        // ends at the deadline or when the client sees a close, and Take clears what was received.
        while (client.received.size() < want.size() && std::chrono::steady_clock::now() < deadline) {
            terminal.Poll();
            if (!client.Drain())
                break;
            ::poll(nullptr, 0, 1);
        }
        return client.Take();
    }

    // Polls until the terminal closed the client's connection.
    bool PollUntilClosed(CTestClient& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            terminal.Poll();
            // Bytes received before the close stay in client.received, so the tests can check them
            // afterwards.
            if (!client.Drain())
                return true;
            ::poll(nullptr, 0, 1);
        }
        return false;
    }

    template <typename Condition> bool PollFor(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            terminal.Poll();
            ::poll(nullptr, 0, 1);
        }
        // The condition is tested once more after the loop, so the result reflects the state at
        // the deadline.
        return condition();
    }

    std::string Welcome() const
    {
        return "\r\n" + Str(OmBuildBanner(objects.context)) + "\r\nPlease enter PIN Code:\r\n";
    }

    COmObjects objects { 4711 };
    COmTerminal terminal { objects.context };
    std::uint16_t port = 0;
};

TEST_F(OmTcpTest, WelcomeLoginAndACommand)
{
    CTestClient client(port);
    EXPECT_EQ(Visible(PollUntil(client, Welcome())), Visible(Welcome()));
    EXPECT_EQ(terminal.Server().Client(0).RemoteAddress(), 0x7F000001u);
    // The leading zeros still match the PIN 4711.
    client.Send("0000004711\r\n");
    EXPECT_EQ(PollUntil(client, "Welcome to Korvalden API DLL!\r\n"), "Welcome to Korvalden API DLL!\r\n");
    // The command arrives in two segments, so the terminal has to join them before the CR.
    client.Send("7");
    client.Send("0\r");
    const std::string page
        = "********* Configuration file *********\rLast save status...:  Ok\rLast save date/time:  \r\n";
    EXPECT_EQ(Visible(PollUntil(client, page)), Visible(page));
    client.Send("A411-\r73\r");
    EXPECT_EQ(PollUntil(client, "Connection closed!!!\r\n"), "Connection closed!!!\r\n");
    EXPECT_TRUE(PollUntilClosed(client));
    // Everything up to the goodbye was taken above, so this checks that nothing arrives after it
    // before the close.
    EXPECT_EQ(client.received, "");
}

TEST_F(OmTcpTest, SixthConnectionRefused)
{
    std::vector<std::unique_ptr<CTestClient>> clients;
    // Once kOmClientCount clients hold every record, the next connection gets one error line and
    // is closed; the clients that are already connected can still log in.
    for (std::size_t i = 0; i < kOmClientCount; ++i) {
        clients.push_back(std::make_unique<CTestClient>(port));
        EXPECT_EQ(PollUntil(*clients.back(), Welcome()), Welcome()) << i;
    }
    CTestClient sixth(port);
    EXPECT_TRUE(PollUntilClosed(sixth));
    EXPECT_EQ(sixth.received, "Error: All BSC connections in use\r\n");
    for (auto& client : clients) {
        client->Send("4711\r");
        EXPECT_EQ(PollUntil(*client, "Welcome to Korvalden API DLL!\r\n"), "Welcome to Korvalden API DLL!\r\n");
    }
}

TEST_F(OmTcpTest, KeepAliveAfterTenSecondsOfTheTick)
{
    CTestClient client(port);
    PollUntil(client, Welcome());
    const std::uint32_t accepted = terminal.Server().Client(0).LastActivity();
    // Moving the tick to exactly the idle limit must not send a keep-alive; one more millisecond
    // must send "@".
    AdvanceMsTick(accepted + kOmKeepAliveIdleMs - GetMsTick());
    for (int i = 0; i < 20; ++i)
        terminal.Poll();
    client.Drain();
    EXPECT_EQ(client.Take(), "");
    AdvanceMsTick(1);
    EXPECT_EQ(PollUntil(client, "@\r\n"), "@\r\n");
}

TEST_F(OmTcpTest, PeerCloseFreesTheRecord)
{
    CTestClient first(port);
    PollUntil(first, Welcome());
    first.Close();
    // The closed connection's record must be freed before the next client arrives, which then
    // takes record 0 again.
    EXPECT_TRUE(PollFor([&] { return !terminal.Server().Client(0).IsConnected(); }));
    CTestClient second(port);
    EXPECT_EQ(PollUntil(second, Welcome()), Welcome());
    EXPECT_TRUE(terminal.Server().Client(0).IsConnected());
}

TEST_F(OmTcpTest, WrongPinLimits)
{
    for (int connection = 0; connection < 2; ++connection) {
        CTestClient client(port);
        PollUntil(client, Welcome());
        // Each connection gets the per-connection limit of wrong PINs, each answered, and is then
        // closed.
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt)
            client.Send("1\r");
        std::string expected;
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt)
            expected += "Wrong PIN Code, please re-enter:\r\n";
        EXPECT_EQ(PollUntil(client, expected), expected);
        EXPECT_TRUE(PollUntilClosed(client)) << connection;
    }
    // Ten wrong PINs from 127.0.0.1: the address is refused without a word.
    CTestClient refused(port);
    EXPECT_TRUE(PollUntilClosed(refused));
    EXPECT_EQ(refused.received, "");
    // The block ends after kOmAddressBlockMs of the tick.
    AdvanceMsTick(kOmAddressBlockMs);
    CTestClient later(port);
    EXPECT_EQ(PollUntil(later, Welcome()), Welcome());
}

void CollectLog(void* context, const CBoundedString<128>& line);

constexpr char kWrongPin[] = "Wrong PIN Code, please re-enter:\r\n";
constexpr char kLoggedIn[] = "Welcome to Korvalden API DLL!\r\n";

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search restarts one byte after each match, so overlapping matches are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// 40 source addresses take turns guessing the PIN in order, one guess at a
// time, each guess counted as tried once the terminal has answered it. The
// PIN is the 101st guess: a spread-out search must not reach it.
TEST_F(OmTcpTest, ManyAddressesTogetherGainNothing)
{
    std::vector<std::string> log;
    SetLogObserver(&CollectLog, &log);
    constexpr std::uint32_t kAddresses = 40;
    // Starting kOmAllWrongPinLimit below the PIN puts the right PIN just after the ceiling. Each
    // connection gets at most 6 tries; the one after the per-connection limit is never answered,
    // so the loop breaks.
    std::uint32_t nextGuess = 4711 - kOmAllWrongPinLimit;
    std::map<std::uint32_t, std::size_t> wrongPerAddress;
    std::size_t tried = 0;
    std::size_t refused = 0;
    for (int round = 0; round < 8; ++round) {
        for (std::uint32_t i = 0; i < kAddresses; ++i) {
            const std::uint32_t address = 0x7F000000u + 10 + i;
            CTestClient client(port, address);
            if (PollUntil(client, Welcome()) != Welcome()) {
                ++refused;
                continue;
            }
            for (int attempt = 0; attempt < 6; ++attempt) {
                AdvanceMsTick(100);
                client.TrySend(std::to_string(nextGuess) + "\r");
                const std::string answer = PollUntil(client, kWrongPin);
                // A login at any point means the ceiling let a guess through.
                ASSERT_NE(answer, kLoggedIn) << "guess " << tried + 1 << " from address " << i;
                if (answer != kWrongPin)
                    break; // closed before it answered: not tried
                ++nextGuess;
                ++tried;
                ++wrongPerAddress[address];
            }
        }
    }
    SetLogObserver(nullptr, nullptr);
    // More tries than the ceiling means the right PIN was sent and answered as wrong.
    EXPECT_GT(tried, kOmAllWrongPinLimit) << "the search went past the PIN";
    EXPECT_GT(refused, 0u);
    // No address ever passed its own limit of wrong PINs.
    for (const auto& [address, wrong] : wrongPerAddress)
        EXPECT_LE(wrong, kOmAddressWrongPinLimit) << std::hex << address;
    // Reaching the ceiling is logged once, not once per refused address.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                  [](const std::string& line) { return line.find("new addresses refused") != std::string::npos; }),
        1);

    // Once the window has moved on, the operator logs in.
    AdvanceMsTick(kOmAddressWindowMs);
    CTestClient operatorClient(port);
    EXPECT_EQ(PollUntil(operatorClient, Welcome()), Welcome());
    operatorClient.Send("4711\r");
    EXPECT_EQ(PollUntil(operatorClient, kLoggedIn), kLoggedIn);
}

// Five connections opened first, from one address: once it is blocked, the
// ones that have not logged in are closed, and the PIN no longer helps them.
TEST_F(OmTcpTest, ConnectionsOpenedBeforeTheBlockAreClosedByIt)
{
    constexpr std::uint32_t kAddress = 0x7F000007;
    std::vector<std::unique_ptr<CTestClient>> clients;
    // All five connections come from one address, so their wrong PINs add up to that address's
    // limit.
    for (std::size_t i = 0; i < kOmClientCount; ++i) {
        clients.push_back(std::make_unique<CTestClient>(port, kAddress));
        ASSERT_EQ(PollUntil(*clients.back(), Welcome()), Welcome()) << i;
    }
    std::size_t wrong = 0;
    for (auto& client : clients) {
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt) {
            client->TrySend("1\r");
            // Count is used because PollUntil may return several answers or none once the address
            // is blocked.
            wrong += Count(PollUntil(*client, kWrongPin), kWrongPin);
        }
        client->TrySend("4711\r");
        // After the block the right PIN gets no login, and the connection is closed.
        EXPECT_EQ(PollUntil(*client, kLoggedIn), "");
        EXPECT_TRUE(PollUntilClosed(*client));
    }
    EXPECT_EQ(wrong, kOmAddressWrongPinLimit);
}

// Five clients that never log in hold every place for a minute of the tick,
// no longer; each time-out counts as a wrong PIN of its address.
TEST_F(OmTcpTest, ClientsThatDoNotLogInWithinAMinuteAreClosed)
{
    constexpr std::uint32_t kSilent = 0x7F000009;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<CTestClient>> silent;
        for (std::size_t i = 0; i < kOmClientCount; ++i) {
            silent.push_back(std::make_unique<CTestClient>(port, kSilent));
            ASSERT_EQ(PollUntil(*silent.back(), Welcome()), Welcome()) << i;
        }
        CTestClient refused(port);
        EXPECT_TRUE(PollUntilClosed(refused));
        EXPECT_EQ(refused.received, "Error: All BSC connections in use\r\n");

        // The tick is moved to one millisecond before client 0's login timeout; every record must
        // still be held.
        AdvanceMsTick(terminal.Server().Client(0).AcceptedAt() + kOmLoginTimeoutMs - 1 - GetMsTick());
        for (int i = 0; i < 5; ++i)
            terminal.Poll();
        for (std::size_t i = 0; i < kOmClientCount; ++i)
            EXPECT_TRUE(terminal.Server().Client(i).IsConnected()) << i;
        // One more millisecond closes every silent client.
        AdvanceMsTick(1);
        for (auto& client : silent)
            EXPECT_TRUE(PollUntilClosed(*client));
    }
    // Ten time-outs within the window: the address is blocked.
    CTestClient blocked(port, kSilent);
    EXPECT_TRUE(PollUntilClosed(blocked));
    EXPECT_EQ(blocked.received, "");

    // A client that logged in stays past the minute.
    CTestClient operatorClient(port);
    ASSERT_EQ(PollUntil(operatorClient, Welcome()), Welcome());
    operatorClient.Send("4711\r");
    EXPECT_EQ(PollUntil(operatorClient, kLoggedIn), kLoggedIn);
    // A client that has logged in is not closed by the login timeout.
    AdvanceMsTick(kOmLoginTimeoutMs);
    for (int i = 0; i < 5; ++i)
        terminal.Poll();
    EXPECT_TRUE(terminal.Server().Client(0).IsConnected());
}

// An operator's address that logged in once, then a ceiling and a full
// table made by two seconds of wrong PINs from 48 other addresses: a new
// address is refused, the operator's gets in at once.
TEST_F(OmTcpTest, WrongPinsFromManyAddressesKeepAKnownAddressIn)
{
    constexpr std::uint32_t kOperator = 0x7F000002;
    {
        CTestClient first(port, kOperator);
        ASSERT_EQ(PollUntil(first, Welcome()), Welcome());
        first.Send("4711\r");
        ASSERT_EQ(PollUntil(first, kLoggedIn), kLoggedIn);
    }
    std::size_t wrong = 0;
    for (std::uint32_t i = 0; i < 48; ++i) {
        CTestClient attacker(port, 0x7F000100u + i);
        if (PollUntil(attacker, Welcome()) != Welcome())
            continue;
        // Each address sends one wrong PIN fewer than the per-connection limit, so no connection
        // is closed. Steps of 10 ms keep all of them inside the window.
        for (std::uint32_t attempt = 0; attempt + 1 < kOmConnectionWrongPinLimit; ++attempt) {
            AdvanceMsTick(10);
            attacker.Send("1\r");
            wrong += Count(PollUntil(attacker, kWrongPin), kWrongPin);
        }
    }
    ASSERT_GE(wrong, kOmAllWrongPinLimit);
    // The combined count reaches the ceiling even though no single address is blocked.
    ASSERT_TRUE(terminal.Server().LoginGuard().CeilingReached(GetMsTick()));

    CTestClient stranger(port, 0x7F0001F0);
    EXPECT_TRUE(PollUntilClosed(stranger));
    EXPECT_EQ(stranger.received, "") << "a new address is refused while the table is full";

    CTestClient known(port, kOperator);
    ASSERT_EQ(PollUntil(known, Welcome()), Welcome());
    known.Send("4711\r");
    // An address that logged in before is let through despite the ceiling.
    EXPECT_EQ(PollUntil(known, kLoggedIn), kLoggedIn);
}

// Connections that close without a byte, from 40 addresses, twice a minute
// apart: they count nothing and leave the table empty, and a new address
// logs in right after.
TEST_F(OmTcpTest, ConnectAndCloseStormsLockNoOneOut)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (std::uint32_t i = 0; i < 40; ++i) {
            CTestClient silent(port, 0x7F000200u + i);
            ASSERT_EQ(PollUntil(silent, Welcome()), Welcome()) << i;
            silent.Close();
            // Each connection must be gone before the next arrives, so all of them use record 0.
            ASSERT_TRUE(PollFor([&] { return !terminal.Server().Client(0).IsConnected(); })) << i;
            AdvanceMsTick(20);
        }
        // Connections that never sent a byte leave no entries and block no address.
        EXPECT_EQ(terminal.Server().LoginGuard().TrackedAddresses(), 0u);
        for (std::uint32_t i = 0; i < 40; ++i)
            EXPECT_FALSE(terminal.Server().LoginGuard().IsBlocked(0x7F000200u + i, GetMsTick()));

        CTestClient newcomer(port, 0x7F000300u + static_cast<std::uint32_t>(round));
        ASSERT_EQ(PollUntil(newcomer, Welcome()), Welcome());
        newcomer.Send("4711\r");
        EXPECT_EQ(PollUntil(newcomer, kLoggedIn), kLoggedIn);
        newcomer.Close();
        // The tick advances by a full login timeout between the two rounds.
        AdvanceMsTick(kOmLoginTimeoutMs);
    }
}

// While the ceiling holds, a new address's right PIN is answered as wrong;
// a known address gets in, and keeps its own limits: 5 wrong PINs close its
// connection, 10 within the window block it.
TEST_F(OmTcpTest, AKnownAddressPassesTheCeilingWithinItsOwnLimits)
{
    constexpr std::uint32_t kOperator = 0x7F000003;
    {
        CTestClient first(port, kOperator);
        ASSERT_EQ(PollUntil(first, Welcome()), Welcome());
        first.Send("4711\r");
        ASSERT_EQ(PollUntil(first, kLoggedIn), kLoggedIn);
    }
    // Each address spends the whole per-connection limit, so together they reach exactly the
    // ceiling; for example, a ceiling of 100 with a limit of 5 needs 20 addresses.
    for (std::uint32_t i = 0; i < kOmAllWrongPinLimit / kOmConnectionWrongPinLimit; ++i) {
        CTestClient attacker(port, 0x7F000400u + i);
        ASSERT_EQ(PollUntil(attacker, Welcome()), Welcome());
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt)
            attacker.TrySend("1\r");
        PollUntilClosed(attacker);
    }
    ASSERT_TRUE(terminal.Server().LoginGuard().CeilingReached(GetMsTick()));

    CTestClient stranger(port, 0x7F0004F0);
    ASSERT_EQ(PollUntil(stranger, Welcome()), Welcome());
    stranger.Send("4711\r");
    EXPECT_EQ(PollUntil(stranger, kWrongPin), kWrongPin) << "not compared while the ceiling holds";

    {
        CTestClient known(port, kOperator);
        ASSERT_EQ(PollUntil(known, Welcome()), Welcome());
        known.Send("4711\r");
        EXPECT_EQ(PollUntil(known, kLoggedIn), kLoggedIn);
    }
    // Two connections of wrong PINs each from the known address block it, as for any other
    // address.
    for (int connection = 0; connection < 2; ++connection) {
        CTestClient known(port, kOperator);
        ASSERT_EQ(PollUntil(known, Welcome()), Welcome()) << connection;
        std::string expected;
        for (std::uint32_t attempt = 0; attempt < kOmConnectionWrongPinLimit; ++attempt) {
            known.Send("1\r");
            expected += kWrongPin;
        }
        EXPECT_EQ(PollUntil(known, expected), expected);
        EXPECT_TRUE(PollUntilClosed(known)) << connection;
    }
    CTestClient blocked(port, kOperator);
    EXPECT_TRUE(PollUntilClosed(blocked));
    EXPECT_EQ(blocked.received, "");
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    // The count includes "." and ".." and the descriptor opendir uses, so only a comparison of two
    // counts means anything.
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

void CollectLog(void* context, const CBoundedString<128>& line)
{
    // context is the vector of strings passed to SetLogObserver.
    static_cast<std::vector<std::string>*>(context)->push_back(Str(line));
}

TEST_F(OmTcpTest, ListenerThatCannotBindLogsAndLeavesNoSocket)
{
    std::vector<std::string> log;
    SetLogObserver(&CollectLog, &log);
    COmTerminal second { objects.context };
    const std::size_t before = OpenDescriptors();
    // A second terminal cannot bind the port the first already holds.
    EXPECT_FALSE(second.Server().Open(port));
    // The same descriptor count afterwards shows that the failed listener's socket was closed.
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(second.Server().IsListening());
    SetLogObserver(nullptr, nullptr);
    ASSERT_EQ(log.size(), 1u);
    // Exactly one log line, carrying the bind error number.
    EXPECT_EQ(log[0], "==>OM TCP Bind error:  10048");
}

} // namespace
