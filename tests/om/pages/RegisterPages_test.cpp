// Group 20: the summary, the reload request, the consistency check on small
// and full-size registers with planted inconsistencies, and the queue page.
#include <gtest/gtest.h>

#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/RegisterFixture.h"
#include "tests/register/RegisterLibrarySupport.h"
#include "textlib/Numbers.h"

namespace {

using namespace regtest;

// Two organizations, two profiles, one SSI of each kind and a registration.
void DownloadSmallRegister()
{
    // Each record goes through the download path. The summary and check pages below are read only
    // after DownloadComplete ends the download.
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 1, Organization(1)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 2, Organization(2)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_PROFILE, 5, Profile(5, 1)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_PROFILE, 6, Profile(6, 2)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 3003, Ssi(3003, SSI_KIND_MOBILE, 5, 1234567, 0x11)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 4001, Ssi(4001, SSI_KIND_GROUP, 5, 2000001)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 5001, Ssi(5001, SSI_KIND_APPLICATION, 6)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 6001, Ssi(6001, SSI_KIND_DIAL_IN, 6)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 7001, Ssi(7001, SSI_KIND_EMERGENCY, 5)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_REGISTRATION, 3003, Registration(3003, 3)));
    DownloadComplete();
}

using RegisterPagesTest = PagesTest;

TEST_F(RegisterPagesTest, SummaryBeforeAndAfterADownload)
{
    // The empty and the downloaded summaries are compared against separate golden files.
    ExpectGolden("register-summary-empty.txt", Run("20"));
    DownloadSmallRegister();
    ExpectGolden("register-summary.txt", Run("20"));
}

TEST_F(RegisterPagesTest, CheckOfConsistentTablesCountsWhatTheSummaryShows)
{
    DownloadSmallRegister();
    ExpectGolden("register-check-consistent.txt", Run("20/CHECK"));
    OmReply reply;
    // Calls the check on the library's register directly, so its counts can be set against the
    // store's own counters taken just below.
    const RegisterCheckCounts counts = OmCheckLibraryRegister(g_library.reg.Register(), reply);
    SubscriberCounters counters;
    std::uint32_t organizations = 0, profiles = 0;
    {
        const CRegisterReadLock lock(g_library.reg.Register());
        counters = g_library.reg.Register().subscribers.Counters();
        organizations = g_library.reg.Register().organizations.Count();
        profiles = g_library.reg.Register().profiles.Count();
    }
    EXPECT_EQ(counts.organizations, organizations);
    EXPECT_EQ(counts.profiles, profiles);
    EXPECT_EQ(counts.subscribers, counters.ssiRecords);
    // The check's ssiIndex count must equal the counters' byKind value.
    EXPECT_EQ(counts.ssiIndex, counters.byKind);
    EXPECT_EQ(counts.userNumberIndex, counters.userNumbers);
    EXPECT_EQ(counts.ipHostIndex, counters.ipHosts);
    EXPECT_EQ(counts.mobile, counters.mobile);
    EXPECT_EQ(counts.group, counters.group);
    EXPECT_EQ(counts.application, counters.application);
    EXPECT_EQ(counts.dialIn, counters.dialIn);
    EXPECT_EQ(counts.emergency, counters.emergency);
}

TEST_F(RegisterPagesTest, ReloadRequest)
{
    EXPECT_EQ(Run("20/RELOAD"), "Subscriber Register reload from Gateway requested!\r\n");
    // The reload form only records a request; TakeReloadRequest reports and consumes it.
    EXPECT_TRUE(g_library.reg.Download().TakeReloadRequest());
    // Forms are exact and case-sensitive. A trailing slash, lower case, extra letters, "20/QUEUE"
    // (the queue page answers to "20/QUE") and a three-digit group are all refused.
    for (const char* line : { "20/", "20/reload", "20/CHECKX", "20/QUEUE", "200" })
        EXPECT_EQ(Run(line), "Invalid parameter\r\n") << line;
}

// One inconsistency of each kind the check knows, on a small register.
TEST(RegisterCheck, FindsOneInconsistencyOfEachKind)
{
    CRegisterFixture reg;
    reg.AddOrganization(1);
    reg.AddOrganization(3);
    // The organization in slot 3 claims number 4, a record whose number disagrees with its slot.
    reg.organizations[3].number = 4;
    reg.AddProfile(5);
    reg.AddProfile(7);
    // Likewise profile slot 7 claims number 70.
    reg.profiles[7].number = 70;
    reg.AddSsi(0, 3003, SSI_KIND_MOBILE, 5, 1234567, 0x11);
    reg.AddSsi(1, 4001, SSI_KIND_GROUP, 2000);    // no such profile number
    reg.AddSsi(2, 5001, SSI_KIND_APPLICATION, 6); // profile 6 not in use
    reg.AddSsi(3, 6001, SSI_KIND_DIAL_IN, 5, 2000002);
    reg.AddSsi(4, 7001, SSI_KIND_EMERGENCY, 5);
    // Kind 3 is none of the five named kinds, so it counts as a record but in no per-kind count.
    reg.AddSsi(5, 8001, 3, 5);    // a kind counted only as a record
    reg.ssiIndex[42] = 0;         // slot 0 holds another SSI
    reg.userNumberIndex[999] = 3; // slot 3 holds another user number
    reg.ipHostIndex[0xFFFFF] = 7; // slot 7 is not in use
    reg.ssiIndex[43] = 12345;     // no record: neither counted nor checked
    // Like entry 43, user number 1000 points past the slot table.
    reg.userNumberIndex[1000] = 10000;

    OmReply reply;
    const RegisterCheckCounts counts = OmCheckRegister(reg.View(), reply);
    ExpectGolden("register-check-errors.txt", Str(reply));
    // The fields are in the order compared above (organizations, profiles, subscribers, ssiIndex,
    // userNumberIndex, ipHostIndex, then the five kinds). Index entries that point into the slot
    // table are counted even when wrong; entries 43 and 1000 point beyond it and are not. That
    // gives ssiIndex 6 + 42 = 7, userNumberIndex 1234567, 2000002 and 999 = 3, and ipHostIndex
    // 0x11 and 0xFFFFF = 2. Mismatched organizations and profiles still count as in use.
    const RegisterCheckCounts expected { 2, 2, 6, 7, 3, 2, 1, 1, 1, 1, 1 };
    EXPECT_EQ(counts, expected);
}

TEST(RegisterCheck, FullSizeRegisterFindsEachPlantedInconsistency)
{
    CRegisterFixture reg;
    for (std::uint16_t n = 0; n < kOrganizationCount; ++n)
        reg.AddOrganization(n);
    for (std::uint16_t n = 0; n < kProfileCount; ++n)
        reg.AddProfile(n);
    const std::uint8_t kinds[]
        = { SSI_KIND_MOBILE, SSI_KIND_GROUP, SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN, SSI_KIND_EMERGENCY };
    std::uint32_t mobiles = 0;
    for (std::uint16_t slot = 0; slot < kSubscriberSlots; ++slot) {
        // Kinds cycle every five slots, so each slot divisible by 5 is a mobile, and only mobiles
        // get an IP host, 100 + slot.
        const std::uint8_t kind = kinds[slot % 5];
        const std::uint32_t ipHost = kind == SSI_KIND_MOBILE ? 100u + slot : 0u;
        mobiles += kind == SSI_KIND_MOBILE;
        // SSIs step by 1597 from 1000 and user numbers by 3 from 1000000, so no two slots share an
        // index entry; the profile is slot modulo the profile count.
        reg.AddSsi(slot, 1000u + 1597u * slot, kind, static_cast<std::uint16_t>(slot % kProfileCount),
            1000000u + 3u * slot, ipHost);
    }
    reg.organizations[500].number = 501;
    reg.profiles[1500].number = 1499;
    reg.ssis[77].profile = 2500;
    reg.profiles[1999].inUse = 0; // used by slots 1999, 3999, ...
    reg.ssiIndex[42] = 9000;
    reg.ssis[9995].inUse = 0; // a mobile: its three index entries lead nowhere
    reg.userNumberIndex[999] = 5;
    reg.ipHostIndex[0xFFFFF] = 6;

    OmReply reply;
    const RegisterCheckCounts counts = OmCheckRegister(reg.View(), reply);
    // The expected texts use the fixture's formulas. For slot 9995: SSI 1000 + 1597 * 9995 =
    // 15963015, user number 1000000 + 29985 = 1029985, and IP host 100 + 9995 = 10095 = 0x276F,
    // printed as 000.000.039.111.
    const std::string ssi9995 = std::to_string(1000u + 1597u * 9995);
    const std::string user9995 = std::to_string(1000000u + 3u * 9995);
    // Errors come in table order: organizations, profiles, SSI profile references, then the SSI,
    // user-number and IP-host indexes. Within each, entries appear by ascending slot or index
    // position. 0xFFFFF prints as 000.015.255.255.
    const std::string errors = "Error:  OrgNo=500\r"
                               "Error:  ProfNo=1500\r"
                               "Error:  SubIx=77  ProfNo=2500\r"
                               "Error:  SubIx=1999  ProfNo=1999\r"
                               "Error:  SubIx=3999  ProfNo=1999\r"
                               "Error:  SubIx=5999  ProfNo=1999\r"
                               "Error:  SubIx=7999  ProfNo=1999\r"
                               "Error:  SubIx=9999  ProfNo=1999\r"
                               "Error:  SSI=42  SubIx=9000\r"
                               "Error:  SSI="
        + ssi9995
        + "  SubIx=9995\r"
          "Error:  UserNo=999  SubIx=5\r"
          "Error:  UserNo="
        + user9995
        + "  SubIx=9995\r"
          "Error:  IpAddr=000.000.039.111  SubIx=9995\r"
          "Error:  IpAddr=000.015.255.255  SubIx=6\r"
          "Counts:\r";
    EXPECT_EQ(Str(reply).substr(0, errors.size()), errors);
    EXPECT_EQ(counts.organizations, 1000u);
    // Profile 1999 is out of use, giving 1999; the mismatched profile 1500 still counts.
    EXPECT_EQ(counts.profiles, 1999u);
    EXPECT_EQ(counts.subscribers, 9999u);
    // 10000 real entries plus the stray entry 42 give 10001. The three entries that lead to the
    // freed slot 9995 are still counted, and the user-number index follows the same sum.
    EXPECT_EQ(counts.ssiIndex, 10001u);
    EXPECT_EQ(counts.userNumberIndex, 10001u);
    // The stray 0xFFFFF entry adds one IP-host entry, while freeing slot 9995, a mobile, removes
    // one mobile record.
    EXPECT_EQ(counts.ipHostIndex, mobiles + 1);
    EXPECT_EQ(counts.mobile, mobiles - 1);
}

TEST(RegisterCheck, MoreErrorsThanFitAreCutAtTheReplySizeAndStillCounted)
{
    CRegisterFixture reg;
    // Every SSI names profile 3000 while no profile is in use, so each slot produces an error
    // line, far more than one reply holds.
    for (std::uint16_t slot = 0; slot < kSubscriberSlots; ++slot)
        reg.AddSsi(slot, 1u + slot, SSI_KIND_GROUP, 3000);
    // The reply already holds a header, so the check appends after existing text.
    OmReply reply = "***** Subscriber Register *****\r";
    const RegisterCheckCounts counts = OmCheckRegister(reg.View(), reply);
    // Output stops exactly at the reply capacity, yet the counts still cover every slot.
    EXPECT_EQ(reply.Length(), kOmReplyCapacity);
    EXPECT_EQ(counts.subscribers, kSubscriberSlots);
    EXPECT_EQ(counts.ssiIndex, kSubscriberSlots);
    OmReply framed = reply;
    // Framing a full reply keeps its length at capacity and still ends it with "\r\n".
    COmTerminal::TerminateReply(framed);
    EXPECT_EQ(Str(framed).substr(kOmReplyCapacity - 2), "\r\n");
}

TEST_F(RegisterPagesTest, QueuePageShowsThePositionsOfTheThreeQueues)
{
    DownloadSmallRegister();
    CRegisterDownload& download = g_library.reg.Download();
    // Positions are read before the actions, so the expected values are offsets from them taken
    // modulo each queue's size.
    const std::uint32_t commandsIn = download.Commands().WriteIndex();
    const std::uint32_t messagesIn = download.Messages().WriteIndex();
    const auto ringBefore = download.GetRingPositions();
    for (const char* line : { "51/21/0005/DESCR/A", "51/21/0005/DESCR/B", "51/21/0005/DESCR/C" })
        Run(line);
    CBoundedString<128> taken;
    ASSERT_TRUE(download.Commands().Get(taken));
    // Three gateway messages (put 9, delete 9, put 8) pass through the message queue and are all
    // processed, so its input and output indexes both move by 3.
    UpdateRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 9, Organization(9)));
    UpdateRecord(DeleteMessage(SUBSCRIBER_RECORD_ORGANIZATION, 9));
    download.ProcessQueuedMessages();
    ASSERT_EQ(SubscriberInitDownload(), 0);
    UpdateRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 8, Organization(8)));
    download.ProcessQueuedMessages();

    auto position = [](const char* label, std::uint32_t value) {
        return std::string(label) + Str(FormatUIntRightAligned(value, 6)) + "\r";
    };
    const std::uint32_t ringSize = CRegisterUpdateRing::kEntries;
    const std::string expected = "** Subscriber Queues **\r"
                                 "Gateway in:\r"
        + position("Input Index.....:", (messagesIn + 3) % CRegisterMessageQueue::kSlots)
        + position("Output Index....:", (messagesIn + 3) % CRegisterMessageQueue::kSlots) + "API/GUI out:\r"
        + position("Input Index.....:", (ringBefore.write + 3) % ringSize)
        + position("API Output Index:", (ringBefore.write + 2) % ringSize)
        + position("GUI Output Index:", ringBefore.gui) + "Command out:\r"
        + position("Input Index.....:", (commandsIn + 3) % COmCommandQueue::kSlots)
        + position("Output Index....:", (commandsIn + 1) % COmCommandQueue::kSlots) + "\n";
    // Both sides go through Visible before comparing.
    EXPECT_EQ(Visible(Run("20/QUE")), Visible(expected));
}

} // namespace
