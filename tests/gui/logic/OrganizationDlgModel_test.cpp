// The organization dialog's model on a register of the test's own: the three
// modes, every check with its message, the barred ranges as they are stored,
// the node network's address check, and a register update while typing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CommandLineTables.h"
#include "FakeRecordHost.h"
#include "gui/logic/OrganizationDlgModel.h"

using namespace guitest;

namespace {

// Packs four octets into one 32-bit address with the first octet in the top byte, so kIp(10, 1, 2,
// 20) is 0x0A000000 | 0x10000 | 0x200 | 0x14 = 0x0A010214.
constexpr std::uint32_t kIp(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    // Each octet is widened to 32 bits before its shift, so a first octet of 128 or more is not
    // shifted into the sign bit of a promoted int.
    return (std::uint32_t { a } << 24) | (std::uint32_t { b } << 16) | (std::uint32_t { c } << 8) | d;
}

// As the register hands it out: whole addresses under the node's network.
OrganizationRecord Organization(std::uint16_t number)
{
    // Value-initialised, so every field not set below, including the rest of the description
    // buffer, starts at zero.
    OrganizationRecord o {};
    o.inUse = 1;
    o.number = number;
    // The limit of 24 characters is what the barred-ranges test later sees a 30-character
    // description cut to.
    o.description.capacity = 24;
    SetText(o.description, "Harbour police");
    // Every range is non-zero and in order, so a Change opening of this record shows no message;
    // none of them reads as barred.
    o.profileLow = 100;
    o.profileHigh = 199;
    o.ssiLow = 1000;
    o.ssiHigh = 1999;
    o.userNumberLow = 2000000;
    o.userNumberHigh = 2000999;
    o.ipHostLow = kIp(10, 1, 2, 10);
    o.ipHostHigh = kIp(10, 1, 2, 20);
    // With flags 0 the Published box shows checked; the barred-ranges test expects unpublishing to
    // leave exactly 0x80000000.
    o.flags = 0;
    return o;
}

// Each test gets a host holding organizations 12 and 13 and a model over its table; the second
// constructor argument 1 allows editing, while the last test builds one with 0 and finds
// everything locked.
class OrganizationDlg : public testing::Test {
protected:
    void SetUp() override
    {
        // Two neighbouring records: AddCopy of 12 collides with 12 itself, and typing 13 collides
        // with the other one.
        host.organizations[12] = Organization(12);
        host.organizations[13] = Organization(13);
    }
    const OrgEditState& Edit(OrgEdit e) const { return model.Edit(e); }

    CFakeRecordHost host;
    // Declared after host, so host is constructed first and Table() is called on a live object.
    COrganizationDlgModel model { host.Table(), 1 };
};

TEST_F(OrganizationDlg, DetailsShowEverythingReadOnlyWithAddressesAsText)
{
    model.Open(12, OrgDlgMode::Details);
    EXPECT_EQ(model.Title(), "Organization Details");
    EXPECT_EQ(Edit(OrgEdit::Number).text, "12");
    EXPECT_EQ(Edit(OrgEdit::Description).text, "Harbour police");
    EXPECT_EQ(Edit(OrgEdit::ProfileLow).text, "100");
    EXPECT_EQ(Edit(OrgEdit::ProfileHigh).text, "199");
    EXPECT_EQ(Edit(OrgEdit::SsiLow).text, "1000");
    EXPECT_EQ(Edit(OrgEdit::UserNumberHigh).text, "2000999");
    // Casts each index from 0 up to kOrgEditCount to an OrgEdit, which relies on the edit ids
    // being contiguous from 0.
    for (std::size_t k = 0; k < kOrgEditCount; ++k) {
        const OrgEditState& e = Edit(static_cast<OrgEdit>(k));
        EXPECT_TRUE(e.look.IsReadOnly()) << k;
        EXPECT_EQ(e.look.Background(), FieldColour::ButtonFace) << k;
    }
    // In Details the address controls are hidden and disabled, and both addresses appear only in
    // read-only text fields.
    for (bool highest : { false, true }) {
        const OrgAddressState& a = model.Address(highest);
        EXPECT_FALSE(a.visible);
        EXPECT_FALSE(a.enabled);
        EXPECT_TRUE(a.textVisible);
        EXPECT_TRUE(a.textLook.IsReadOnly());
    }
    // Dotted-decimal text of kIp(10, 1, 2, 10), first octet first.
    EXPECT_EQ(model.Address(false).text, "10.1.2.10");
    EXPECT_EQ(model.Address(true).text, "10.1.2.20");
    EXPECT_EQ(model.Address(true).address, kIp(10, 1, 2, 20));
    // All stored ranges are non-zero, so no Barred box is checked, and Details disables all of
    // them.
    for (std::size_t r = 0; r < kOrgRangeCount; ++r) {
        EXPECT_FALSE(model.Barred(static_cast<OrgRange>(r)).checked);
        EXPECT_FALSE(model.Barred(static_cast<OrgRange>(r)).enabled);
    }
    EXPECT_TRUE(model.Published().checked);
    EXPECT_FALSE(model.Published().enabled);
    EXPECT_EQ(model.Message(), "");
    EXPECT_FALSE(model.OkEnabled()) << "details change nothing";
}

TEST_F(OrganizationDlg, ChangeFixesTheNumberAndAddCopyChecksItForUse)
{
    // Change keeps the number fixed but leaves the range edits writable and shows the editable
    // address controls.
    model.Open(12, OrgDlgMode::Change);
    EXPECT_EQ(model.Title(), "Change Organization");
    EXPECT_TRUE(Edit(OrgEdit::Number).look.IsReadOnly());
    EXPECT_FALSE(Edit(OrgEdit::SsiLow).look.IsReadOnly());
    EXPECT_TRUE(model.Address(false).visible);
    EXPECT_FALSE(model.Address(false).textVisible);
    EXPECT_TRUE(model.OkEnabled());

    // Reopening the same model in AddCopy makes the number writable, and the copied number 12 is
    // already taken by record 12.
    model.Open(12, OrgDlgMode::AddCopy);
    EXPECT_EQ(model.Title(), "Add/Copy Organization");
    EXPECT_FALSE(Edit(OrgEdit::Number).look.IsReadOnly());
    EXPECT_EQ(model.Message(), "Organization no. in use by other organization") << "the source's own number";
    EXPECT_EQ(Edit(OrgEdit::Number).look.Background(), FieldColour::Invalid);
    EXPECT_FALSE(model.OkEnabled());
    // 14 is not in the register, so the in-use check passes and the edit's background returns to
    // Window.
    model.SetEditText(OrgEdit::Number, "14");
    EXPECT_EQ(model.Message(), "");
    EXPECT_EQ(Edit(OrgEdit::Number).look.Background(), FieldColour::Window);
    EXPECT_TRUE(model.OkEnabled());
    model.SetEditText(OrgEdit::Number, "13");
    EXPECT_EQ(model.Message(), "Organization no. in use by other organization");
    // An empty number fails the 0 to 999 range check rather than the in-use check.
    model.SetEditText(OrgEdit::Number, "");
    EXPECT_EQ(model.Message(), "Organization no. must be between 0 and 999");
    // The edit holds three characters, so "12345" is stored as "123", which is in range and
    // unused.
    model.SetEditText(OrgEdit::Number, "12345");
    EXPECT_EQ(Edit(OrgEdit::Number).text, "123") << "cut at the edit's length";
    EXPECT_EQ(model.Message(), "");

    // Another opening starts with clear check flags.
    model.SetEditText(OrgEdit::Number, "13");
    // The in-use flag set by typing 13 must not survive into a new opening.
    model.Open(12, OrgDlgMode::Change);
    EXPECT_EQ(model.CheckFlags(), 0u);
    EXPECT_EQ(model.Message(), "");
}

TEST_F(OrganizationDlg, EachCheckShowsItsMessageAndColoursItsEdit)
{
    // coloured is false for the order checks: when low exceeds high, the message shows but the
    // edit just typed keeps its normal colour.
    struct Case {
        const char* name;
        OrgEdit edit;
        const char* text;
        const char* message;
        bool coloured; // the edit itself turns yellow
    };
    // Each case breaks one field of a valid AddCopy. In the order cases 200 > 199, 2000 > 1999 and
    // 2001000 > 2000999, and 16777216 is one past the SSI maximum.
    const Case cases[] = {
        { "number empty", OrgEdit::Number, "", "Organization no. must be between 0 and 999", true },
        { "min profile", OrgEdit::ProfileLow, "", "Min. profile no. must be between 0 and 9999", true },
        { "max profile", OrgEdit::ProfileHigh, "", "Max. profile no. must be between 0 and 9999", true },
        { "profile order", OrgEdit::ProfileLow, "200", "Min. profile no. must be smaller or equal to max. profile no.",
            false },
        { "min SSI 0", OrgEdit::SsiLow, "0", "Min. SSI must be between 1 and 16777215", true },
        { "max SSI", OrgEdit::SsiHigh, "16777216", "Max. SSI must be between 1 and 16777215", true },
        { "SSI order", OrgEdit::SsiLow, "2000", "Min. SSI must be smaller or equal to max. SSI", false },
        { "min user no", OrgEdit::UserNumberLow, "0", "Min. user no must be between 1 and 9999999", true },
        { "max user no", OrgEdit::UserNumberHigh, "", "Max. user no must be between 1 and 9999999", true },
        { "user no order", OrgEdit::UserNumberLow, "2001000", "Min. user no. must be smaller or equal to max. user no.",
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening resets the previous case, and number 14 gives a valid starting point, which
        // the assertion confirms.
        model.Open(12, OrgDlgMode::AddCopy);
        model.SetEditText(OrgEdit::Number, "14");
        ASSERT_TRUE(model.OkEnabled());
        model.SetEditText(c.edit, c.text);
        EXPECT_EQ(model.Message(), c.message);
        EXPECT_FALSE(model.OkEnabled());
        EXPECT_EQ(Edit(c.edit).look.Background() == FieldColour::Invalid, c.coloured);
        // Ok returns false and does not write anything while any check fails.
        EXPECT_FALSE(model.Ok()) << "OK does nothing while a check fails";
    }

    // The first failure's message shows; every failing edit is yellow, and
    // an edit turns back as soon as its check passes.
    model.Open(12, OrgDlgMode::Change);
    // User number low is broken first, yet the profile message wins because profile checks come
    // earlier in the check order; both failing edits are yellow.
    model.SetEditText(OrgEdit::UserNumberLow, "");
    model.SetEditText(OrgEdit::ProfileHigh, "");
    EXPECT_EQ(model.Message(), "Max. profile no. must be between 0 and 9999");
    EXPECT_EQ(Edit(OrgEdit::UserNumberLow).look.Background(), FieldColour::Invalid);
    // 150 is at least the low of 100, so the profile check passes and the still-failing user
    // number check supplies the message.
    model.SetEditText(OrgEdit::ProfileHigh, "150");
    EXPECT_EQ(Edit(OrgEdit::ProfileHigh).look.Background(), FieldColour::Window);
    EXPECT_EQ(model.Message(), "Min. user no must be between 1 and 9999999");
}

TEST_F(OrganizationDlg, BarredRangesAreStoredAsTheRegisterKeepsThem)
{
    model.Open(12, OrgDlgMode::Change);
    // A highest profile number of 0 that is not barred passes and then reads as barred.
    model.SetEditText(OrgEdit::ProfileLow, "0");
    // Low and high of 0 pass the checks. After Apply the profile range reads as barred, so a
    // highest profile of 0 is how a barred profile range is held.
    model.SetEditText(OrgEdit::ProfileHigh, "0");
    EXPECT_EQ(model.Message(), "");
    // Barring a range disables both of its edits and paints them ButtonFace.
    model.SetBarred(OrgRange::Ssi, true);
    EXPECT_FALSE(Edit(OrgEdit::SsiLow).look.IsEnabled());
    EXPECT_EQ(Edit(OrgEdit::SsiHigh).look.Background(), FieldColour::ButtonFace);
    model.SetBarred(OrgRange::UserNumber, true);
    model.SetBarred(OrgRange::IpAddress, true);
    EXPECT_FALSE(model.Address(false).enabled);
    model.SetPublished(false);
    // The record below is the stored form: SSI as low 1 and high 0, user numbers and addresses as
    // 0 and 0, and only bit 0x80000000 set once unpublished.
    ASSERT_TRUE(model.Apply());

    const OrganizationRecord& r = model.WorkingRecord();
    EXPECT_EQ(+r.profileLow, 0);
    EXPECT_EQ(+r.profileHigh, 0);
    EXPECT_EQ(+r.ssiLow, 1u);
    EXPECT_EQ(+r.ssiHigh, 0u);
    EXPECT_EQ(+r.userNumberLow, 0u);
    EXPECT_EQ(+r.userNumberHigh, 0u);
    EXPECT_EQ(+r.ipHostLow, 0u);
    EXPECT_EQ(+r.ipHostHigh, 0u);
    EXPECT_EQ(+r.flags, 0x80000000u);
    // Read back from the stored values, every range now shows as barred.
    for (std::size_t k = 0; k < kOrgRangeCount; ++k)
        EXPECT_TRUE(model.Barred(static_cast<OrgRange>(k)).checked) << k;
    EXPECT_EQ(Edit(OrgEdit::ProfileLow).text, "");
    EXPECT_FALSE(Edit(OrgEdit::ProfileHigh).look.IsEnabled());
    EXPECT_FALSE(model.Address(true).address.has_value());
    EXPECT_FALSE(model.Published().checked);

    // Unbarred again: enabled, empty, and checked.
    model.SetBarred(OrgRange::Ssi, false);
    // Unbarring reenables the SSI edits empty, so the minimum SSI check fails at once.
    EXPECT_TRUE(Edit(OrgEdit::SsiLow).look.IsEnabled());
    EXPECT_EQ(model.Message(), "Min. SSI must be between 1 and 16777215");
    EXPECT_FALSE(model.OkEnabled());
    model.SetEditText(OrgEdit::SsiLow, "5");
    model.SetEditText(OrgEdit::SsiHigh, "9");
    // 30 characters typed are stored as 24, the description's capacity.
    model.SetEditText(OrgEdit::Description, std::string(30, 'd'));
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(+model.WorkingRecord().ssiLow, 5u);
    EXPECT_EQ(+model.WorkingRecord().ssiHigh, 9u);
    EXPECT_EQ(+model.WorkingRecord().description.length, 24);
    EXPECT_EQ(+model.WorkingRecord().description.capacity, 24);
    // Apply and Ok change only the model's working record, never the host's copy.
    EXPECT_EQ(+host.organizations[12].ssiHigh, 1999u) << "the register is never changed";
}

TEST_F(OrganizationDlg, AddressesMustLieInsideTheNodesNetwork)
{
    // prefixBits is the length of the node network's prefix as the host reports it.
    struct Case {
        const char* name;
        std::uint32_t prefixBits;
        std::uint32_t address;
        bool valid;
    };
    const Case cases[] = {
        { "first host", 24, kIp(10, 1, 2, 1), true },
        { "last host", 24, kIp(10, 1, 2, 254), true },
        { "network address", 24, kIp(10, 1, 2, 0), false },
        { "broadcast", 24, kIp(10, 1, 2, 255), false },
        { "other network", 24, kIp(10, 1, 3, 5), false },
        { "wider network", 20, kIp(10, 1, 7, 9), true },
        { "no node information", 0, kIp(10, 1, 2, 5), false },
        { "whole address", 32, kIp(10, 1, 2, 5), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.prefixBits = c.prefixBits;
        // Each case changes the prefix first and then opens the record again.
        model.Open(12, OrgDlgMode::Change);
        EXPECT_EQ(model.CheckIpLimit(c.address), c.valid);
    }

    host.prefixBits = 24;
    model.Open(12, OrgDlgMode::Change);
    // .255 is the broadcast address; the message names the valid range and the outside-network
    // flag is set.
    model.SetAddress(true, kIp(10, 1, 2, 255));
    EXPECT_EQ(model.Message(), "Valid IP Addresses range from 10.1.2.1 to 10.1.2.254");
    EXPECT_NE(model.CheckFlags() & kOrgIpOutsideNetwork, 0u);
    EXPECT_FALSE(model.OkEnabled());
    model.SetAddress(true, kIp(10, 1, 2, 254));
    EXPECT_EQ(model.Message(), "");
    EXPECT_EQ(model.CheckFlags() & kOrgIpOutsideNetwork, 0u);
    // Both addresses are inside the network, but the minimum 200 exceeds the maximum 100, so the
    // order check reports.
    model.SetAddress(false, kIp(10, 1, 2, 200));
    model.SetAddress(true, kIp(10, 1, 2, 100));
    EXPECT_EQ(model.Message(), "IP address min must be smaller or equal to IP address max");

    // With the highest address blank the flag stays as it was, and the
    // missing maximum is reported first.
    model.SetAddress(true, kIp(10, 1, 3, 100));
    ASSERT_NE(model.CheckFlags() & kOrgIpOutsideNetwork, 0u);
    // A blank highest address is not checked against the network, so a valid lowest address leaves
    // the stale flag set.
    model.SetAddress(true, std::nullopt);
    model.SetAddress(false, kIp(10, 1, 2, 5));
    EXPECT_NE(model.CheckFlags() & kOrgIpOutsideNetwork, 0u);
    EXPECT_EQ(model.Message(), "You must specify an IP address maximum limit value.");
    model.SetAddress(false, std::nullopt);
    EXPECT_EQ(model.Message(), "You must specify an IP address minimum limit value.");
    model.SetBarred(OrgRange::IpAddress, true);
    // Barring the address range removes both the missing-limit message and the address checks.
    EXPECT_EQ(model.Message(), "");
}

TEST_F(OrganizationDlg, AnUpdateOfTheShownOrganizationReplacesWhatWasTyped)
{
    model.Open(12, OrgDlgMode::Change);
    model.SetEditText(OrgEdit::SsiLow, "1500");
    model.SetEditText(OrgEdit::Description, "typed");
    // Changes the register behind the open dialog; a highest SSI of 0 reads as barred even with a
    // lowest of 1100.
    host.organizations[12].ssiLow = 1100;
    host.organizations[12].ssiHigh = 0;

    // The read counter shows whether a notification made the model fetch the record.
    const int reads = host.organizationReads;
    model.OnRecordChanged(13);
    EXPECT_EQ(host.organizationReads, reads) << "another organization";
    EXPECT_EQ(Edit(OrgEdit::SsiLow).text, "1500");

    // A change to the shown record reloads all of it, discarding both typed values.
    model.OnRecordChanged(12);
    EXPECT_EQ(Edit(OrgEdit::SsiLow).text, "");
    EXPECT_TRUE(model.Barred(OrgRange::Ssi).checked);
    EXPECT_EQ(Edit(OrgEdit::Description).text, "Harbour police");

    // Gone from the register: nothing changes. Closed: nothing is read.
    host.organizations.erase(12);
    // The record is gone, so the notification finds nothing and the typed description stays.
    model.SetEditText(OrgEdit::Description, "typed again");
    model.OnRecordChanged(12);
    EXPECT_EQ(Edit(OrgEdit::Description).text, "typed again");
    model.Close();
    const int closedReads = host.organizationReads;
    model.OnRecordChanged(12);
    EXPECT_EQ(host.organizationReads, closedReads);
}

TEST_F(OrganizationDlg, WithoutTheRightToChangeEverythingIsLocked)
{
    // Level 0 is the constructor argument under which Change opens locked.
    COrganizationDlgModel locked(host.Table(), 0);
    locked.Open(12, OrgDlgMode::Change);
    EXPECT_FALSE(locked.OkEnabled());
    for (std::size_t k = 0; k < kOrgEditCount; ++k)
        EXPECT_TRUE(locked.Edit(static_cast<OrgEdit>(k)).look.IsReadOnly()) << k;
    EXPECT_FALSE(locked.Address(false).visible);
    EXPECT_TRUE(locked.Address(false).textVisible);
    EXPECT_FALSE(locked.Barred(OrgRange::Profile).enabled);
    EXPECT_FALSE(locked.Published().enabled);
    // Refilling after a change applies the lock again instead of enabling OK.
    locked.OnRecordChanged(12);
    EXPECT_FALSE(locked.OkEnabled()) << "a refill locks again";
}

} // namespace
