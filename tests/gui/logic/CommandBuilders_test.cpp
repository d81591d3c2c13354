// The register change lines built from edited records: the exact lines per
// field and kind, the single-line commands, refused lines and their marks,
// and the core's real command queue as the sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>

#include "CommandLineTables.h"
#include "CommandTestSupport.h"
#include "gui/host/GuiCoreAccess.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "textlib/Addresses.h"

using namespace guitest;

namespace {

// Each case changes the edited copy, the stored copy or both from the same base profile. The
// builder must offer exactly the table's lines in order, count them in LinesQueued, and keep every
// line within 128 characters.
class ProfileLines : public ::testing::TestWithParam<ProfileLineCase> { };

TEST_P(ProfileLines, AreExactlyTheTable)
{
    const ProfileLineCase& c = GetParam();
    ProfileRecord edited = BaseProfile();
    ProfileRecord stored = BaseProfile();
    c.change(edited, stored);
    CRecordingSink sink;
    CCommandBuilders commands(sink.Sink());
    EXPECT_TRUE(commands.SendProfileChanges(edited, stored, c.sendAll));
    EXPECT_EQ(sink.queued, c.lines);
    EXPECT_EQ(commands.LinesQueued(), c.lines.size());
    for (const std::string& line : sink.queued)
        EXPECT_LE(line.size(), 128u) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileLines, ::testing::ValuesIn(ProfileLineCases()),
    [](const auto& info) { return std::string(info.param.name); });

class SsiLines : public ::testing::TestWithParam<SsiLineCase> { };

TEST_P(SsiLines, AreExactlyTheTable)
{
    const SsiLineCase& c = GetParam();
    SsiRecord edited = BaseSsi(c.kind);
    SsiRecord stored = BaseSsi(c.kind);
    c.change(edited, stored);
    CRecordingSink sink;
    CCommandBuilders commands(sink.Sink());
    EXPECT_TRUE(commands.SendSubscriberChanges(edited, stored, c.sendAll));
    EXPECT_EQ(sink.queued, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, SsiLines, ::testing::ValuesIn(SsiLineCases()),
    [](const auto& info) { return std::string(info.param.name); });

// Profile keys are written with four digits and subscriber keys with eight; 16777215 already fills
// eight. An empty description still sends "ADD/", with nothing after the slash.
TEST(CommandBuilders, SingleLineCommands)
{
    CRecordingSink sink;
    CCommandBuilders commands(sink.Sink());
    EXPECT_EQ(commands.SendDeleteProfile(7), 0);
    EXPECT_EQ(commands.SendDeleteProfile(1999), 0);
    EXPECT_EQ(commands.SendDeleteSubscriber(16777215), 0);
    EXPECT_EQ(commands.SendSecuritySetClear(1234), 0);
    EXPECT_EQ(commands.SendSecuritySetRenew(1), 0);
    ProfileRecord profile = BaseProfile();
    SetText(profile.description, "");
    EXPECT_TRUE(commands.SendAddProfile(profile));
    EXPECT_EQ(sink.queued,
        (std::vector<std::string> { "21/0007/DEL", "21/1999/DEL", "22/16777215/DEL", "22/00001234/SECSET/C",
            "22/00000001/SECSET/R", "21/0007/ADD/" }));

    // With every line refused, the int-returning calls hand back the sink's -3 unchanged and the
    // bool-returning ones give false.
    sink.refuseAll = true;
    EXPECT_EQ(commands.SendDeleteSubscriber(5), -3) << "the sink's code comes back unchanged";
    EXPECT_FALSE(commands.SendAddProfile(profile));
}

TEST(CommandBuilders, AddSubscriberByKind)
{
    // Kinds 1 to 7 map to the letters M, G, V, P, A, D and E. V and P carry no further fields, and
    // M also carries its IP address written as zero-padded triples.
    const struct {
        std::uint8_t kind;
        const char* line;
    } cases[] = {
        { 1, "22/00001234/ADD/M/0005/1234567/000.000.010.001" },
        { 2, "22/00001234/ADD/G/0005/1234567" },
        { 3, "22/00001234/ADD/V" },
        { 4, "22/00001234/ADD/P" },
        { 5, "22/00001234/ADD/A/0005/1234567" },
        { 6, "22/00001234/ADD/D/0005/1234567" },
        { 7, "22/00001234/ADD/E/0005/1234567" },
    };
    for (const auto& c : cases) {
        CRecordingSink sink;
        CCommandBuilders commands(sink.Sink());
        EXPECT_TRUE(commands.SendAddSubscriber(BaseSsi(c.kind)));
        EXPECT_EQ(sink.queued, std::vector<std::string> { c.line }) << int { c.kind };
    }
    // Kinds 0, 8 and 255 have no ADD form: the call gives false and offers nothing to the sink.
    for (const std::uint8_t kind : { 0, 8, 255 }) {
        CRecordingSink sink;
        CCommandBuilders commands(sink.Sink());
        EXPECT_FALSE(commands.SendAddSubscriber(BaseSsi(kind))) << int { kind };
        EXPECT_TRUE(sink.offered.empty()) << "a kind without an ADD form sends nothing";
    }
}

TEST(CommandBuilders, LongTextsStayWithinTheLine)
{
    ProfileRecord edited = BaseProfile();
    ProfileRecord stored = BaseProfile();
    SetText(edited.description, std::string(24, 'x'));
    // The length word says 500, but only the field's 24 characters reach the line.
    edited.description.length = 500; // a gateway's length word beyond the field
    CRecordingSink sink;
    CCommandBuilders commands(sink.Sink());
    commands.SendProfileChanges(edited, stored, false);
    EXPECT_EQ(sink.queued, std::vector<std::string> { "21/0007/ADD/" + std::string(24, 'x') });
}

// Marks hold one entry per byte of the record; the result lists the offsets whose entry is
// non-zero.
std::vector<std::size_t> MarkedBytes(const RecordMarks& marks)
{
    std::vector<std::size_t> bytes;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (marks[k] != 0)
            bytes.push_back(k);
    }
    return bytes;
}

// Offsets from up to but not including from + width.
std::vector<std::size_t> Range(std::size_t from, std::size_t width)
{
    std::vector<std::size_t> bytes;
    for (std::size_t k = from; k < from + width; ++k)
        bytes.push_back(k);
    return bytes;
}

TEST(CommandBuilders, RefusedProfileLinesMarkTheirFieldsAndLaterFieldsStillGoOut)
{
    ProfileRecord edited = BaseProfile();
    ProfileRecord stored = BaseProfile();
    stored.associatedOrganizations[1] = 0;
    CRecordingSink sink;
    // Each refusal marks its whole field: 4 bytes of dispatcherUserNumber and all 32 bytes of
    // cellMap and of associatedOrganizations, not just the refused block.
    sink.refuse = { "/DISPNO/", "/CELL/050/", "/ASSORG/009/" };
    CCommandBuilders commands(sink.Sink());
    EXPECT_FALSE(commands.SendProfileChanges(edited, stored, true));

    std::vector<std::size_t> expected = Range(offsetof(ProfileRecord, dispatcherUserNumber), 4);
    for (std::size_t k : Range(offsetof(ProfileRecord, cellMap), 32))
        expected.push_back(k);
    for (std::size_t k : Range(offsetof(ProfileRecord, associatedOrganizations), 32))
        expected.push_back(k);
    EXPECT_EQ(MarkedBytes(commands.Marks()), expected);

    // The prefix is 13 characters, so the length test leaves out lines with at most two characters
    // after it.
    const auto cellLines = std::count_if(sink.offered.begin(), sink.offered.end(),
        [](const std::string& l) { return l.rfind("21/0007/CELL/", 0) == 0 && l.size() > 15; });
    // One cell line is accepted and the refused block at 050 is offered; no cell line comes after
    // it.
    EXPECT_EQ(cellLines, 2) << "the first refused cell block ends the cell lines";
    EXPECT_EQ(sink.offered.back(), sink.queued.back()) << "the fields after the refusals still go out";
    EXPECT_EQ(sink.queued.back().substr(0, 14), "21/0007/CLASS/");
    EXPECT_EQ(commands.LinesQueued(), sink.queued.size());

    // A second run starts with no marks.
    sink.refuse.clear();
    EXPECT_TRUE(commands.SendProfileChanges(edited, stored, true));
    EXPECT_TRUE(MarkedBytes(commands.Marks()).empty());
}

// A refused ADD marks the 10 bytes from userNumber and a refused DESCR the 28 bytes of the
// description; only the transfer-time line reaches the queue.
TEST(CommandBuilders, RefusedSubscriberLinesMarkTheirFields)
{
    SsiRecord edited = BaseSsi(1);
    SsiRecord stored = BaseSsi(1);
    edited.userNumber = 1;
    SetText(edited.description, "new");
    edited.callTransferTime = 60;
    CRecordingSink sink;
    sink.refuse = { "/ADD/", "/DESCR/" };
    CCommandBuilders commands(sink.Sink());
    EXPECT_FALSE(commands.SendSubscriberChanges(edited, stored, false));
    std::vector<std::size_t> expected = Range(offsetof(SsiRecord, userNumber), 10);
    for (std::size_t k : Range(offsetof(SsiRecord, description), 28))
        expected.push_back(k);
    EXPECT_EQ(MarkedBytes(commands.Marks()), expected);
    EXPECT_EQ(sink.queued, std::vector<std::string> { "22/00001234/CALLTRFTIME/60" });
}

// The window's sink is the core's command queue, which holds 255 waiting lines.
class RealCommandQueue : public ::testing::Test {
protected:
    // Drained and reset before and after each test, so every test starts from an empty queue and
    // an incomplete download.
    void SetUp() override
    {
        Drain();
        g_library.reg.Reset();
    }
    void TearDown() override
    {
        Drain();
        g_library.reg.Reset();
    }
    static void Drain()
    {
        CBoundedString<128> line;
        // TakeCommandLine returns false once the queue is empty, which ends the drain.
        while (g_library.reg.TakeCommandLine(line)) { }
    }
};

TEST_F(RealCommandQueue, AFullQueueRefusesWithMinusThreeAndNothingIsRetried)
{
    g_library.reg.Download().SetDownloadComplete();
    // 250 filler lines in a queue of 255 leave exactly 5 free places for the builder.
    for (int k = 0; k < 250; ++k)
        ASSERT_EQ(g_library.guiAccess.Table().SendCommand("51/filler"), 0);

    std::vector<std::string> offered;
    std::vector<int> results;
    CCommandBuilders commands([&](std::string_view line) {
        offered.emplace_back(line);
        results.push_back(g_library.guiAccess.Table().SendCommand(std::string(line).c_str()));
        return results.back();
    });
    EXPECT_FALSE(commands.SendProfileChanges(BaseProfile(), BaseProfile(), true));

    ASSERT_GE(results.size(), 6u);
    // The first five offers fill the free places and every later one gets -3, because a full queue
    // refuses and the builder moves on without retrying.
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), 5) << "five places were free";
    EXPECT_TRUE(std::all_of(results.begin() + 5, results.end(), [](int r) { return r == -3; }));
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), offered.size())
        << "every line is offered once";
    // Only one cell line is offered, because the first refused cell block ends the cell lines.
    EXPECT_EQ(std::count_if(offered.begin(), offered.end(),
                  [](const std::string& l) { return l.rfind("21/0007/CELL/", 0) == 0 && l.size() > 15; }),
        1);

    CBoundedString<128> line;
    // The queue hands lines out first in, first out: the 250 fillers, then the builder's five in
    // the order offered, then nothing.
    for (int k = 0; k < 250; ++k)
        ASSERT_TRUE(g_library.reg.TakeCommandLine(line));
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(g_library.reg.TakeCommandLine(line));
        EXPECT_EQ(line.View(), offered[k]);
    }
    EXPECT_FALSE(g_library.reg.TakeCommandLine(line));
}

TEST_F(RealCommandQueue, BeforeTheDownloadEveryLineIsRefused)
{
    CCommandBuilders commands(
        [](std::string_view line) { return g_library.guiAccess.Table().SendCommand(std::string(line).c_str()); });
    // SetUp's Reset leaves the download incomplete, so SendCommand gives -2 and the builder passes
    // it on unchanged.
    EXPECT_EQ(commands.SendDeleteSubscriber(1234), -2);
    EXPECT_FALSE(commands.SendSubscriberChanges(BaseSsi(1), BaseSsi(1), true));
    EXPECT_EQ(commands.LinesQueued(), 0u);
}

TEST(DialDigits, FromText)
{
    PackedDialDigits digits {};
    // Two digits go into each byte, the first in the high half; an odd count such as 13 takes 7
    // bytes and leaves the last low half zero.
    ASSERT_TRUE(StringToDialDigits("0123456789*#+", &digits));
    EXPECT_EQ(digits.count, 13);
    const std::uint8_t packed[] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xC0 };
    EXPECT_EQ(std::memcmp(digits.digits, packed, sizeof packed), 0);
    EXPECT_EQ(FormatDialString(digits), "0123456789*#+");

    // 30 digits is the most that is accepted; 31 is refused below.
    ASSERT_TRUE(StringToDialDigits(std::string(30, '#'), &digits));
    EXPECT_EQ(digits.count, 30);
    ASSERT_TRUE(StringToDialDigits("", &digits));
    EXPECT_EQ(digits.count, 0);

    const PackedDialDigits before = digits;
    // Too many digits, a letter, a space and an embedded NUL are all refused, and the struct keeps
    // its earlier contents.
    for (const std::string& bad :
        { std::string(31, '1'), std::string("12D"), std::string("1 2"), std::string("a"), std::string("1\0", 2) }) {
        EXPECT_FALSE(StringToDialDigits(bad, &digits)) << bad;
        EXPECT_EQ(std::memcmp(&digits, &before, sizeof digits), 0) << "left untouched";
    }
    EXPECT_FALSE(StringToDialDigits("1", nullptr));
}

TEST(CellMask, CutAtTheLastCell)
{
    ProfileRecord p = BaseProfile();
    // The mask stops at cell 255: starting at 250 with 50 cells asked for yields only cells 250 to
    // 255, six characters, and a start of 256 yields "".
    EXPECT_EQ(FormatCellMask(p, 250, 50), "-----+");
    EXPECT_EQ(FormatCellMask(p, 255, 1), "+");
    EXPECT_EQ(FormatCellMask(p, 0, 4), "+++-");
    EXPECT_EQ(FormatCellMask(p, 256, 5), "");
    EXPECT_EQ(FormatCellMask(p, 49, 2), "-+");
}

} // namespace
