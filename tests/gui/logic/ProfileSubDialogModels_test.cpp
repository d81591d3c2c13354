// The profile's restriction, organization, class and short-number dialogs:
// what each click does to the local copy, and what stays as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeRegister.h"
#include "gui/logic/ProfileRestrictionModels.h"
#include "gui/logic/ProfileSetupModels.h"

using namespace guitest;

namespace {

// Compares the two records byte for byte, so a change to any field or array entry makes them
// differ.
bool SameRecord(const ProfileRecord& a, const ProfileRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each cellMap word holds 32 node bits, so node n is bit n % 32 of word n / 32. Node 255 is bit 31
// of word 7 (0x80000000), and bit 0 of word 0 is the active flag, not a node.
TEST(CellRestrictions, NodesAreBitsOneTo255AndBitZeroIsTheActiveFlag)
{
    ProfileRecord profile {};
    profile.cellMap[7] = 0x80000000u; // node 255
    profile.cellMap[0] = 0x1u;        // active, no node
    CCellRestrictionsModel model(profile, true);
    EXPECT_EQ(CCellRestrictionsModel::NodeText(1), "001");
    // NodeText pads to three digits, and the last row, kNodeRows, reads "255".
    EXPECT_EQ(CCellRestrictionsModel::NodeText(CCellRestrictionsModel::kNodeRows), "255") << "255 is the last row";
    EXPECT_TRUE(model.Allowed(255));
    EXPECT_FALSE(model.Allowed(1));
    EXPECT_FALSE(model.Allowed(0)) << "bit 0 is never a node";
    EXPECT_TRUE(model.Active());

    // Row 0 is not a node, so clearing it must leave the active flag in bit 0 of word 0 alone.
    model.SetAllowed(0, false);
    EXPECT_TRUE(model.Active()) << "row 0 is the header, no node";
    // Node 33 is 32 + 1, so it lands in word 1, bit 1, giving 0x2.
    model.SetAllowed(33, true);
    EXPECT_EQ(profile.cellMap[1], 0x2u);
    model.SetAllowed(255, false);
    EXPECT_EQ(profile.cellMap[7], 0u);
    // SetActive clears bit 0 of word 0. Word 0 held only that bit, so it drops to 0.
    model.SetActive(false);
    EXPECT_EQ(profile.cellMap[0], 0u);
    EXPECT_TRUE(model.Ok());
}

// 0x6 sets bits 1 and 2, so nodes 1 and 2 start allowed and the active flag is off.
TEST(CellRestrictions, CancelAndNotEditableKeepTheRecord)
{
    ProfileRecord stored {};
    stored.cellMap[0] = 0x6u;
    // The caller's local copy takes the toggles; Cancel drops the copy.
    ProfileRecord copy = stored;
    CCellRestrictionsModel model(copy, true);
    // The toggles write straight into the copy passed in, which is why the copy now differs from
    // stored.
    model.SetAllowed(1, false);
    model.SetAllowed(3, true);
    EXPECT_FALSE(SameRecord(copy, stored));

    ProfileRecord locked = stored;
    CCellRestrictionsModel details(locked, false);
    details.SetAllowed(1, false);
    details.SetActive(true);
    // Bit 1 of 0x6 is still set, because a model that is not editable ignores the click.
    EXPECT_TRUE(details.Allowed(1)) << "a click toggles nothing";
    EXPECT_TRUE(SameRecord(locked, stored));
    EXPECT_FALSE(details.Ok()) << "OK ends as Cancel";
}

TEST(ServiceRestrictions, PagesAndRowTexts)
{
    // Mobile has 12 rows, Dial-In has 1 and Application has 9. Each row is one bit of its page's
    // mask.
    EXPECT_EQ(ServicePageRows(ServicePage::Mobile).size(), 12u);
    EXPECT_EQ(ServicePageRows(ServicePage::DialIn).size(), 1u);
    EXPECT_EQ(ServicePageRows(ServicePage::Application).size(), 9u);
    EXPECT_STREQ(ServicePageRows(ServicePage::Mobile)[11].text, "Packet Data Access");
    EXPECT_STREQ(ServicePageRows(ServicePage::Application)[0].text, "Individual Call to Mobile");
    EXPECT_STREQ(ServicePageTitle(ServicePage::DialIn), "Dial-In");
    // PositionText gives the bit behind a 1-based row: Dial-In row 1 is bit 6, and Mobile row 12
    // is bit 11.
    EXPECT_EQ(CServiceRestrictionsModel::PositionText(ServicePage::DialIn, 1), "6");
    EXPECT_EQ(CServiceRestrictionsModel::PositionText(ServicePage::Mobile, 12), "11");
}

TEST(ServiceRestrictions, BoxesReachTheMasksAtOkAndUnlistedBitsStay)
{
    ProfileRecord profile {};
    // A set bit bars a service. 0xA001 sets bits 0, 13 and 15, so Mobile row 1 (bit 0) is barred
    // and row 12 (bit 11) is allowed.
    profile.mobileServiceRestrictions = 0xA001; // bit 0 barred, bits 13 and 15 without rows
    profile.dialInServiceRestrictions = 0x0F0F; // bit 6 clear
    profile.applicationServiceRestrictions = 0xFE00;
    CServiceRestrictionsModel model(profile, true);
    EXPECT_FALSE(model.Allowed(ServicePage::Mobile, 1));
    EXPECT_TRUE(model.Allowed(ServicePage::Mobile, 12));
    EXPECT_TRUE(model.Allowed(ServicePage::DialIn, 1));

    // These toggles are held in the model and reach the record's masks only in Ok.
    model.SetAllowed(ServicePage::Mobile, 12, false); // Packet Data Access
    model.SetAllowed(ServicePage::Mobile, 1, true);
    model.SetAllowed(ServicePage::DialIn, 1, false);
    model.SetAllowed(ServicePage::Application, 9, false);
    EXPECT_EQ(profile.mobileServiceRestrictions, 0xA001) << "not before OK";
    model.SetActive(true);
    EXPECT_EQ(profile.flags, 0x40u) << "the active box goes in at once";

    ASSERT_TRUE(model.Ok());
    // Bit 0 is cleared and bit 11 is set, so 0xA001 becomes 0xA800. Bits 13 and 15 have no row and
    // keep their values.
    EXPECT_EQ(profile.mobileServiceRestrictions, 0xA800) << "bit 11 set, bits 12 to 15 kept";
    // Barring Dial-In row 1 sets bit 6: 0x0F0F | 0x40 = 0x0F4F.
    EXPECT_EQ(profile.dialInServiceRestrictions, 0x0F4F) << "only bit 6 changes";
    // Application row 9 is bit 8, so 0xFE00 | 0x100 = 0xFF00.
    EXPECT_EQ(profile.applicationServiceRestrictions, 0xFF00);
}

TEST(ServiceRestrictions, NotEditableChangesNothing)
{
    ProfileRecord profile {};
    profile.dialInServiceRestrictions = 0xFFFF;
    const ProfileRecord before = profile;
    CServiceRestrictionsModel model(profile, false);
    model.SetAllowed(ServicePage::DialIn, 1, true);
    model.SetActive(true);
    // 0xFFFF has bit 6 set, and the ignored click leaves it barred.
    EXPECT_FALSE(model.Allowed(ServicePage::DialIn, 1));
    EXPECT_FALSE(model.Ok());
    EXPECT_TRUE(SameRecord(profile, before));
}

// The fake register knows organizations 7 and 9 only, so any other number shows as not set up.
class AssociatedOrgs : public ::testing::Test {
protected:
    void SetUp() override
    {
        records.AddOrganization(7, "North");
        records.AddOrganization(9, "South");
    }
    CFakeRegister records;
};

// Row r shows slot r - 1, and its position text is that slot index. An empty slot (0) shows an
// empty organization, and 300, which is not in the register, shows "[Not setup]".
TEST_F(AssociatedOrgs, RowsShowTheRegistersDescriptionOrNotSetup)
{
    ProfileRecord profile {};
    profile.associatedOrganizations[0] = 7;
    profile.associatedOrganizations[2] = 300;
    CAssociatedOrgsModel model(profile, true, records);
    EXPECT_EQ(model.Row(1).position, "0");
    EXPECT_EQ(model.Row(1).organization, "7");
    EXPECT_EQ(model.Row(1).description, "North");
    EXPECT_EQ(model.Row(2).organization, "");
    EXPECT_EQ(model.Row(3).description, "[Not setup]");
    EXPECT_EQ(model.Row(16).position, "15");
}

TEST_F(AssociatedOrgs, AddRules)
{
    struct Case {
        const char* name;
        std::uint16_t home;
        const char* text;
        const char* message;
        int selected;
    };
    // Results by input. 0 or the home number gives the home message, except that 0 under another
    // home is out of range. Empty input is out of range. "1000" is cut to "100" and added. A
    // listed 7 selects its row. New numbers take row 2.
    const Case cases[] = {
        { "home 0 (all) and 0", 0, "0", kHomeOrgNotAllowedText, -1 },
        { "the home organization", 9, "9", kHomeOrgNotAllowedText, -1 },
        { "0 under another home", 9, "0", kAssociatedOrgRangeText, -1 },
        { "1000 is cut to 100 by the edit", 9, "1000", "", 2 },
        { "empty", 9, "", kAssociatedOrgRangeText, -1 },
        { "listed: its row", 9, "7", "", 1 },
        { "new: first free slot", 9, "300", "", 2 },
    };
    // Each case starts with 7 in slot 0 and 5 in slot 3, so slot 1 (row 2) is the first free slot.
    for (const Case& c : cases) {
        ProfileRecord profile {};
        profile.homeOrganization = c.home;
        profile.associatedOrganizations[0] = 7;
        profile.associatedOrganizations[3] = 5;
        CAssociatedOrgsModel model(profile, true, records);
        model.SetEditText(c.text);
        const auto result = model.Add();
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.selectedRow, c.selected) << c.name;
        // An Add of a listed number must select its row rather than store it again, so 7 must
        // appear exactly once.
        int count7 = 0;
        for (std::uint16_t entry : profile.associatedOrganizations)
            count7 += entry == 7;
        EXPECT_EQ(count7, 1) << c.name << ": nothing stored twice";
    }
}

TEST_F(AssociatedOrgs, SeventeenthIgnoredAndDelMatchesExactly)
{
    ProfileRecord profile {};
    profile.homeOrganization = 1;
    CAssociatedOrgsModel model(profile, true, records);
    // With home 1, the numbers 2 to 17 fill slots 0 to 15, and each Add selects row n + 1.
    for (int n = 0; n < 16; ++n) {
        model.SetEditText(std::to_string(n + 2));
        EXPECT_EQ(model.Add().selectedRow, n + 1);
    }
    const ProfileRecord full = profile;
    // All 16 slots are full, so the Add returns -1 and leaves every byte unchanged.
    model.SetEditText("500");
    EXPECT_EQ(model.Add().selectedRow, -1) << "a seventeenth does nothing";
    EXPECT_TRUE(SameRecord(profile, full));

    // Del compares the edit text with the stored number's text exactly, so "007" fails. Slot 5
    // holds 7, from n = 5.
    model.SetEditText("007");
    EXPECT_FALSE(model.Del()) << "007 does not delete 7";
    EXPECT_EQ(profile.associatedOrganizations[5], 7);
    // Selecting a row copies that slot's number into the edit text, and Del then clears that slot.
    model.SelectRow(6);
    EXPECT_EQ(model.EditText(), "7");
    EXPECT_TRUE(model.Del());
    EXPECT_EQ(profile.associatedOrganizations[5], 0);
    EXPECT_EQ(model.Row(6).organization, "");
    EXPECT_EQ(model.Row(6).description, "");

    // The associated-organizations active box is flag bit 0x4, written at once.
    model.SetActive(true);
    EXPECT_EQ(profile.flags, 0x4u);
}

// Class n is bit 16 - n, so class 1 is 0x8000 and class 16 is 0x0001. Checking class 2 adds
// 0x4000, giving 0xC001.
TEST(SubscriberClass, ClassOneIsTheTopBit)
{
    ProfileRecord profile {};
    profile.subscriberClassMask = 0x8001;
    CSubscriberClassModel model(profile, true);
    EXPECT_EQ(SubscriberClassText(1), "Class 1 - Highly Preferred");
    EXPECT_EQ(SubscriberClassText(2), "Class 2 - Highly Preferred");
    EXPECT_EQ(SubscriberClassText(4), "Class 4 - Preferred");
    EXPECT_EQ(SubscriberClassText(5), "Class 5");
    EXPECT_EQ(SubscriberClassText(16), "Class 16");
    EXPECT_TRUE(model.Checked(1));
    EXPECT_TRUE(model.Checked(16));
    EXPECT_FALSE(model.Checked(2));
    model.SetChecked(2, true);
    EXPECT_EQ(profile.subscriberClassMask, 0xC001);
    // The control text follows the mask: "Mobile controlled" after ClearAll, and "Profile
    // controlled" once SetAll gives 0xFFFF.
    model.ClearAll();
    EXPECT_STREQ(model.ControlText(), "Mobile controlled");
    model.SetAll();
    EXPECT_EQ(profile.subscriberClassMask, 0xFFFF);
    EXPECT_STREQ(model.ControlText(), "Profile controlled");

    // A locked model leaves the mask at 0xFFFF whatever is clicked.
    CSubscriberClassModel locked(profile, false);
    locked.ClearAll();
    locked.SetChecked(1, false);
    EXPECT_EQ(profile.subscriberClassMask, 0xFFFF);
}

ProfileRecord ShortNumbered(std::uint32_t prefix, std::uint32_t length)
{
    ProfileRecord profile {};
    // The length goes in the top byte and the prefix in the low bits. For example, (1, 6) gives
    // 0x06000001.
    profile.shortNumberFormat = length << 24 | prefix;
    return profile;
}

// The pattern is the prefix's digits followed by length x's. FormatShortNumber itself has no limit
// (999999x is 7 characters), but the model refuses any edit that would make the pattern longer
// than 7.
TEST(ShortNumber, PatternRule)
{
    EXPECT_EQ(FormatShortNumber(1, 6), "1xxxxxx");
    EXPECT_EQ(FormatShortNumber(42, 0), "42");
    EXPECT_EQ(FormatShortNumber(999999, 1), "999999x");

    ProfileRecord profile = ShortNumbered(1, 6);
    CShortNumberModel model(profile, true);
    EXPECT_TRUE(model.Enabled());
    EXPECT_EQ(model.Pattern(), "1xxxxxx");
    model.SetPrefixText("12");
    EXPECT_EQ(model.PrefixText(), "1") << "12xxxxxx would have 8 characters";
    EXPECT_EQ(model.Prefix(), 1u);
    // A prefix of 1 plus length 7 would make 8 characters, so the length stays 6.
    model.SetLengthText("7");
    EXPECT_EQ(model.LengthText(), "6");
    EXPECT_EQ(model.Length(), 6u);
    model.SetLengthText("2");
    // 5 digits plus length 2 makes 7 characters, which fits, so the record gets (2 << 24) | 12345.
    model.SetPrefixText("12345");
    EXPECT_EQ(model.Pattern(), "12345xx");
    EXPECT_EQ(profile.shortNumberFormat, (2u << 24) | 12345u);
    // 6 digits plus length 2 would make 8 characters, so SetPrefix returns false and stores the
    // fallback 77.
    EXPECT_FALSE(model.SetPrefix(123456, 77));
    EXPECT_EQ(model.Prefix(), 77u) << "the fallback";
}

TEST(ShortNumber, EnablingAndDisabling)
{
    // Off: the length edit shows 0, so enabling gives prefix 1 and length 6,
    // replacing the stored prefix.
    ProfileRecord off = ShortNumbered(55, 0);
    CShortNumberModel fresh(off, true);
    EXPECT_FALSE(fresh.Enabled());
    EXPECT_EQ(fresh.Pattern(), "Off");
    EXPECT_EQ(fresh.PrefixText(), "55");
    EXPECT_EQ(fresh.LengthText(), "0");
    fresh.SetLengthText("3");
    EXPECT_EQ(fresh.LengthText(), "0") << "the length edit is disabled while off";
    fresh.SetEnabled(true);
    EXPECT_EQ(off.shortNumberFormat, (6u << 24) | 1u);
    EXPECT_EQ(fresh.PrefixText(), "1");
    EXPECT_EQ(fresh.LengthText(), "6");
    EXPECT_EQ(fresh.Pattern(), "1xxxxxx");

    ProfileRecord profile = ShortNumbered(4711, 2);
    CShortNumberModel model(profile, true);
    EXPECT_EQ(model.Pattern(), "4711xx");
    model.SetEnabled(false);
    EXPECT_EQ(model.Pattern(), "Off");
    EXPECT_EQ(model.Length(), 0u);
    EXPECT_EQ(model.Prefix(), 4711u) << "the prefix stays";
    model.SetEnabled(true);
    EXPECT_EQ(model.Length(), 2u) << "the length edit still holds 2";
    EXPECT_EQ(model.Pattern(), "4711xx");

    // A stored prefix that is too long for its length falls back to 1.
    ProfileRecord stray = ShortNumbered(12, 6);
    CShortNumberModel shown(stray, true);
    EXPECT_EQ(shown.Pattern(), "1xxxxxx");
    EXPECT_EQ(shown.PrefixText(), "1");

    ProfileRecord locked = ShortNumbered(4711, 2);
    CShortNumberModel details(locked, false);
    details.SetEnabled(false);
    details.SetPrefixText("9");
    EXPECT_EQ(locked.shortNumberFormat, (2u << 24) | 4711u) << "not editable";
}

} // namespace
