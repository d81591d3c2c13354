// The registration details dialog's model on a register of the test's own:
// the fields of each state, the group rows and their scan texts, times that
// form no date, and the updates it follows.
#include <gtest/gtest.h>

#include <string>

#include "CommandLineTables.h"
#include "FakeRecordHost.h"
#include "gui/logic/RegDetailsModel.h"

using namespace guitest;

namespace {

// The mobile subscriber the fixture puts in the register; its registration record is stored under
// the same key, so Open(kSsi) finds both.
constexpr std::uint32_t kSsi = 1234;

// Packs a date and time for RegistrationTimeText: the year as an offset from 2000 from bit 26,
// then month from bit 22, day from 17, hour from 12, minute from 6 and the second in the low six
// bits. Each field has room for the out-of-range values the date test needs, such as month 13 or
// minute 60.
std::uint32_t Packed(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    return ((year - 2000) << 26) | (month << 22) | (day << 17) | (hour << 12) | (minute << 6) | second;
}

// Builds one attached-group entry: the GSSI in the low bits, the priority code from bit 24, and
// flag bits OR-ed on top. The GSSI must stay under 1 << 24; Group(5000, 4) is 5000 | 0x04000000.
constexpr std::uint32_t Group(std::uint32_t gssi, std::uint32_t priority, std::uint32_t bits = 0)
{
    return gssi | (priority << 24) | bits;
}
// The flag bits above the priority; the scan-text cases show restricted winning over the other
// two.
constexpr std::uint32_t kAlways = 1u << 29;
constexpr std::uint32_t kRestricted = 1u << 30;
constexpr std::uint32_t kSelected = 1u << 31;

// A registered subscriber (state 3) with groups at positions 3 and 17; group 5000 is in the
// register and 5001 is not, which gives one filled and one bare group row.
RegistrationRecord Registration()
{
    RegistrationRecord r {};
    r.state = 3;
    r.node = 17;
    r.ssi = kSsi;
    r.time = Packed(2026, 12, 16, 13, 5, 9);
    r.flags = 1; // encryption on, group scanning on
    r.msClass = 0x0A0B0C0D;
    r.scchInformation = 4;
    r.energyEconomyGroup = 2;
    r.attachedGroups[3] = Group(5000, 4);
    r.attachedGroups[17] = Group(5001, 0, kAlways);
    return r;
}

SsiRecord GroupSsi(std::uint32_t ssi, std::uint32_t userNumber, const char* description)
{
    SsiRecord s {};
    s.inUse = 1;
    s.kind = SSI_KIND_GROUP;
    s.ssi = ssi;
    s.userNumber = userNumber;
    SetText(s.description, description);
    return s;
}

class RegDetails : public testing::Test {
protected:
    // Each test may replace or erase these entries before Open, which reads the host at that
    // point.
    void SetUp() override
    {
        host.ssis[kSsi] = BaseSsi(SSI_KIND_MOBILE);
        host.ssis[5000] = GroupSsi(5000, 7000001, "Fire");
        host.registrations[kSsi] = Registration();
    }
    std::string Field(RegField f) const { return model.Field(f); }

    // host is declared before model, so it exists when the model is built from host.Table().
    CFakeRecordHost host;
    CRegDetailsModel model { host.Table() };
};

TEST_F(RegDetails, RegisteredSubscriberShowsEveryFieldAndOneRowAGroup)
{
    model.Open(kSsi);
    EXPECT_EQ(Field(RegField::Ssi), "1234");
    EXPECT_EQ(Field(RegField::UserNumber), "1234567");
    EXPECT_EQ(Field(RegField::Description), "Van 12");
    EXPECT_EQ(Field(RegField::Status), "Registered");
    EXPECT_EQ(Field(RegField::Node), "17");
    EXPECT_EQ(Field(RegField::Time), "2026-12-16 13:05:09");
    EXPECT_EQ(Field(RegField::GroupScanning), "On");
    EXPECT_EQ(Field(RegField::Encryption), "On");
    EXPECT_EQ(Field(RegField::MsClass), "0A0B0C0D");
    EXPECT_EQ(Field(RegField::Scch), "4");
    EXPECT_EQ(Field(RegField::EnergyEconomy), "2");

    // Positions 3 and 17 only; the second group is not in the register.
    ASSERT_EQ(model.Groups().size(), 2u);
    // Positions print as two digits; the absent group 5001, with priority 0 and the always bit, is
    // still scanned and shows "Always (None)".
    EXPECT_EQ(model.Groups()[0], (RegGroupRow { "03", "5000", "7000001", "Fire", "Scanned", "", "", "Normal" }));
    EXPECT_EQ(model.Groups()[1], (RegGroupRow { "17", "5001", "", "", "Scanned", "", "", "Always (None)" }));
}

TEST_F(RegDetails, StatusTextsAndNoRegistrationLeavesTheRestEmpty)
{
    // Codes 0 to 4 have their own texts; 9 stands for any other code and gets the text of state 0.
    const struct {
        std::uint8_t state;
        const char* text;
    } states[] = { { 0, "No Registration Info!" }, { 1, "Update timeout!" }, { 2, "De-registered!" },
        { 3, "Registered" }, { 4, "Temp. disabled!" }, { 9, "No Registration Info!" } };
    for (const auto& s : states)
        EXPECT_EQ(RegistrationStatusText(s.state), std::string(s.text)) << int(s.state);

    // No registration at all: the cleared record with the SSI.
    host.registrations.erase(kSsi);
    model.Open(kSsi);
    EXPECT_EQ(Field(RegField::Ssi), "1234");
    EXPECT_EQ(Field(RegField::UserNumber), "1234567");
    EXPECT_EQ(Field(RegField::Status), "No Registration Info!");
    for (RegField f : { RegField::Node, RegField::Time, RegField::GroupScanning, RegField::Encryption,
             RegField::MsClass, RegField::Scch, RegField::EnergyEconomy })
        EXPECT_EQ(Field(f), "") << static_cast<int>(f);
    EXPECT_TRUE(model.Groups().empty());
    // Unary plus reads the field as a plain number for EXPECT_EQ; the cleared record keeps the SSI
    // that was opened.
    EXPECT_EQ(+model.Record().ssi, kSsi);

    // An SSI the register lacks: its number and description are empty.
    model.Open(4321);
    EXPECT_EQ(Field(RegField::Ssi), "4321");
    EXPECT_EQ(Field(RegField::UserNumber), "");
    EXPECT_EQ(Field(RegField::Description), "");

    // A node of 0 and a time of 0 show empty; a state other than 0 with
    // scanning off shows "Off".
    RegistrationRecord r = Registration();
    r.node = 0;
    r.time = 0;
    r.flags = 2;
    host.registrations[kSsi] = r;
    model.Open(kSsi);
    EXPECT_EQ(Field(RegField::Node), "");
    EXPECT_EQ(Field(RegField::Time), "");
    EXPECT_EQ(Field(RegField::GroupScanning), "Off");
    EXPECT_EQ(Field(RegField::Encryption), "Off");
}

TEST_F(RegDetails, ScanTextsFollowTheirOrderOfPrecedence)
{
    struct Case {
        const char* name;
        std::uint32_t entry;
        bool scanningOff;
        const char* scanned;
        const char* priority;
    };
    // Priority codes 3, 4 and 5 are Low, Normal and High and scanned; 0 is None and off; 1, 2, 6
    // and 7 have no text and are off. Radio scanning off turns a group "Off" but keeps its
    // priority text. The always or selected bit scans anyway, and always wraps the text as "Always
    // (Normal)" or shows "Always" bare. The restricted bit makes it "Off".
    const Case cases[] = {
        { "none", Group(1, 0), false, "Off", "None" },
        { "low", Group(1, 3), false, "Scanned", "Low" },
        { "normal", Group(1, 4), false, "Scanned", "Normal" },
        { "high", Group(1, 5), false, "Scanned", "High" },
        { "code 1", Group(1, 1), false, "Off", "" },
        { "code 2", Group(1, 2), false, "Off", "" },
        { "code 6", Group(1, 6), false, "Off", "" },
        { "code 7", Group(1, 7), false, "Off", "" },
        { "radio scanning off", Group(1, 4), true, "Off", "Normal" },
        { "always, none", Group(1, 0, kAlways), false, "Scanned", "Always (None)" },
        { "always, no priority", Group(1, 2, kAlways), true, "Scanned", "Always" },
        { "selected while off", Group(1, 4, kSelected), true, "Scanned", "Normal" },
        { "restricted", Group(1, 4, kRestricted), false, "Off", "Normal" },
        { "restricted beats selected", Group(1, 4, kRestricted | kSelected | kAlways), false, "Off",
            "Always (Normal)" },
    };
    for (const Case& c : cases) {
        const ScanTexts texts = GroupScanTexts(c.entry, c.scanningOff);
        EXPECT_EQ(texts.scanned, c.scanned) << c.name;
        EXPECT_EQ(texts.priority, c.priority) << c.name;
    }

    // In the grid, with the selected and restricted columns.
    RegistrationRecord r = Registration();
    // Scanning is off for the whole radio, so of the five rows (positions 0, 1, 2, 3 and 17) only
    // the selected one at position 1 is scanned.
    r.flags = 2;
    r.attachedGroups[0] = Group(5000, 4, kRestricted);
    r.attachedGroups[1] = Group(5002, 3, kSelected);
    r.attachedGroups[2] = Group(5003, 3);
    host.registrations[kSsi] = r;
    model.Open(kSsi);
    ASSERT_EQ(model.Groups().size(), 5u);
    // The restricted bit fills the seventh cell and the selected bit the sixth; otherwise they
    // stay empty.
    EXPECT_EQ(model.Groups()[0], (RegGroupRow { "00", "5000", "7000001", "Fire", "Off", "", "Restricted", "Normal" }));
    EXPECT_EQ(model.Groups()[1], (RegGroupRow { "01", "5002", "", "", "Scanned", "Selected", "", "Low" }));
    // Row 2 is group 5003, with no flags; cell 4 is the scanned column.
    EXPECT_EQ(model.Groups()[2][4], "Off") << "the radio scans no groups";
}

TEST_F(RegDetails, TimesThatFormNoDateShowEmpty)
{
    struct Case {
        const char* name;
        std::uint32_t packed;
        const char* text;
    };
    // A time shows only if it is a real date: month 1 to 12, a day that exists in that month (29
    // February only in a leap year), hour under 24, minute and second under 60. Zero shows empty,
    // so the earliest valid case uses second 1.
    const Case cases[] = {
        { "zero", 0, "" },
        { "valid", Packed(2024, 2, 29, 23, 59, 59), "2024-02-29 23:59:59" },
        { "month 0", Packed(2024, 0, 1, 0, 0, 0), "" },
        { "month 13", Packed(2024, 13, 1, 0, 0, 0), "" },
        { "day 0", Packed(2024, 1, 0, 0, 0, 0), "" },
        { "31 April", Packed(2024, 4, 31, 0, 0, 0), "" },
        { "29 February 2025", Packed(2025, 2, 29, 0, 0, 0), "" },
        { "hour 24", Packed(2024, 1, 1, 24, 0, 0), "" },
        { "minute 60", Packed(2024, 1, 1, 0, 60, 0), "" },
        { "second 60", Packed(2024, 1, 1, 0, 0, 60), "" },
        { "midnight 2000", Packed(2000, 1, 1, 0, 0, 1), "2000-01-01 00:00:01" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistrationTimeText(c.packed), c.text) << c.name;
}

TEST_F(RegDetails, FollowsUpdatesOfItsSsiAndKeepsWhatItShowsWhenTheReadFails)
{
    model.Open(kSsi);
    // GroupsFilled grows each time the group rows are refilled, which shows that the reread below
    // refilled them.
    const std::uint32_t filled = model.GroupsFilled();
    RegistrationRecord r = Registration();
    r.state = 2;
    r.attachedGroups[17] = 0;
    host.registrations[kSsi] = r;

    EXPECT_FALSE(model.OnRegistrationChanged(5000)) << "another SSI";
    EXPECT_EQ(Field(RegField::Status), "Registered");
    EXPECT_TRUE(model.OnRegistrationChanged(kSsi));
    EXPECT_EQ(Field(RegField::Status), "De-registered!");
    EXPECT_EQ(model.Groups().size(), 1u);
    EXPECT_GT(model.GroupsFilled(), filled);

    // No registration information any more: what shows stays.
    host.registrations[kSsi].state = 0;
    // A reread with state 0 returns false, and the fields and rows from before stay.
    EXPECT_FALSE(model.OnRegistrationChanged(kSsi));
    EXPECT_EQ(Field(RegField::Status), "De-registered!");
    EXPECT_EQ(model.Groups().size(), 1u);

    // After Close the model follows no SSI, so a change for kSsi is not taken either.
    model.Close();
    host.registrations[kSsi] = Registration();
    EXPECT_FALSE(model.OnRegistrationChanged(kSsi)) << "the window is gone";
}

TEST(RegDetailsColumns, HeadersTipsAndWidths)
{
    const char* headers[]
        = { "Pos.", "GSSI", "User no.", "Description", "Scanned", "Selected", "Restricted", "Scan Priority" };
    const char* tips[] = { "Position", "Group SSI", "User Number", "Description", "Scanned", "Selected",
        "Group Coverage Restricted", "Scan Priority" };
    // Widths are given for the first seven columns only, so the loop checks no width for the
    // eighth.
    const int widths[] = { 40, 60, 60, 120, 60, 60, 60 };
    for (std::size_t k = 0; k < kRegGroupColumns; ++k) {
        EXPECT_STREQ(kRegGroupColumnTable[k].header, headers[k]);
        EXPECT_STREQ(kRegGroupColumnTable[k].tip, tips[k]);
        if (k < 7) {
            EXPECT_EQ(kRegGroupColumnTable[k].width, widths[k]);
        }
    }
}

} // namespace
