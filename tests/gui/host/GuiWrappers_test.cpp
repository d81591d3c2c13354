// The core calls the windows make, through the table the plugin gets.
#include "gui/host/GuiCoreAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/ApiConfig.h"
#include "register/RegisterDownload.h"
#include "register/RegisterTables.h"
#include "root/Library.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace {

// Gives every gateway a distinct address, port 42380 + i and the description "old", then clears
// the save request so a test only sees the request its own calls raise. TearDown restores the
// default values because g_library is shared by every test in the binary.
class LocalConfigurationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ApiConfigValues values;
        for (std::uint32_t i = 0; i < kGatewayCount; ++i) {
            values.gateways[i].ipv4 = 0x0A000000 + i;
            values.gateways[i].port = 42380 + i;
            values.gateways[i].description = "old";
        }
        config.SetValues(values);
        config.ClearSaveRequest();
    }
    void TearDown() override
    {
        config.SetValues(ApiConfigValues {});
        config.ClearSaveRequest();
    }

    CApiConfig& config = g_library.config;
    const GuiHostApi& host = g_library.guiAccess.Table();
};

TEST_F(LocalConfigurationTest, SetCutsDescriptionsAtTwentyFourAndKeepsPorts)
{
    GuiLocalConfiguration local {};
    // Reading gateway 3 back shows that its port is 42380 + 3 = 42383.
    ASSERT_TRUE(host.GetLocalConfiguration(&local));
    EXPECT_EQ(local.gateways[3].port, 42383u);
    EXPECT_STREQ(local.gateways[3].description, "old");

    struct Case {
        const char* description;
        const char* stored;
    };
    // At most 24 characters are stored: the 25-character text loses its last character, the
    // 64-character one keeps its first 24, and a tab is stored as a space.
    const Case cases[] = {
        { "", "" },
        { "Harbour", "Harbour" },
        { "exactly twenty-four char", "exactly twenty-four char" },
        { "twenty-five characters!!!", "twenty-five characters!!" },
        { "a description of sixty-four characters, far more than is kept..", "a description of sixty-f" },
        { "tab\tinside", "tab inside" },
    };
    // Gateways 0 to 5 each get one case's text and the address 0xC0A80000 + i; their port is set
    // to 1 so the check afterwards can show that ports are not taken over.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::strncpy(local.gateways[i].description, cases[i].description, KORVALDEN_GUI_DESCRIPTION_ROOM);
        local.gateways[i].ipv4 = 0xC0A80000 + static_cast<std::uint32_t>(i);
        local.gateways[i].port = 1; // not taken over
    }
    local.ssi = 3003;
    local.mnc = 7;
    local.mcc = 262;
    local.omPort = 4000;
    local.pin = 815;
    local.userNumber = 5550123;
    local.identityPrompt = 1;
    // identityKind 1 comes back as identityIsTsi set to true.
    local.identityKind = 1;
    ASSERT_TRUE(host.SetLocalConfiguration(&local));

    const ApiConfigValues values = config.Values();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(std::string(values.gateways[i].description.View()), cases[i].stored) << cases[i].description;
        EXPECT_EQ(values.gateways[i].ipv4, 0xC0A80000 + i);
        EXPECT_EQ(values.gateways[i].port, 42380 + i) << "the port stays";
    }
    EXPECT_EQ(values.ssi, 3003u);
    EXPECT_EQ(values.mnc, 7u);
    EXPECT_EQ(values.mcc, 262u);
    EXPECT_EQ(values.omPort, 4000u);
    EXPECT_EQ(values.pin, 815u);
    EXPECT_EQ(values.userNumber, 5550123u);
    EXPECT_TRUE(values.identityPrompt);
    EXPECT_TRUE(values.identityIsTsi);
    // A successful set raises the save request the fixture cleared.
    EXPECT_TRUE(config.IsSaveRequested());

    // A description the window hands over without its terminating NUL.
    std::memset(local.gateways[9].description, 'x', sizeof(local.gateways[9].description));
    ASSERT_TRUE(host.SetLocalConfiguration(&local));
    // The field is filled with 'x' across its whole size and has no NUL, yet exactly 24 characters
    // are stored, so the copy stops at the limit and does not read past the field.
    EXPECT_EQ(std::string(config.Values().gateways[9].description.View()), std::string(24, 'x'));
}

TEST(GuiWrappers, CommandsAreCutAtTheQueuesLineLength)
{
    const GuiHostApi& host = g_library.guiAccess.Table();
    // Reset leaves the download incomplete, and the -2 refusal below depends on that.
    g_library.reg.Download().Reset();
    // Not downloaded: refused before anything is queued.
    EXPECT_EQ(host.SendCommand("AB"), -2);
    g_library.reg.Download().SetDownloadComplete();
    // nullptr and a one-character text are both refused with -1 once the download is complete.
    EXPECT_EQ(host.SendCommand(nullptr), -1);
    EXPECT_EQ(host.SendCommand("A"), -1);
    // Cleared so that Get returns the long line and not one queued earlier.
    g_library.reg.Download().Commands().Clear();
    const std::string longLine(200, 'C');
    EXPECT_EQ(host.SendCommandText(longLine.c_str()), 0);
    CBoundedString<128> queued;
    ASSERT_TRUE(g_library.reg.Download().Commands().Get(queued));
    // 200 characters go in and only the queue's line length of 128 comes out.
    EXPECT_EQ(std::string(queued.View()), std::string(128, 'C'));
    // Reset again so the completed download does not carry into later tests.
    g_library.reg.Download().Reset();
}

TEST(GuiWrappers, CountsOfIndexesBeyondTheTablesAreZero)
{
    const GuiHostApi& host = g_library.guiAccess.Table();
    // kOrganizationCount and kProfileCount are one past the last valid index, the first ones out
    // of range.
    EXPECT_EQ(host.GetHomeProfileCount(kOrganizationCount), 0);
    EXPECT_EQ(host.GetAssociatedProfileCount(0xFFFFFFFF), 0);
    EXPECT_EQ(host.GetProfileSsiCount(kProfileCount), 0);
    EXPECT_EQ(host.GetProfileSsiCount(0), 0);
}

TEST(GuiWrappers, TableIsWhole)
{
    const GuiHostApi& host = g_library.guiAccess.Table();
    EXPECT_EQ(host.version, KORVALDEN_GUI_HOST_API_VERSION);
    EXPECT_EQ(host.size, sizeof(GuiHostApi));
    // Every member from LogLine to the end of the table is read as a function pointer. The count
    // is the bytes after LogLine's offset divided by the pointer size, so this only holds while
    // all those members are function pointers.
    const auto* slots = reinterpret_cast<const unsigned char*>(&host.LogLine);
    const std::size_t count = (sizeof(GuiHostApi) - offsetof(GuiHostApi, LogLine)) / sizeof(void (*)());
    for (std::size_t i = 0; i < count; ++i) {
        void (*slot)() = nullptr;
        // memcpy reads each slot without casting the table into an array of pointers.
        std::memcpy(&slot, slots + i * sizeof(slot), sizeof(slot));
        EXPECT_NE(slot, nullptr) << "entry " << i;
    }
}

} // namespace

namespace {

using namespace regtest;

// The network is 24 prefix bits on base 0x0A000000; the SSI with IP host 7 therefore has the
// address 0x0A000007, which is the one looked up below. TearDown resets the register and the
// network because both live in g_library.
class RegisterWrappers : public testing::Test {
protected:
    void SetUp() override
    {
        g_library.reg.Reset();
        SetNetwork(24, 0x0A000000);
        // Organization 1, profile 2 with organization 1 as its home, SSI 100
        // (user number 5000, IP host 7) and SSI 200 in profile 2.
        DownloadRecord(PutMessage(1, 1, Organization(1)));
        // The first two arguments of PutMessage come back as the type and key pairs of the
        // window's walk, in this same download order.
        DownloadRecord(PutMessage(2, 2, Profile(2, 1)));
        DownloadRecord(PutMessage(3, 100, Ssi(100, SSI_KIND_MOBILE, 2, 5000, 7)));
        DownloadRecord(PutMessage(3, 200, Ssi(200, SSI_KIND_GROUP, 2)));
        DownloadComplete();
    }
    void TearDown() override
    {
        g_library.reg.Reset();
        SetNetwork(0, 0);
    }

    const GuiHostApi& host = g_library.guiAccess.Table();
};

TEST_F(RegisterWrappers, CountsLookUpsAndTheWindowsOwnCursor)
{
    // Organization 1 is the home of profile 2, so it counts one profile, and organization 2 counts
    // none.
    EXPECT_EQ(host.GetHomeProfileCount(1), 1);
    EXPECT_EQ(host.GetHomeProfileCount(2), 0);
    EXPECT_EQ(host.GetProfileSsiCount(2), 2);
    EXPECT_EQ(host.GetNetworkPrefixBits(), 24u);
    EXPECT_EQ(host.GetNetworkBaseAddress(), 0x0A000000);

    SsiRecord record {};
    EXPECT_EQ(host.GetSsiRecordByUserNo(5000, &record), 0);
    EXPECT_EQ(record.ssi, 100u);
    // -3 for a user number the register lacks, the same code GetNextDownload gives past the last
    // record.
    EXPECT_EQ(host.GetSsiRecordByUserNo(5001, &record), -3);
    record = {};
    EXPECT_EQ(host.GetSsiRecordByIpAddr(0x0A000007, &record), 0);
    EXPECT_EQ(record.ssi, 100u);

    // The window's download pass does not move the application's cursor.
    ASSERT_EQ(host.InitDownload(), 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> walked;
    std::uint32_t type = 0;
    std::uint32_t key = 0;
    // The walk ends on the first non-zero result; calling once more still gives -3 and does not
    // start over.
    while (host.GetNextDownload(&type, &key) == 0)
        walked.emplace_back(type, key);
    EXPECT_EQ(
        walked, (std::vector<std::pair<std::uint32_t, std::uint32_t>> { { 1, 1 }, { 2, 2 }, { 3, 100 }, { 3, 200 } }));
    EXPECT_EQ(host.GetNextDownload(&type, &key), -3);
    ASSERT_EQ(SubscriberInitDownload(), 0);
    std::uint32_t apiType = 0;
    std::uint32_t apiKey = 0;
    // The application's own pass begins at the first record, type 1.
    EXPECT_EQ(SubscriberGetNextDownload(&apiType, &apiKey), 0);
    EXPECT_EQ(apiType, 1u);

    // A reload request from the window is carried out by the link task.
    host.RequestRegisterReload(1);
    EXPECT_TRUE(g_library.reg.TakeReloadRequest());
    // A request with 0 after a pending one leaves nothing to take.
    host.RequestRegisterReload(1);
    host.RequestRegisterReload(0);
    EXPECT_FALSE(g_library.reg.TakeReloadRequest());
}

} // namespace
