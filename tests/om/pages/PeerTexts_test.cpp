// Texts that peers supply (the gateway's node and user descriptions and
// register texts, the gateway entries an application sets, the lines any
// producer queues) with CR, LF, escape sequences, NUL and DEL: every page and
// list prints them with blanks in their place and keeps its framing, byte
// for byte against golden pages.
#include <gtest/gtest.h>

#include <string>

#include "core/Address.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

namespace {

using namespace std::string_literals;
using pagesreg::Put;

// Each of the bytes the pages must not pass on, in a text of its field's size.
const std::string kOrganizationText = "Port\r\n\x1b[2J\0\x7F"s + "End";
const std::string kProfileText = "Pro\x1b]0;x\x07\rfile"s;
const std::string kSsiText = "Car\n3\x1b[2J\rX"s;
const std::string kGroupDescription = "Fire\r\n22/00000001/DEL"s;
const std::string kGroupText = "G\0T\x7F\x1b"s + "c";
const std::string kMemberText = "\x1b[31mRed\x1b[0m"s;

constexpr std::uint32_t kCar = 3003;
constexpr std::uint32_t kGroupSsi = 4001;
constexpr std::uint32_t kMember = 5001;

void DownloadControlTextRegister()
{
    regtest::SetNetwork(pagesreg::kPrefixBits, pagesreg::kNetworkBase);
    pagesreg::CRecordBytes organization = pagesreg::OrganizationBytes(1, kOrganizationText);
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 1, organization);
    pagesreg::CRecordBytes profile = pagesreg::ProfileBase(5, 1, kProfileText);
    // Associated organization 1; a group permission for the group's number.
    profile.U32(56, 0x4).U16(100, 1).U32(192, 2000001);
    Put(SUBSCRIBER_RECORD_PROFILE, 5, profile);
    pagesreg::CRecordBytes car = pagesreg::SsiBase(kCar, SSI_KIND_MOBILE, 5, 1234567, kSsiText);
    car.U32(12, 0x11);
    Put(SUBSCRIBER_RECORD_SSI, kCar, car);
    pagesreg::CRecordBytes group = pagesreg::SsiBase(kGroupSsi, SSI_KIND_GROUP, 5, 2000001, kGroupDescription);
    group.Text(20, 16, kGroupText).U32(192, 5000001);
    Put(SUBSCRIBER_RECORD_SSI, kGroupSsi, group);
    Put(SUBSCRIBER_RECORD_SSI, kMember, pagesreg::SsiBase(kMember, SSI_KIND_APPLICATION, 5, 5000001, kMemberText));
    pagesreg::CRecordBytes registered = regtest::Registration(kCar, 3);
    registered.U32(128, kGroupSsi | (4u << 24));
    Put(SUBSCRIBER_RECORD_REGISTRATION, kCar, registered);
    regtest::DownloadComplete();
}

class PeerTextsTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ApiConfigValues values = OwnTsiConfiguration();
        // As an application may set it through ConfigSetGatewayParameters.
        values.gateways[2] = { 0xC0A80A14, 42381, "" };
        const std::string gatewayText = "GW\r\n\x1b[H\0\x7Fz"s;
        values.gateways[2].description.Append(gatewayText.data(), gatewayText.size());
        g_library.config.SetValues(values);

        CBoundedString<32> node;
        const std::string nodeText = "Node\r\nID..........:  fake\x1b[2J"s;
        node.Append(nodeText.data(), nodeText.size());
        CBoundedString<24> user;
        const std::string userText = "User\0\x7F\x1b"
                                     "c\rX"s;
        user.Append(userText.data(), userText.size());
        ConnectGateway2(node, user);
        DownloadControlTextRegister();
        regtest::SetOwnSsi(kMember);
    }
};

// A reply whose lines each end in a single CR and which ends in CR LF, with
// no other byte below 0x20 and no DEL.
void ExpectFramed(const std::string& reply)
{
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        const auto byte = static_cast<unsigned char>(reply[i]);
        EXPECT_TRUE(byte == '\r' || (byte >= 0x20 && byte != 0x7F))
            << "byte " << static_cast<int>(byte) << " at " << i << ": " << Visible(reply);
        EXPECT_FALSE(byte == '\r' && reply[i + 1] == '\r') << "an empty line at " << i << ": " << Visible(reply);
    }
}

struct GoldenCase {
    const char* line;
    const char* golden;
};

TEST_F(PeerTextsTest, EveryPageAndListShowsControlBytesAsBlanks)
{
    const GoldenCase cases[] = {
        { "00", "peer-banner.txt" },
        { "01", "peer-gateway-status.txt" },
        { "01/L", "peer-gateway-list.txt" },
        { "72", "peer-gateway-config.txt" },
        { "26/001", "peer-organization.txt" },
        { "26/LF", "peer-organization-list.txt" },
        { "21/0005", "peer-profile.txt" },
        { "21/LF", "peer-profile-list.txt" },
        { "21/0005/ASSORG", "peer-associated-organizations.txt" },
        { "21/0005/GROUPRESTR", "peer-group-restrictions.txt" },
        { "22/00003003", "peer-ssi-mobile.txt" },
        { "22/00004001", "peer-ssi-group.txt" },
        { "22/00003003/REG", "peer-registration.txt" },
        { "22/00003003/REG/GROUP", "peer-attached-groups.txt" },
        { "22/00004001/GROUPINCL", "peer-group-include-table.txt" },
        { "22/LF", "peer-ssi-list.txt" },
        { "23/LF", "peer-user-number-list.txt" },
        { "24/LF", "peer-ip-list.txt" },
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string reply = Run(c.line);
        ExpectFramed(reply);
        ExpectGolden(c.golden, reply);
    }
}

TEST_F(PeerTextsTest, TheWelcomeBannerOfANewClientShowsBlanks)
{
    const TcpServerSocket second = fake.Connect();
    terminal.Poll();
    const std::string welcome = fake.TakeSent(second);
    std::string banner = Run("00");
    banner.pop_back();
    EXPECT_EQ(Visible(welcome), Visible("\r\n" + banner + "\r\n"));
    EXPECT_NE(welcome.find("Node Descr..:  Node  ID..........:  fake [2J\r"), std::string::npos) << Visible(welcome);
    EXPECT_NE(welcome.find("User Descr..:  User   c X\r"), std::string::npos) << Visible(welcome);
}

// A line that SubscriberSendCommand or a window queued is shown again on the
// last-command page, whatever it holds.
TEST_F(PeerTextsTest, TheLastCommandPageShowsAQueuedLineWithBlanks)
{
    const std::string line = "22/00003003/DESCR/A\x1b[2J\r\nB\0\x7F"s;
    CBoundedString<128> text;
    text.Append(line.data(), line.size());
    ASSERT_TRUE(g_library.reg.Download().Commands().Put(text));
    const std::string page = Run("51/D");
    ExpectFramed(page);
    EXPECT_NE(page.find("\rAPI command:  22/00003003/DESCR/A [2J  B  \rDate/Time..:  "), std::string::npos)
        << Visible(page);
}

} // namespace
