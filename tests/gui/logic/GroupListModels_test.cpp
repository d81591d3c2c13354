// The group list dialogs' models: rows from the register, add and delete
// rules, the permission boxes reaching the record only at OK, the scope.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeRegister.h"
#include "gui/logic/GroupListModels.h"

using namespace guitest;

namespace {

// The register holds three SSIs of different kinds: a group with user number 12, a mobile with 7,
// and an application with 55. Lookups from the list rows go by user number.
class GroupLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        records.AddSsi(1001, SSI_KIND_GROUP, 12, "Fire brigade");
        records.AddSsi(1002, SSI_KIND_MOBILE, 7, "Handheld 7");
        records.AddSsi(1003, SSI_KIND_APPLICATION, 55, "Dispatch app");
    }
    CFakeRegister records;
};

// groupIncludes holds user numbers. Rows are numbered from 1 while positions name the 0-based
// slot, so slot 5 appears on row 6. Only a group-kind SSI gets its description; another kind reads
// "--- Invalid Type ---", an unknown number reads "--- Not setup ---", and an empty slot is blank.
TEST_F(GroupLists, IncludeRowsShowKindAndDescriptionFromTheRegister)
{
    SsiRecord group {};
    group.kind = SSI_KIND_GROUP;
    group.groupIncludes[0] = 12;
    group.groupIncludes[1] = 7;
    group.groupIncludes[2] = 4242;
    group.groupIncludes[5] = 55;
    CGroupIncludesModel model(group, true, records);
    struct Case {
        int row;
        const char* position;
        const char* number;
        const char* type;
        const char* description;
    };
    const Case cases[] = {
        { 1, "0", "12", "Group", "Fire brigade" },
        { 2, "1", "7", "Mobile", "--- Invalid Type ---" },
        { 3, "2", "4242", "Unknown", "--- Not setup ---" },
        { 4, "3", "", "", "" },
        { 6, "5", "55", "Application", "--- Invalid Type ---" },
        { 16, "15", "", "", "" },
    };
    for (const Case& c : cases) {
        const GroupListRow& row = model.Row(c.row);
        EXPECT_EQ(row.position, c.position) << c.row;
        EXPECT_EQ(row.number, c.number) << c.row;
        EXPECT_EQ(row.type, c.type) << c.row;
        EXPECT_EQ(row.description, c.description) << c.row;
    }
}

// Kinds 0 to 7 have their own texts; 0 and 8 both read "Unknown".
TEST_F(GroupLists, KindTexts)
{
    const char* texts[] = { "Unknown", "Mobile", "Group", "Voice GW", "Packet Data GW", "Application", "Dial-In",
        "Emergency", "Unknown" };
    for (std::uint8_t kind = 0; kind <= 8; ++kind)
        EXPECT_STREQ(SsiKindText(kind), texts[kind]) << int(kind);
}

// A number that is already listed is only selected, not stored again. A new number goes into the
// first empty slot, so 4242 lands in slot 2, which is row 3. The thirteen numbers 100 to 112 then
// fill slots 3 to 15. On the full list, 999 is ignored with no message, and the record stays byte
// for byte the same.
TEST_F(GroupLists, AddStoresOnceSelectsAListedNumberAndIgnoresASeventeenth)
{
    SsiRecord group {};
    group.groupIncludes[0] = 12;
    group.groupIncludes[1] = 7;
    CGroupIncludesModel model(group, true, records);

    model.SetUserNumberText("7");
    GroupAddResult result = model.Add();
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(result.selectedRow, 2) << "the listed number's row is selected";
    EXPECT_EQ(group.groupIncludes[2], 0u) << "nothing stored twice";

    model.SetUserNumberText("4242");
    result = model.Add();
    EXPECT_EQ(result.selectedRow, 3);
    EXPECT_EQ(group.groupIncludes[2], 4242u);
    EXPECT_EQ(model.Row(3).number, "4242");
    EXPECT_EQ(model.Row(3).description, "--- Not setup ---");

    for (std::uint32_t n = 100; n < 113; ++n) {
        model.SetUserNumberText(std::to_string(n));
        EXPECT_GT(model.Add().selectedRow, 0);
    }
    const SsiRecord full = group;
    model.SetUserNumberText("999");
    result = model.Add();
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(result.selectedRow, -1) << "a full list without the number: nothing happens";
    EXPECT_EQ(std::memcmp(&full, &group, sizeof group), 0);
}

// Empty, zero and non-numeric text are refused with the range message, and nothing is stored.
TEST_F(GroupLists, UserNumberRangeMessage)
{
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        { "", true },
        { "0", true },
        { "abc", true },
        { "1", false },
        { "9999999", false },
        // The edit takes seven characters: the eighth never arrives.
        { "99999999", false },
    };
    for (const Case& c : cases) {
        SsiRecord group {};
        CGroupIncludesModel model(group, true, records);
        model.SetUserNumberText(c.text);
        EXPECT_LE(model.UserNumberText().size(), 7u);
        const GroupAddResult result = model.Add();
        EXPECT_EQ(result.message, c.refused ? "The user number has to be between 1 and 9999999" : "") << c.text;
        // An accepted number lands in slot 0 of an empty group; a refused one leaves the slot at
        // 0.
        EXPECT_EQ(group.groupIncludes[0] != 0, !c.refused) << c.text;
    }
}

// Del compares the edit's text with each row's number text, so "012" finds nothing while "12"
// finds slot 3. Selecting row 4 fills the edit from that slot. After the delete the row keeps its
// position "3" and blanks everything else.
TEST_F(GroupLists, DelMatchesTheNumbersTextExactly)
{
    SsiRecord group {};
    group.groupIncludes[3] = 12;
    CGroupIncludesModel model(group, true, records);
    model.SetUserNumberText("012");
    EXPECT_FALSE(model.Del());
    EXPECT_EQ(group.groupIncludes[3], 12u) << "012 does not delete 12";

    model.SelectRow(4);
    EXPECT_EQ(model.UserNumberText(), "12") << "selecting a row puts its number into the edit";
    EXPECT_TRUE(model.Del());
    EXPECT_EQ(group.groupIncludes[3], 0u);
    EXPECT_EQ(model.Row(4).number, "");
    EXPECT_EQ(model.Row(4).type, "");
    EXPECT_EQ(model.Row(4).description, "");
    EXPECT_EQ(model.Row(4).position, "3");

    model.SetUserNumberText("");
    model.SelectRow(4);
    EXPECT_EQ(model.UserNumberText(), "") << "an empty row leaves the edit";
}

// The includes-active switch is bit 0x0001 of flags: 0x0002 becomes 0x0003 and back. A model built
// as not editable ignores the switch.
TEST_F(GroupLists, IncludesActiveFlagKeepsTheOtherFlagBits)
{
    SsiRecord group {};
    group.flags = 0x0002;
    CGroupIncludesModel model(group, true, records);
    EXPECT_FALSE(model.IncludesActive());
    model.SetIncludesActive(true);
    EXPECT_EQ(group.flags, 0x0003);
    model.SetIncludesActive(false);
    EXPECT_EQ(group.flags, 0x0002);

    CGroupIncludesModel locked(group, false, records);
    locked.SetIncludesActive(true);
    EXPECT_EQ(group.flags, 0x0002) << "not editable";
}

// Each permission entry holds a user number in its low 24 bits, plus bits that withhold PTT or
// SDS; a row's box is true when the matching bit is clear. The boxes change a copy that Ok writes
// back. Turning off SDS on row 1 sets the SDS bit in slot 0, turning on PTT on row 2 clears the
// PTT bit in slot 1, and slot 2 keeps its bits.
TEST_F(GroupLists, RestrictionRowsAndPermissionBoxes)
{
    ProfileRecord profile {};
    profile.groupPermissions[0] = 12;
    profile.groupPermissions[1] = 7 | kGroupPermissionNoPtt;
    profile.groupPermissions[2] = 4242 | kGroupPermissionNoSds;
    CGroupRestrictionModel model(profile, true, records);
    EXPECT_EQ(model.Row(1).description, "Fire brigade");
    EXPECT_TRUE(model.Row(1).ptt);
    EXPECT_TRUE(model.Row(1).sds);
    EXPECT_EQ(model.Row(2).number, "7") << "the number is the low 24 bits";
    EXPECT_EQ(model.Row(2).description, "--- Invalid Type ---");
    EXPECT_FALSE(model.Row(2).ptt);
    EXPECT_TRUE(model.Row(2).sds);
    EXPECT_EQ(model.Row(3).description, "--- Not setup ---");
    EXPECT_TRUE(model.Row(3).ptt);
    EXPECT_FALSE(model.Row(3).sds);
    EXPECT_EQ(model.Row(4).number, "");
    EXPECT_FALSE(model.Row(4).ptt);

    // A box reaches the record only at OK.
    model.SetSds(1, false);
    model.SetPtt(2, true);
    model.SetPtt(4, false); // an empty row has no boxes to change
    EXPECT_EQ(profile.groupPermissions[0], 12u);
    EXPECT_EQ(profile.groupPermissions[1], 7u | kGroupPermissionNoPtt);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(profile.groupPermissions[0], 12u | kGroupPermissionNoSds);
    EXPECT_EQ(profile.groupPermissions[1], 7u);
    EXPECT_EQ(profile.groupPermissions[2], 4242u | kGroupPermissionNoSds);
    EXPECT_EQ(profile.groupPermissions[3], 0u);
}

// Add looks for the number in the low 24 bits, so 12 with both bits set is found on row 1. A new
// entry is stored with no permission bits, which allows both. Del clears the whole slot, flag bits
// included.
TEST_F(GroupLists, RestrictionAddAllowsBothAndComparesTheNumberBits)
{
    ProfileRecord profile {};
    profile.groupPermissions[0] = 12 | kGroupPermissionNoPtt | kGroupPermissionNoSds;
    CGroupRestrictionModel model(profile, true, records);
    model.SetUserNumberText("12");
    EXPECT_EQ(model.Add().selectedRow, 1) << "found by its low 24 bits";
    EXPECT_EQ(profile.groupPermissions[1], 0u);
    model.SetUserNumberText("55");
    EXPECT_EQ(model.Add().selectedRow, 2);
    EXPECT_EQ(profile.groupPermissions[1], 55u) << "PTT and SDS allowed";
    EXPECT_TRUE(model.Row(2).ptt);
    EXPECT_TRUE(model.Row(2).sds);

    model.SetUserNumberText("012");
    EXPECT_FALSE(model.Del()) << "012 does not delete 12";
    model.SetUserNumberText("12");
    EXPECT_TRUE(model.Del());
    EXPECT_EQ(profile.groupPermissions[0], 0u);
    EXPECT_FALSE(model.Row(1).ptt);
    EXPECT_FALSE(model.Row(1).sds);
}

// The scope lives in bits 0x30 of flags, and the other bits of 0x47 survive every change.
// Selecting scope 2 first shows that index -1 or 3 stores scope 0 rather than leaving the previous
// scope. Flags of 0x30 give scope 3, which has no index and no text.
TEST_F(GroupLists, ScopeIndexIsStored)
{
    struct Case {
        int index;
        std::uint32_t scope;
    };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { -1, 0 }, { 3, 0 } };
    for (const Case& c : cases) {
        ProfileRecord profile {};
        profile.flags = 0x47; // other flag bits, scope 0
        CGroupRestrictionModel model(profile, true, records);
        model.SelectScope(2);
        model.SelectScope(c.index);
        EXPECT_EQ(GroupRestrictionScopeOf(profile), c.scope) << c.index;
        EXPECT_EQ(profile.flags & ~0x30u, 0x47u) << c.index;
        EXPECT_EQ(model.ScopeIndex(), static_cast<int>(c.scope));
    }
    ProfileRecord invalid {};
    invalid.flags = 0x30;
    CGroupRestrictionModel model(invalid, false, records);
    EXPECT_EQ(model.ScopeIndex(), -1) << "scope 3 has no entry";
    EXPECT_EQ(model.ScopeText(), "");
    EXPECT_STREQ(GroupRestrictionScopeText(1), "Dial-in subscribers");
}

// A model built as not editable ignores box clicks and scope changes, Ok returns false, and the
// profile stays byte for byte the same.
TEST_F(GroupLists, NotEditableChangesNothing)
{
    ProfileRecord profile {};
    profile.groupPermissions[0] = 12;
    profile.flags = 0x10;
    const ProfileRecord before = profile;
    CGroupRestrictionModel model(profile, false, records);
    model.SetSds(1, false);
    model.SelectScope(2);
    EXPECT_TRUE(model.Row(1).sds) << "a click toggles nothing";
    EXPECT_FALSE(model.Ok()) << "OK ends as Cancel";
    EXPECT_EQ(std::memcmp(&before, &profile, sizeof profile), 0);
}

} // namespace
