// Browsing groups 21 to 26: the walks at both ends of each key space, typed
// keys at and past their limits, skip-and-list counts, paging, the cursors
// of each slot, the download gate and group 24's host part.
#include <gtest/gtest.h>

#include "om/pages/OmPages.h"
#include "om/pages/RegisterWalk.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

namespace {

using namespace pagesreg;
using regtest::CRecordBytes;

// The first line of a reply: the title of a page, or the whole short reply.
std::string Head(const std::string& reply)
{
    // Without a CR, find_first_of returns npos and substr keeps the whole reply.
    return reply.substr(0, reply.find_first_of("\r"));
}

// The caller pads the number itself: four digits for profiles, eight for SSIs and three for
// organizations.
std::string ProfileTitle(const char* number)
{
    return std::string("***************** Profile=") + number + " ******************";
}
std::string SsiTitle(const char* ssi)
{
    return std::string("*************** SSI=") + ssi + " ***************";
}
std::string OrganizationTitle(const char* number)
{
    return std::string("*************** Organization=") + number + " ****************";
}

// Keys at both ends of every key space.
void DownloadEdgeRegister()
{
    regtest::SetNetwork(kPrefixBits, kNetworkBase);
    // Organizations 0, 5 and 999 and profiles 0, 7 and 1999 are the lowest, a middle and the
    // highest typed key of each space, because 1000 and 2000 are refused.
    for (const std::uint16_t o : { 0, 5, 999 })
        Put(SUBSCRIBER_RECORD_ORGANIZATION, o, OrganizationBytes(o, "Org"));
    for (const std::uint16_t p : { 0, 7, 1999 })
        Put(SUBSCRIBER_RECORD_PROFILE, p, ProfileBase(p, 0, "Profile"));
    // SSIs 1, 3003 and kMaxSsi (16777215) all use profile 7. The lowest has user number 1 and host
    // part 1, the highest has kMaxUserNumber and kMaxIpHost. This puts a record at both ends of
    // all three indexes.
    CRecordBytes low = SsiBase(1, SSI_KIND_MOBILE, 7, 1, "Lowest");
    low.U32(12, 1);
    Put(SUBSCRIBER_RECORD_SSI, 1, low);
    CRecordBytes middle = SsiBase(3003, SSI_KIND_MOBILE, 7, 1234567, "Middle");
    middle.U32(12, 0x11);
    Put(SUBSCRIBER_RECORD_SSI, 3003, middle);
    CRecordBytes high = SsiBase(kMaxSsi, SSI_KIND_MOBILE, 7, kMaxUserNumber, "Highest");
    high.U32(12, kMaxIpHost);
    Put(SUBSCRIBER_RECORD_SSI, kMaxSsi, high);
    regtest::DownloadComplete();
}

// One line to run and the first line its reply must show.
struct Step {
    const char* line;
    std::string head;
};

class RegisterBrowseTest : public PagesTest {
protected:
    // The steps share slot 0's cursors, so each expected head depends on where the steps before it
    // left the cursor.
    void RunSteps(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
            EXPECT_EQ(Head(Run(step.line)), step.head) << step.line;
    }
    // Reads a stored cursor of a slot. Slot 0 is the client that Run uses.
    std::uint32_t Cursor(OmSlot::Cursor cursor, std::uint32_t slot = 0) { return terminal.Slot(slot).cursors[cursor]; }
};

// Typed profile keys take exactly four digits from 0000 to 1999 after one slash. "+" and "-" step
// to the next present profile from the cursor and report an end rather than pass 0000 or 1999.
TEST_F(RegisterBrowseTest, ProfilesWalkedAndTypedAtTheEnds)
{
    DownloadEdgeRegister();
    RunSteps({
        { "21", ProfileTitle("0000") },
        { "21/-", "First Profile reached!" },
        { "21/F", ProfileTitle("0000") },
        { "21/+", ProfileTitle("0007") },
        { "21/+", ProfileTitle("1999") },
        { "21/+", "Last Profile reached!" },
        { "21/-", ProfileTitle("0007") },
        { "21/-", ProfileTitle("0000") },
        { "21/1999", ProfileTitle("1999") },
        { "21/2000", "Invalid parameter" },
        { "21/0000", ProfileTitle("0000") },
        // An unconfigured number still becomes the cursor.
        { "21/0005", "Profile not configured!" },
        { "21/+", ProfileTitle("0007") },
        { "21/0005", "Profile not configured!" },
        { "21/-", ProfileTitle("0000") },
        { "21/", "Invalid parameter" },
        { "21/00a5", "Invalid parameter" },
        { "21/ 005", "Invalid parameter" },
        { "21/+005", "Invalid parameter" },
        { "21X0005", "Invalid parameter" },
        { "21/00050", "Invalid parameter" },
    });
}

// SSIs take eight digits from 00000001 to 16777215. A typed absent SSI such as 2 becomes the
// cursor, so "-" then lands on 1. The REG and REG/GROUP views take the same key rules, and a
// trailing blank is refused.
TEST_F(RegisterBrowseTest, SsisWalkedAndTypedAtTheEnds)
{
    DownloadEdgeRegister();
    RunSteps({
        // A fresh slot's cursor 0 is shown unchecked.
        { "22", "SSI=00000000 not setup!" },
        { "22/-", "First SSI reached!" },
        { "22/F", SsiTitle("00000001") },
        { "22/-", "First SSI reached!" },
        { "22/+", SsiTitle("00003003") },
        { "22/+", SsiTitle("16777215") },
        { "22/+", "Last SSI reached!" },
        { "22/-", SsiTitle("00003003") },
        { "22/00000000", "Invalid parameter" },
        { "22/16777216", "Invalid parameter" },
        { "22/16777215", SsiTitle("16777215") },
        { "22/00000002", "SSI=00000002 not setup!" },
        { "22/-", SsiTitle("00000001") },
        { "22/00000002/REG", "SSI=00000002 not setup!" },
        { "22/00003003/REG", "********** SSI=00003003 Registration **********" },
        { "22/00003003/REG/GROUP", "********************* SSI=00003003 Attached Groups *********************" },
        { "22/00000000/REG", "Invalid parameter" },
        { "22/16777216/REG/GROUP", "Invalid parameter" },
        { "22/00003003/RAG", "Invalid parameter" },
        { "22/00003003/REG/GROUP ", "Invalid parameter" },
    });
    // The last accepted line was 22/00003003/REG/GROUP. The refused lines after it leave the
    // cursor at 3003.
    EXPECT_EQ(Cursor(OmSlot::Ssi), 3003u) << "the per-SSI views set the SSI cursor";
}

// User numbers take seven digits, and both 0000000 and 9999999 are refused. "+" from the typed
// 9999998 still reaches 9999999, held by SSI 16777215, and its SSI page is shown. 0012345 is
// echoed without its leading zeros.
TEST_F(RegisterBrowseTest, UserNumbersWalkedAndTypedAtTheEnds)
{
    DownloadEdgeRegister();
    const std::string lowest = SsiTitle("00000001");
    RunSteps({
        { "23", "User Number=0 not setup!" },
        { "23/-", "First User Number reached!" },
        { "23/F", lowest },
        { "23/-", "First User Number reached!" },
        { "23/0000000", "Invalid parameter" },
        { "23/9999999", "Invalid parameter" },
        { "23/9999998", "User Number=9999998 not setup!" },
        // The walk reaches 9,999,999, which no typed key may name.
        { "23/+", SsiTitle("16777215") },
        { "23/+", "Last User Number reached!" },
        { "23/-", SsiTitle("00003003") },
        { "23/0012345", "User Number=12345 not setup!" },
    });
    // The cursor keeps the typed 12345 even though no SSI has that user number.
    EXPECT_EQ(Cursor(OmSlot::UserNumber), 12345u);
}

// Organization keys take exactly three digits, so both "1000" and "00" are refused.
TEST_F(RegisterBrowseTest, OrganizationsWalkedAndTypedAtTheEnds)
{
    DownloadEdgeRegister();
    RunSteps({
        { "26", OrganizationTitle("000") },
        { "26/-", "First Organization reached!" },
        { "26/F", OrganizationTitle("000") },
        { "26/+", OrganizationTitle("005") },
        { "26/999", OrganizationTitle("999") },
        { "26/+", "Last Organization reached!" },
        { "26/-", OrganizationTitle("005") },
        { "26/004", "Organization not configured!" },
        { "26/1000", "Invalid parameter" },
        { "26/00", "Invalid parameter" },
    });
}

// On an empty register "F" reports that nothing is present, "+" reports the last key, and group 26
// reports its cursor 0 as not configured.
TEST_F(RegisterBrowseTest, NothingPresent)
{
    regtest::DownloadComplete();
    RunSteps({
        { "21/F", "No Profiles present!" },
        { "22/F", "No SSI present!" },
        { "23/F", "No User Numbers present!" },
        { "24/F", "No IP Addresses present!" },
        { "26/F", "No Organizations present!" },
        { "22/+", "Last SSI reached!" },
        { "26", "Organization not configured!" },
    });
}

// The typed address's host part under the network prefix: 12 bits leave 20
// for the host; fewer leave host parts the IP index does not have; 32 and
// more are taken modulo 32, as the exports take them.
TEST_F(RegisterBrowseTest, AddressesKeyedByTheirHostPart)
{
    // The IP cursor is a host part: cursor 0 is shown as the network base 010.000.000.000. Each
    // octet must be typed as three digits of at most 255.
    DownloadEdgeRegister();
    const std::string lowest = SsiTitle("00000001");
    RunSteps({
        { "24", "IP Address=010.000.000.000 not setup!" },
        { "24/F", lowest },
        { "24/-", "First IP Address reached!" },
        { "24/010.000.000.005", "IP Address=010.000.000.005 not setup!" },
        { "24/-", lowest },
        { "24/010.015.255.255", SsiTitle("16777215") },
        { "24/+", "Last IP Address reached!" },
        // Only the host part counts: the network part is masked away.
        { "24/192.000.000.017", SsiTitle("00003003") },
        { "24/010.000.000.256", "Invalid parameter" },
        { "24/10.0.0.17", "Invalid parameter" },
    });
    EXPECT_EQ(Cursor(OmSlot::IpHostPart), 0x11u);

    struct PrefixCase {
        std::uint32_t bits;
        const char* line;
        std::string head;
    };
    const PrefixCase cases[] = {
        { 8, "24/010.016.000.000", "Invalid parameter" },
        { 8, "24/010.015.255.255", SsiTitle("16777215") },
        { 0, "24/000.000.000.001", lowest },
        { 0, "24/010.000.000.001", "Invalid parameter" },
        { 32, "24/010.000.000.001", "Invalid parameter" },
        { 44, "24/010.000.000.001", lowest },
    };
    // Each case starts from cursor 0x11. The list form then names the same address (the line after
    // "24/") with skip +00 and count 01, and it must be refused or accepted alike.
    for (const PrefixCase& c : cases) {
        regtest::SetNetwork(c.bits, kNetworkBase);
        terminal.Slot(0).cursors[OmSlot::IpHostPart] = 0x11;
        EXPECT_EQ(Head(Run(c.line)), c.head) << c.bits << " bits: " << c.line;
        if (c.head == "Invalid parameter") {
            EXPECT_EQ(Cursor(OmSlot::IpHostPart), 0x11u) << "a refused host part leaves the cursor alone";
        }
        regtest::SetNetwork(c.bits, kNetworkBase);
        // A refused reply's head is shorter than 35 characters, so substr returns it whole.
        EXPECT_EQ(Head(Run(std::string("24/L/") + (c.line + 3) + "/+00/01")).substr(0, 35),
            c.head == "Invalid parameter" ? "Invalid parameter" : "****************************** IP: ")
            << c.bits << " bits, list form";
    }
}

// Profiles 1 to 100 configured.
void DownloadHundredProfiles()
{
    // A hundred present profiles give more than three list pages of 30.
    for (std::uint16_t p = 1; p <= 100; ++p)
        Put(SUBSCRIBER_RECORD_PROFILE, p, ProfileBase(p, 0, "P"));
    regtest::DownloadComplete();
}

// The profile numbers a list page shows, in order.
std::vector<int> ListedProfiles(const std::string& reply)
{
    // Text before the first CR is never looked at. line < 3 then skips the next two lines, so the
    // title and two heading lines are passed over. A row counts only if its fifth character is
    // ':', and its first four characters give the number.
    std::vector<int> numbers;
    std::size_t at = 0;
    int line = 0;
    while ((at = reply.find('\r', at)) != std::string::npos) {
        ++at;
        if (++line < 3 || at + 5 > reply.size() || reply[at + 4] != ':')
            continue;
        numbers.push_back(std::stoi(reply.substr(at, 4)));
    }
    return numbers;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// "L" lists 30 profiles from the cursor. "L+" and "L-" move the cursor by 30 present profiles.
TEST_F(RegisterBrowseTest, PagingMovesByOnePageOfPresentRecords)
{
    DownloadHundredProfiles();
    Run("21/0001");
    EXPECT_EQ(ListedProfiles(Run("21/L")), Range(1, 30));
    EXPECT_EQ(Cursor(OmSlot::Profile), 1u);
    EXPECT_EQ(ListedProfiles(Run("21/L+")), Range(31, 60));
    EXPECT_EQ(Cursor(OmSlot::Profile), 31u);
    EXPECT_EQ(ListedProfiles(Run("21/L+")), Range(61, 90));
    EXPECT_EQ(ListedProfiles(Run("21/L-")), Range(31, 60));
    EXPECT_EQ(ListedProfiles(Run("21/L-")), Range(1, 30));
    // Below the first present key the walk stops at the floor.
    EXPECT_EQ(ListedProfiles(Run("21/L-")), Range(1, 30));
    // Stepping back 30 from 1 passes the first present key and stops at floor 0, which still lists
    // 1 to 30.
    EXPECT_EQ(Cursor(OmSlot::Profile), 0u);
    EXPECT_EQ(ListedProfiles(Run("21/LF")), Range(1, 30));
    Run("21/0095");
    // From 95 the step of 30 runs out after 100 and stops at the bound 1999, where nothing is
    // listed.
    EXPECT_EQ(ListedProfiles(Run("21/L+")), std::vector<int> {});
    EXPECT_EQ(Cursor(OmSlot::Profile), 1999u) << "a walk that reaches the bound starts the list there";
}

// The skip is at most 50 and the count at most 50. The start key counts as skipped only when
// present: +05 from 0001 and from absent 0000 both land on 0006. -50 from 0050 stops at floor 0,
// and +05 from absent 1999 stops at the bound.
TEST_F(RegisterBrowseTest, SkipAndListCountsAndLimits)
{
    DownloadHundredProfiles();
    struct Case {
        const char* line;
        int first; // the first profile listed; -1: refused
        int count;
        std::uint32_t cursor;
    };
    const Case cases[] = {
        { "21/L/0001/+00/10", 1, 10, 1 },
        { "21/L/0001/+05/10", 6, 10, 6 },
        { "21/L/0001/+50/10", 51, 10, 51 },
        { "21/L/0001/+51/10", -1, 0, 0 },
        { "21/L/0000/+05/10", 6, 10, 6 },
        { "21/L/0050/-05/10", 45, 10, 45 },
        { "21/L/0050/-50/10", 1, 10, 0 },
        { "21/L/0050/-00/10", 50, 10, 50 },
        { "21/L/0001/+00/46", 1, 46, 1 },
        { "21/L/0001/+00/50", 1, 50, 1 },
        { "21/L/0001/+00/51", -1, 0, 0 },
        { "21/L/0001/+05/00", 0, 0, 6 },
        { "21/L/0001/*05/10", -1, 0, 0 },
        { "21/L/0001/ 05/10", -1, 0, 0 },
        { "21/L/0001X+05/10", -1, 0, 0 },
        { "21/L/0001/+05X10", -1, 0, 0 },
        { "21/L/2000/+05/10", -1, 0, 0 },
        { "21/L/1999/+05/10", 0, 0, 1999 },
    };
    for (const Case& c : cases) {
        // Each case begins with cursor 0, so the cursor checked afterwards comes from that case
        // alone.
        terminal.Slot(0).cursors[OmSlot::Profile] = 0;
        const std::string reply = Run(c.line);
        if (c.first < 0) {
            EXPECT_EQ(reply, "Invalid parameter\r\n") << c.line;
            continue;
        }
        const std::vector<int> listed = ListedProfiles(reply);
        // A count of 00 lists nothing, yet the skip still moves the cursor (case +05/00 leaves it
        // at 6).
        EXPECT_EQ(listed, c.count == 0 ? std::vector<int> {} : Range(c.first, c.first + c.count - 1)) << c.line;
        EXPECT_EQ(Cursor(OmSlot::Profile), c.cursor) << c.line;
    }
}

// The SSI-side list groups refuse a count of 46, which profiles accept, while 45 still lists. A
// one-digit count and wrong separators are refused as well.
TEST_F(RegisterBrowseTest, SkipAndListLineLimitsOfTheSsiGroups)
{
    DownloadEdgeRegister();
    for (const char* line :
        { "22/L/00000001/+00/46", "23/L/0000001/+00/46", "24/L/010.000.000.001/+00/46", "22/L/00000001/+51/10",
            "22/L/00000001/-05/1", "23/L/0000001X+00/10", "24/L/010.000.000.001/+00X10", "26/L/005X+00/10" })
        EXPECT_EQ(Run(line), "Invalid parameter\r\n") << line;
    const std::string ssiTitle = "********************************* SSI: ";
    EXPECT_EQ(Head(Run("22/L/00000001/+00/45")).substr(0, ssiTitle.size()), ssiTitle);
    // Forward from 1 the second present SSI is 3003; backward from the top
    // the first present one below it is 3003 too.
    EXPECT_EQ(Head(Run("22/L/00000001/+01/01")), ssiTitle + "00003003 **********************************");
    EXPECT_EQ(Head(Run("22/L/16777215/-01/01")), ssiTitle + "00003003 **********************************");
    // Forward from the top, the walk stops at the bound, and the list starts at 16777215 itself.
    EXPECT_EQ(Head(Run("22/L/16777215/+05/01")), ssiTitle + "16777215 **********************************");
    // From absent 9999998, one step forward reaches 9999999, the highest SSI's user number.
    EXPECT_EQ(Head(Run("23/L/9999998/+01/01")),
        "****************************** User Number: 9999999 ******************************");
}

// With organizations 1, 2, 4 and 999, these cases cover the walks that hit the bound 999 and the
// floor 000.
TEST_F(RegisterBrowseTest, OrganizationListsAtTheBoundAndTheFloor)
{
    for (const std::uint16_t o : { 1, 2, 4, 999 })
        Put(SUBSCRIBER_RECORD_ORGANIZATION, o, OrganizationBytes(o, "Org"));
    regtest::DownloadComplete();
    const std::string list = Run("26/L/999/+05/10");
    EXPECT_EQ(Head(list), "*********** Organization: 999 ***********");
    EXPECT_NE(list.find("\r999     0     0  Org"), std::string::npos) << Visible(list);
    // Back 50 from 005 passes 4, 2 and 1 and stops at floor 000, which becomes the cursor.
    EXPECT_EQ(Head(Run("26/L/005/-50/10")), "*********** Organization: 000 ***********");
    EXPECT_EQ(terminal.Slot(0).cursors[OmSlot::Organization], 0u);
    // The absent start 005 is not counted, so two steps back pass 4 and land on 2.
    EXPECT_EQ(Head(Run("26/L/005/-02/10")), "*********** Organization: 002 ***********");
    // Nothing is at 998, so the list starts at 999 and holds one row.
    const std::string above = Run("26/L/998/+00/10");
    EXPECT_EQ(std::count(above.begin(), above.end(), '\r'), 4) << "three heading lines and one record";
    const std::string empty = Run("21/LF");
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\r'), 3) << "a list with nothing to show has its heading only";
}

TEST_F(RegisterBrowseTest, CursorsBelongToTheirSlotAndOutliveTheClient)
{
    DownloadEdgeRegister();
    EXPECT_EQ(Head(Run("21/1999")), ProfileTitle("1999"));
    EXPECT_EQ(Head(Run("26/005")), OrganizationTitle("005"));
    EXPECT_EQ(Head(Run("22/00003003")), SsiTitle("00003003"));
    EXPECT_EQ(Head(Run("23/1234567")), SsiTitle("00003003"));
    EXPECT_EQ(Head(Run("24/010.000.000.017")), SsiTitle("00003003"));
    // The cursor array holds organization 5, profile 1999, SSI 3003, user number 1234567 and host
    // part 0x11, each set by one of the lines above.
    const std::array<std::uint32_t, OmSlot::CursorCount> expected { 5, 1999, 3003, 1234567, 0x11 };
    EXPECT_EQ(terminal.Slot(0).cursors, expected);

    // Config.txt's slot 5 and another client's slot keep cursors of their own.
    EXPECT_EQ(Head(Dispatched("21", kOmConfigFileSlot)), ProfileTitle("0000"));
    EXPECT_EQ(Head(Dispatched("21/+", kOmConfigFileSlot)), ProfileTitle("0007"));
    terminal.Slot(3).pinAccepted = true;
    EXPECT_EQ(Head(Dispatched("21", 3)), ProfileTitle("0000"));
    EXPECT_EQ(terminal.Slot(kOmConfigFileSlot).cursors[OmSlot::Profile], 7u);
    EXPECT_EQ(terminal.Slot(0).cursors, expected);

    // A new client on slot 0 goes on where the last one left.
    terminal.SetCurrentSlot(0);
    // Closing the connection and connecting a new client on slot 0 keeps the slot's cursors. The
    // new client's welcome is taken off and dropped before its lines run.
    EXPECT_EQ(Run("A411-"), "Connection closed!!!\r\n");
    client = fake.Connect(0x0A010204);
    terminal.Poll();
    fake.TakeSent(client);
    EXPECT_EQ(Head(Run("21")), ProfileTitle("1999"));
    // From 3003 the step back reaches 1; from organization 5 the step forward reaches 999.
    EXPECT_EQ(Head(Run("22/-")), SsiTitle("00000001"));
    EXPECT_EQ(Head(Run("26/+")), OrganizationTitle("999"));
}

// Until the download completes, groups 21 and 22 answer any line, even a malformed one, with the
// in-progress reply. Groups 23, 24 and 26 answer from what the tables already hold.
TEST_F(RegisterBrowseTest, ProfilesAndSsisWaitForTheDownload)
{
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 5, OrganizationBytes(5, "Early"));
    Put(SUBSCRIBER_RECORD_PROFILE, 7, ProfileBase(7, 5, "Early"));
    CRecordBytes early = SsiBase(3003, SSI_KIND_MOBILE, 7, 1234567, "Early");
    early.U32(12, 0x11);
    Put(SUBSCRIBER_RECORD_SSI, 3003, early);
    for (const char* line :
        { "21", "21/F", "21/0007", "21/0007/CELL", "21/rubbish", "22", "22/00003003", "22/00003003/GROUPINCL", "22/x" })
        EXPECT_EQ(Run(line), "Subscriber Register download in progress!\r\n") << line;
    // The other groups answer from what the tables hold.
    EXPECT_EQ(Head(Run("23/F")), SsiTitle("00003003"));
    EXPECT_EQ(Head(Run("24/F")), SsiTitle("00003003"));
    EXPECT_EQ(Head(Run("26/F")), OrganizationTitle("005"));
    EXPECT_EQ(Run("23/xyz"), "Invalid parameter\r\n");
    regtest::DownloadComplete();
    EXPECT_EQ(Head(Run("21/F")), ProfileTitle("0007"));
    EXPECT_EQ(Head(Run("22/F")), SsiTitle("00003003"));
    // Once the download is complete, a malformed 22 line gets the ordinary refusal.
    EXPECT_EQ(Run("22/x"), "Invalid parameter\r\n");
}

// Index entries the store never leaves: one that leads to a free record,
// one to a record of another SSI.
TEST_F(RegisterBrowseTest, LookUpOfSpoiltIndexEntries)
{
    // Entry 42 is pointed at 3003's record and entry 43 at slot 9999, which holds no record. The
    // lookups report each case along with the record slot.
    DownloadEdgeRegister();
    CSubscriberRegister& reg = g_library.reg.Register();
    const int middle = reg.subscribers.SlotOfSsi(3003);
    ASSERT_GE(middle, 0);
    // The index is exposed read-only, so const_cast is used, and the writes happen under the write
    // lock.
    auto* index = const_cast<std::uint16_t*>(reg.subscribers.SsiIndex());
    {
        const CRegisterWriteLock lock(reg);
        index[42] = static_cast<std::uint16_t>(middle);
        index[43] = 9999;
    }
    const std::string slot = std::to_string(middle);
    EXPECT_EQ(Run("22/00000042"), "Error: Record SSI mismatch! [SubIx=" + slot + "]\r\n");
    EXPECT_EQ(Run("22/00000043/REG"), "Error: Record not configured! [SubIx=9999]\r\n");
    // The walks take presence from the raw entries, as the pages find them.
    EXPECT_EQ(Run("22/00000041"), "SSI=00000041 not setup!\r\n");
    // The typed absent 41 becomes the cursor, so "+" meets 42 and then 43 before reaching 3003.
    EXPECT_EQ(Run("22/+"), "Error: Record SSI mismatch! [SubIx=" + slot + "]\r\n");
    EXPECT_EQ(Run("22/+"), "Error: Record not configured! [SubIx=9999]\r\n");
    EXPECT_EQ(Head(Run("22/+")), SsiTitle("00003003"));
    {
        const CRegisterWriteLock lock(reg);
        // Both entries are set back to kNoSlot, so the register is left as the store keeps it.
        index[42] = CSubscriberTable::kNoSlot;
        index[43] = CSubscriberTable::kNoSlot;
    }
}

// A walk over a whole index holds the register lock for one chunk of keys
// at a time, so that a download record or a reset waits at most one chunk.
TEST_F(RegisterBrowseTest, LongWalksHoldTheLockOneChunkAtATime)
{
    // Each walk visits the present keys between from and to, both ends included and in either
    // direction. A callback that returns true goes on, and a walk that is never stopped returns
    // kOmNoKey.
    DownloadEdgeRegister();
    struct WalkCase {
        OmKeyPresence presence;
        std::uint32_t from;
        std::uint32_t to;
        std::vector<std::uint32_t> keys;
    };
    const WalkCase cases[] = {
        { OmKeyPresence::Ssi, 0, kMaxSsi, { 1, 3003, kMaxSsi } },
        { OmKeyPresence::Ssi, kMaxSsi, 0, { kMaxSsi, 3003, 1 } },
        { OmKeyPresence::UserNumber, 0, kMaxUserNumber, { 1, 1234567, kMaxUserNumber } },
        { OmKeyPresence::IpHost, kMaxIpHost, 1, { kMaxIpHost, 0x11, 1 } },
        { OmKeyPresence::Ssi, 2, 3002, {} },
        { OmKeyPresence::Profile, 1999, 0, { 1999, 7, 0 } },
    };
    for (const WalkCase& c : cases) {
        COmRegisterAccess access { g_library.reg.Register() };
        std::vector<std::uint32_t> keys;
        EXPECT_EQ(OmWalkKeys(access, c.presence, c.from, c.to,
                      [&keys](const CSubscriberRegister&, std::uint32_t key) {
                          keys.push_back(key);
                          return true;
                      }),
            kOmNoKey);
        EXPECT_EQ(keys, c.keys) << c.from << " to " << c.to;
        // span is the number of keys crossed less one, so for 0 to kMaxSsi the walk pauses kMaxSsi
        // / kOmWalkChunk times.
        const std::uint32_t span = c.from < c.to ? c.to - c.from : c.from - c.to;
        EXPECT_EQ(access.Pauses(), span / kOmWalkChunk) << c.from << " to " << c.to;
    }

    COmRegisterAccess access { g_library.reg.Register() };
    const CSubscriberRegister& reg = access.Register();
    // The check view reads all three tables from slot 0 and all three indexes. With the access
    // passed in, a check over the whole indexes pauses (size - 1) / kOmWalkChunk times for each
    // index.
    RegisterCheckView view;
    view.organizations = &reg.organizations.Slot(0);
    view.profiles = &reg.profiles.Slot(0);
    view.ssis = &reg.subscribers.Slot(0);
    view.ssiIndex = reg.subscribers.SsiIndex();
    view.userNumberIndex = reg.subscribers.UserNumberIndex();
    view.ipHostIndex = reg.subscribers.IpHostIndex();
    OmReply reply;
    OmCheckRegister(view, reply, &access);
    EXPECT_EQ(access.Pauses(),
        (kSsiIndexSize - 1) / kOmWalkChunk + (kUserNumberIndexSize - 1) / kOmWalkChunk
            + (kIpHostIndexSize - 1) / kOmWalkChunk);
}

} // namespace
