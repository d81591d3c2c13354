// The SSI details dialog and its five type pages as models on a fake
// register: what each page shows, checks and stores, and what OK, Apply and
// Refresh do with the edited record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSsiHost.h"
#include "gui/logic/SsiControlIds.h"
#include "gui/logic/SsiDetailsModel.h"
#include "textlib/Addresses.h"

namespace {

// A copy of a packed record's field: the comparisons take references, which a
// packed field cannot give.
template <class T> T ValueOf(T value)
{
    // A copy taken by value, so ValueOf(dialog->Edited().kind) hands EXPECT_EQ a temporary of the
    // field's own type rather than the field itself.
    return value;
}

using namespace ssi_ids;
using guitest::FakeSsiRegister;

// Every Open passes this SSI as the dialog's own subscriber. Its profile picks the organization
// whose SSI, user number and IP ranges the checks use, so tests set reg.ssis[kOwnSsi].profile to 5
// for organization 3's ranges, 7 for organization 4 without ranges, or 8 for the organization 99
// that is never added.
constexpr std::uint32_t kOwnSsi = 1001;

// Takes the modal progress dialog's place. RunModal sends nothing: it records the edited and old
// records it is given and returns the preset result. The two step callbacks only count their
// calls, so tests can check what Ok and Apply would send and how register notices step the
// progress.
class CFakeProgress : public ISsiProgress {
public:
    // What RunModal reports. False makes Ok return false and leaves the dialog open with what was
    // typed.
    bool result = true;
    // One entry per RunModal call: first the edited record, second the old record it was compared
    // against.
    std::vector<std::pair<SsiRecord, SsiRecord>> runs;
    // Counts ChangeSsiStep calls. In the notice test these come from OnSsiChanged for the open SSI
    // and from OnCurrentSsiChanged.
    int changeSteps = 0;
    // Counts AddSsiStep calls, which OnSsiRemoved for the open SSI causes.
    int addSteps = 0;

    bool RunModal(const SsiRecord& edited, const SsiRecord& old) override
    {
        runs.emplace_back(edited, old);
        return result;
    }
    void ChangeSsiStep() override { ++changeSteps; }
    void AddSsiStep() override { ++addSteps; }
};

class SsiDetails : public testing::Test {
protected:
    // Builds the fake register that every test starts from. AddCopyChecksTheNewSsi calls it again
    // between cases. Each call assigns the same keys, which brings back entries a case erased or
    // changed, but it never removes keys added since.
    void SetUp() override
    {
        // Organization 3 is the only one with ranges: SSI 1000 to 1999, user no. 100000 to 199999,
        // and the IP host range below.
        OrganizationRecord police = guitest::Organization(3, "Police");
        police.ssiLow = 1000;
        police.ssiHigh = 1999;
        police.userNumberLow = 100000;
        police.userNumberHigh = 199999;
        police.ipHostLow = 0x0A000010;
        police.ipHostHigh = 0x0A0000FF;
        reg.organizations[3] = police;
        // Organization 4 has no ranges, so profile 7, which points at it, produces the "not
        // allowed to add" messages.
        reg.organizations[4] = guitest::Organization(4, "No ranges");
        reg.profiles[5] = guitest::Profile(5, "Patrol", 3, 3);
        // Profile 6 names organization 0, which the page shows as "[All Organizations]".
        reg.profiles[6] = guitest::Profile(6, "Everyone", 0);
        reg.profiles[7] = guitest::Profile(7, "Barred org", 4);
        // Profile 8 names organization 99, which is never added. It stands for an organization
        // that cannot be read, and its texts come out as "[Not setup]".
        reg.profiles[8] = guitest::Profile(8, "Lost org", 99);
        // The own SSI is an application on profile 5, so by default the checks measure against
        // organization 3's ranges.
        reg.ssis[kOwnSsi] = guitest::Ssi(kOwnSsi, SSI_KIND_APPLICATION, 5);
        SsiRecord mobile = guitest::Ssi(1234, SSI_KIND_MOBILE, 5, 100123);
        mobile.ipHost = 0x0A000020;
        SetRecordText(mobile.description, "Van 12");
        reg.ssis[1234] = mobile;
        // SSI 1500 holds user number 100500 and IP 0x0A000030, so typing either one into SSI 1234
        // triggers the "already in use by another subscriber" messages.
        SsiRecord other = guitest::Ssi(1500, SSI_KIND_MOBILE, 5, 100500);
        other.ipHost = 0x0A000030;
        reg.ssis[1500] = other;
        // The host table is taken last, after every map is filled.
        host = reg.Table();
    }

    // Creates the dialog on first use with level 1 and edit mode on.
    // BelowAccessLevelOneNothingCanBeSent builds one with 0 instead. Tests reset the pointer to
    // get a fresh dialog; otherwise repeated Opens reuse this one and its edit mode.
    CSsiDetailsModel& Dialog()
    {
        if (!dialog) {
            dialog = std::make_unique<CSsiDetailsModel>(host, 1, progress);
            dialog->SetEditMode(true);
        }
        return *dialog;
    }
    // Reopening the same dialog object reads the register's current contents. The own SSI is
    // always kOwnSsi.
    CSsiDetailsModel& Open(std::uint32_t ssi, SsiPageMode mode = SsiPageMode::Change)
    {
        Dialog().Open(ssi, mode, kOwnSsi);
        return *dialog;
    }
    // The page at CurrentPage. It uses dialog directly, so it needs an earlier Open or Dialog()
    // call.
    CSsiPageModel& Shown() { return dialog->Page(static_cast<std::size_t>(dialog->CurrentPage())); }
    std::string Text(int id) { return Shown().Control(id).text; }
    // Goes through OnEditChanged, the same path as a keystroke, so the page's check reruns and
    // Message shows the result right after.
    void Type(int id, const std::string& text) { Shown().OnEditChanged(id, text); }
    // Checks mark a failing field with FieldColour::Invalid and a passing one with Window.
    FieldColour Colour(int id) { return Shown().Control(id).look.Background(); }

    FakeSsiRegister reg;
    // Value-initialised here and filled in SetUp from the fake register.
    GuiHostApi host {};
    CFakeProgress progress;
    std::unique_ptr<CSsiDetailsModel> dialog;
};

// The kinds 0, 3, 4 and 9 have no page of their own, so the dialog opens them on page 0 and writes
// SSI_KIND_MOBILE back when storing.
TEST_F(SsiDetails, KindsWithoutAPageOpenTheMobilePageAndAreStoredAsMobile)
{
    for (std::uint8_t kind : { 0, 3, 4, 9 }) {
        reg.ssis[1234].kind = kind;
        Open(1234);
        EXPECT_EQ(dialog->KindSelection(), 0) << int(kind);
        EXPECT_EQ(dialog->KindText(), "Mobile");
        EXPECT_TRUE(Shown().IsActive());
        ASSERT_TRUE(dialog->StoreAndValidate()) << dialog->Message();
        EXPECT_EQ(ValueOf(dialog->Edited().kind), SSI_KIND_MOBILE);
    }
    // Each of these kinds has its own page, and the page opened must match SsiPageOfKind, so
    // KindText and page index agree.
    const std::pair<std::uint8_t, const char*> pages[] = { { SSI_KIND_GROUP, "Group" },
        { SSI_KIND_APPLICATION, "Application" }, { SSI_KIND_DIAL_IN, "Dial-In" }, { SSI_KIND_EMERGENCY, "Emergency" } };
    for (const auto& [kind, name] : pages) {
        reg.ssis[1234].kind = kind;
        Open(1234);
        EXPECT_EQ(dialog->KindText(), name);
        EXPECT_EQ(SsiPageOfKind(kind), dialog->CurrentPage());
    }
}

TEST_F(SsiDetails, PresentationFollowsEditModeAndMode)
{
    // Each row gives one edit-mode and page-mode combination and what the dialog must show for it.
    // Only edit mode with AddCopy lets the SSI be typed.
    const struct {
        bool editMode;
        SsiPageMode mode;
        const char* title;
        bool ssiReadOnly;
        bool listShown;
    } cases[] = {
        { false, SsiPageMode::Change, "Subscriber Details", true, false },
        { false, SsiPageMode::AddCopy, "Subscriber Details", true, false },
        { true, SsiPageMode::Change, "Change Subscriber", true, true },
        { true, SsiPageMode::AddCopy, "Add/Copy Subscriber", false, true },
    };
    // One dialog serves all four rows. SetEditMode comes before Open, so the presentation is built
    // for the row's settings.
    for (const auto& c : cases) {
        Dialog().SetEditMode(c.editMode);
        Open(1234, c.mode);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(dialog->Title(), c.title);
        EXPECT_EQ(dialog->SsiField().look.IsReadOnly(), c.ssiReadOnly);
        EXPECT_EQ(dialog->KindListShown(), c.listShown);
        EXPECT_EQ(dialog->KindListEnabled(), c.listShown);
        EXPECT_EQ(dialog->KindTextControl().shown, !c.listShown);
        EXPECT_EQ(Shown().Control(kDescription).look.IsReadOnly(), !c.editMode);
        EXPECT_EQ(Shown().Control(kCallTransferList).shown, c.editMode);
        EXPECT_EQ(Shown().Control(kCallTransferText).shown, !c.editMode);
        EXPECT_EQ(Shown().Control(kIpAddress).shown, c.editMode);
        EXPECT_EQ(Shown().Control(kIpText).shown, !c.editMode);
        // The read-only IP text is filled whether or not it is shown. 0x0A000020 reads as
        // 10.0.0.32.
        EXPECT_EQ(Shown().Control(kIpText).text, "10.0.0.32");
    }
    // Every check passes, and still nothing may be sent without edit mode.
    Dialog().SetEditMode(false);
    Open(1234);
    // Passing validation is not enough: without edit mode, OK and Apply both stay disabled.
    EXPECT_TRUE(dialog->ValidateAll());
    EXPECT_EQ(dialog->Message(), "");
    EXPECT_FALSE(dialog->OkEnabled());
    EXPECT_FALSE(dialog->ApplyEnabled());
    // A read-only page refuses typing and clicks.
    Type(kDescription, "changed");
    // The typed text is dropped, and the control keeps the record's description.
    EXPECT_EQ(Text(kDescription), "Van 12");
    Shown().OnRadioClicked(kBlockedYes);
    EXPECT_FALSE(Shown().Control(kBlockedYes).checked);
}

TEST_F(SsiDetails, BelowAccessLevelOneNothingCanBeSent)
{
    // Built directly rather than through Dialog(), so the level is 0. Validation still passes, yet
    // nothing may be sent.
    dialog = std::make_unique<CSsiDetailsModel>(host, 0, progress);
    dialog->SetEditMode(true);
    dialog->Open(1234, SsiPageMode::Change, kOwnSsi);
    EXPECT_TRUE(dialog->ValidateAll()) << dialog->Message();
    EXPECT_FALSE(dialog->OkEnabled());
    EXPECT_FALSE(dialog->ApplyEnabled());
}

TEST_F(SsiDetails, ChangeModeSkipsTheSsiChecks)
{
    // With organization 3's SSI range gone, an Add/Copy would fail. Change mode must still
    // validate, because it never checks the SSI.
    reg.organizations[3].ssiHigh = 0; // no SSI range at all
    Open(1234);
    EXPECT_TRUE(dialog->ValidateAll()) << dialog->Message();
    EXPECT_TRUE(dialog->OkEnabled());
    // The SSI field cannot be typed into.
    dialog->OnSsiTextChanged("1500");
    // The field keeps the opened SSI, 1234.
    EXPECT_EQ(dialog->SsiField().text, "1234");
}

TEST_F(SsiDetails, AddCopyChecksTheNewSsi)
{
    const struct {
        const char* name;
        // An empty function leaves the fixture's register as it is. Otherwise the function changes
        // the register before the dialog opens, for example by dropping organization 3 or the own
        // SSI.
        std::function<void(FakeSsiRegister&)> setUp;
        const char* ssi;
        const char* message;
    } cases[] = {
        { "existing", {}, "1500", "SSI already in use" },
        { "the source itself", {}, "1234", "SSI already in use" },
        { "below the range", {}, "999", "SSI must be between 1000 and 1999" },
        { "above the range", {}, "2000", "SSI must be between 1000 and 1999" },
        { "empty", {}, "", "SSI must be between 1000 and 1999" },
        { "no range", [](FakeSsiRegister& r) { r.organizations[3].ssiHigh = 0; }, "1600",
            "You are not allowed to add SSIs in this organization" },
        { "own organization unreadable", [](FakeSsiRegister& r) { r.organizations.erase(3); }, "1600",
            "You are not allowed to add SSIs in this organization" },
        { "own SSI missing", [](FakeSsiRegister& r) { r.ssis.erase(kOwnSsi); }, "1600",
            "You are not allowed to add SSIs in this organization" },
        { "free and in range", {}, "1600", "" },
    };
    // SetUp and reset run again for each row, so an erase from one row cannot carry into the next
    // and each row opens a new dialog.
    for (const auto& c : cases) {
        SetUp();
        dialog.reset();
        if (c.setUp)
            c.setUp(reg);
        Open(1234, SsiPageMode::AddCopy);
        // The copy's user number and address are the source's until changed.
        Type(kUserNumber, "");
        // nullopt clears the copied IP address, so only the SSI's own check can produce a message.
        Shown().OnAddressChanged(kIpAddress, std::nullopt);
        dialog->OnSsiTextChanged(c.ssi);
        EXPECT_EQ(dialog->Message(), c.message) << c.name;
        // OK is enabled exactly when the message is empty. The SSI field's colour follows the same
        // rule.
        EXPECT_EQ(dialog->OkEnabled(), std::string(c.message).empty()) << c.name;
        EXPECT_EQ(dialog->SsiField().look.Background(),
            std::string(c.message).empty() ? FieldColour::Window : FieldColour::Invalid)
            << c.name;
    }
}

// The SSI check's message wins over the page's. With a free SSI the profile message shows, and
// once the SSI is taken the SSI message replaces it and OK stays disabled.
TEST_F(SsiDetails, TheSsiMessageReplacesThePages)
{
    Open(1234, SsiPageMode::AddCopy);
    dialog->OnSsiTextChanged("1600");
    // 1999 is inside the 0 to 9999 profile range but names no profile, so the existence check
    // fails rather than the range check.
    Type(kProfileNumber, "1999"); // no such profile
    EXPECT_EQ(dialog->Message(), "The specified profile does not exist");
    dialog->OnSsiTextChanged("1500");
    EXPECT_EQ(dialog->Message(), "SSI already in use");
    EXPECT_FALSE(dialog->OkEnabled());
}

TEST_F(SsiDetails, AKindSwitchShowsTheSameRecordAndOnlyTheShownPageCounts)
{
    Open(1234);
    // The mobile page fails; the group page does not look at its TEI.
    Type(kTei, "XYZ");
    EXPECT_EQ(dialog->Message(), "TEI contains illegal characters");
    // Kind 1 is the group page. The page that was shown becomes inactive, and the new page is
    // filled from the same edited record.
    dialog->SelectKind(1);
    EXPECT_FALSE(dialog->Page(0).IsActive());
    EXPECT_TRUE(Shown().IsActive());
    EXPECT_EQ(Text(kDescription), "Van 12");
    EXPECT_EQ(Text(kUserNumber), "100123");
    EXPECT_EQ(Text(kProfileText), "Patrol");
    // The invalid TEI typed on the mobile page no longer counts, because only the shown page is
    // checked.
    EXPECT_TRUE(dialog->ValidateAll()) << dialog->Message();
    Type(kGroupText, "Fire brigade");
    Type(kDescription, "Fire group");
    // Storing writes only the shown page's fields and its kind into the edited record.
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().kind), SSI_KIND_GROUP);
    EXPECT_EQ(RecordText(dialog->Edited().groupText), "Fire brigade");
    EXPECT_EQ(RecordText(dialog->Edited().description), "Fire group");
    // The mobile page's typed TEI was not stored.
    EXPECT_EQ(std::memcmp(dialog->Edited().tei, reg.ssis[1234].tei, 8), 0);
    // Back on the mobile page the record's values show again.
    dialog->SelectKind(0);
    // The TEI typed earlier was discarded, so the field shows the record's TEI again. The
    // description keeps "Fire group" because the group page stored it.
    EXPECT_EQ(Text(kTei), "");
    EXPECT_EQ(Text(kDescription), "Fire group");
    // -1 means no kind is selected. The page frame hides, and storing still succeeds and writes
    // kind 0.
    dialog->SelectKind(-1);
    EXPECT_FALSE(dialog->PageFrameShown());
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().kind), 0);
}

TEST_F(SsiDetails, ProfileAndOrganizationTexts)
{
    const struct {
        const char* profile;
        const char* profileText;
        const char* organizationNumber;
        const char* organizationText;
        const char* message;
    } cases[] = {
        { "5", "Patrol", "3", "Police", "" },
        { "6", "Everyone", "0", "[All Organizations]", "" },
        { "8", "Lost org", "", "[Not setup]", "" },
        { "42", "[Not setup]", "", "[Not setup]", "The specified profile does not exist" },
        { "", "[Not setup]", "", "[Not setup]", "Profile no. must be between 0 and 9999" },
    };
    // One dialog handles every row. Each row types over the previous one, so the texts must follow
    // each new profile number.
    Open(1234);
    for (const auto& c : cases) {
        Type(kProfileNumber, c.profile);
        EXPECT_EQ(Text(kProfileText), c.profileText) << c.profile;
        EXPECT_EQ(Text(kOrganizationNumber), c.organizationNumber) << c.profile;
        EXPECT_EQ(Text(kOrganizationText), c.organizationText) << c.profile;
        EXPECT_EQ(dialog->Message(), c.message) << c.profile;
        // The profile field turns Invalid exactly when the row expects a message.
        EXPECT_EQ(Colour(kProfileNumber), *c.message ? FieldColour::Invalid : FieldColour::Window) << c.profile;
    }
}

TEST_F(SsiDetails, UserNumberRules)
{
    const struct {
        const char* name;
        SsiPageMode mode;
        std::uint16_t ownProfile;
        const char* user;
        const char* message;
    } cases[] = {
        { "held by another SSI", SsiPageMode::Change, 5, "100500", "User no. already in use by another subscriber" },
        { "its own", SsiPageMode::Change, 5, "100123", "" },
        { "its own outside a range", SsiPageMode::Change, 7, "100123", "" },
        { "none", SsiPageMode::Change, 7, "", "" },
        { "new in range", SsiPageMode::Change, 5, "199999", "" },
        { "new below the range", SsiPageMode::Change, 5, "99999", "User no. must be between 100000 and 199999" },
        { "new without a range", SsiPageMode::Change, 7, "100124",
            "You are not allowed to add user no. in this organization" },
        { "new, organization unreadable", SsiPageMode::Change, 8, "100124",
            "You are not allowed to add user no. in this organization" },
        { "copy keeps the source's", SsiPageMode::AddCopy, 5, nullptr,
            "User no. already in use by another subscriber" },
        { "copy takes the source's own back", SsiPageMode::AddCopy, 5, "100123",
            "User no. already in use by another subscriber" },
        { "copy with a free one", SsiPageMode::AddCopy, 5, "100124", "" },
    };
    for (const auto& c : cases) {
        // The own SSI's profile selects the organization whose range applies: 5 for organization
        // 3, 7 for organization 4 without a range, 8 for the missing organization 99.
        reg.ssis[kOwnSsi].profile = c.ownProfile;
        dialog.reset();
        Open(1234, c.mode);
        // A copy first gets the free SSI 1600 and a cleared address, so the SSI and IP checks
        // cannot report first.
        if (c.mode == SsiPageMode::AddCopy) {
            dialog->OnSsiTextChanged("1600");
            Shown().OnAddressChanged(kIpAddress, std::nullopt);
        }
        // nullptr leaves the user number that the copy took from its source.
        if (c.user != nullptr)
            Type(kUserNumber, c.user);
        EXPECT_EQ(dialog->Message(), c.message) << c.name;
        EXPECT_EQ(Colour(kUserNumber), *c.message ? FieldColour::Invalid : FieldColour::Window) << c.name;
    }
}

TEST_F(SsiDetails, IpAddressRules)
{
    const struct {
        const char* name;
        std::optional<std::uint32_t> address;
        std::uint16_t ownProfile;
        const char* profile;
        const char* message;
    } cases[] = {
        { "unchanged", 0x0A000020, 5, "5", "" },
        { "unchanged outside any range", 0x0A000020, 7, "5", "" },
        { "cleared", std::nullopt, 7, "5", "" },
        { "new in range", 0x0A0000FF, 5, "5", "" },
        { "held by another", 0x0A000030, 5, "5", "IP Address already in use by another subscriber" },
        { "outside the range", 0x0A000100, 5, "5", "Invalid IP Address. Valid range is 10.0.0.16 to 10.0.0.255" },
        { "outside replaces a profile message", 0x0A000001, 5, "42",
            "Invalid IP Address. Valid range is 10.0.0.16 to 10.0.0.255" },
        { "no range", 0x0A000040, 7, "5", "You are not allowed to add IP addresses in this organization" },
        { "in use does not replace a profile message", 0x0A000030, 5, "42", "The specified profile does not exist" },
    };
    for (const auto& c : cases) {
        reg.ssis[kOwnSsi].profile = c.ownProfile;
        dialog.reset();
        Open(1234);
        // The profile is typed before the address, so the address's message is judged against any
        // profile message already shown.
        Type(kProfileNumber, c.profile);
        Shown().OnAddressChanged(kIpAddress, c.address);
        EXPECT_EQ(dialog->Message(), c.message) << c.name;
    }
}

TEST_F(SsiDetails, ACopyFailsUntilUserNumberAndAddressAreBothChanged)
{
    Open(1234, SsiPageMode::AddCopy);
    dialog->OnSsiTextChanged("1600");
    // Both copied values are in use. The user number is reported first, and the IP only after the
    // user number is changed.
    EXPECT_EQ(dialog->Message(), "User no. already in use by another subscriber");
    Type(kUserNumber, "100124");
    EXPECT_EQ(dialog->Message(), "IP Address already in use by another subscriber");
    EXPECT_FALSE(dialog->OkEnabled());
    Shown().OnAddressChanged(kIpAddress, 0x0A000021);
    EXPECT_EQ(dialog->Message(), "");
    EXPECT_TRUE(dialog->OkEnabled());
    // OK hands the progress one run. The edited record carries the new SSI, user number and
    // address, and the old record is the source, 1234.
    ASSERT_TRUE(dialog->Ok());
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].first.ssi, 1600u);
    EXPECT_EQ(progress.runs[0].first.userNumber, 100124u);
    EXPECT_EQ(progress.runs[0].first.ipHost, 0x0A000021u);
    EXPECT_EQ(progress.runs[0].second.ssi, 1234u);

    // Cleared ones pass too.
    Open(1234, SsiPageMode::AddCopy);
    // The dialog is reopened without a reset, so progress.runs keeps the run above.
    dialog->OnSsiTextChanged("1600");
    Type(kUserNumber, "");
    Shown().OnAddressChanged(kIpAddress, std::nullopt);
    EXPECT_EQ(dialog->Message(), "");
}

TEST_F(SsiDetails, TsiHomeViewAndItsFields)
{
    Open(1234);
    // A record without a visiting TSI shows only the "Home Subscriber" text. The MCC, MNC, SSI
    // fields and their separators stay hidden until the text takes focus.
    EXPECT_TRUE(Shown().Control(kTsiText).shown);
    EXPECT_EQ(Text(kTsiText), "Home Subscriber");
    for (int id : { kTsiMcc, kTsiMnc, kTsiSsi, kTsiSeparator1, kTsiSeparator2 })
        EXPECT_FALSE(Shown().Control(id).shown) << id;
    // Drains any focus request left from opening, so the next TakeFocusRequest reports only what
    // entering the home text asks for.
    Shown().TakeFocusRequest();

    Shown().OnFocusEntered(kTsiText);
    EXPECT_FALSE(Shown().Control(kTsiText).shown);
    for (int id : { kTsiMcc, kTsiMnc, kTsiSsi, kTsiSeparator1, kTsiSeparator2 })
        EXPECT_TRUE(Shown().Control(id).shown) << id;
    // Entering the home text swaps it for the three fields and asks for focus on MCC.
    EXPECT_EQ(Shown().TakeFocusRequest(), kTsiMcc);
    // Moving between the three keeps them open; leaving them empty closes them.
    Shown().OnFocusLeft(kTsiMcc, kTsiMnc);
    EXPECT_FALSE(Shown().Control(kTsiText).shown);
    Shown().OnFocusLeft(kTsiMnc, kDescription);
    // Focus moves from MNC to a field outside the TSI, and all three fields are empty, so the home
    // text comes back.
    EXPECT_TRUE(Shown().Control(kTsiText).shown);
    // Empty TSI fields are stored as zero in all three visiting values.
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().visitingSsi), 0u);
    EXPECT_EQ(ValueOf(dialog->Edited().visitingMnc), 0u);
    EXPECT_EQ(ValueOf(dialog->Edited().visitingMcc), 0u);

    // The fourth MCC digit moves on to MNC, the fifth MNC digit to SSI.
    Shown().OnFocusEntered(kTsiText);
    Shown().TakeFocusRequest();
    Type(kTsiMcc, "262");
    // Zero means no focus request. Three MCC digits stay in the MCC field.
    EXPECT_EQ(Shown().TakeFocusRequest(), 0);
    Type(kTsiMcc, "1023");
    EXPECT_EQ(Shown().TakeFocusRequest(), kTsiMnc);
    Type(kTsiMnc, "1638");
    EXPECT_EQ(Shown().TakeFocusRequest(), 0);
    Type(kTsiMnc, "16383");
    EXPECT_EQ(Shown().TakeFocusRequest(), kTsiSsi);
    // The largest values, 1023, 16383 and 16777215, are all accepted and stored unchanged.
    Type(kTsiSsi, "16777215");
    ASSERT_TRUE(dialog->StoreAndValidate()) << dialog->Message();
    EXPECT_EQ(ValueOf(dialog->Edited().visitingMcc), 1023u);
    EXPECT_EQ(ValueOf(dialog->Edited().visitingMnc), 16383u);
    EXPECT_EQ(ValueOf(dialog->Edited().visitingSsi), 16777215u);
    // Leaving a field with numbers in it keeps the fields open.
    Shown().OnFocusLeft(kTsiSsi, kDescription);
    // The fields hold numbers, so focus leaving them does not bring back the home text.
    EXPECT_FALSE(Shown().Control(kTsiText).shown);

    // A record with a TSI opens on its fields.
    reg.ssis[1234].visitingMcc = 262;
    reg.ssis[1234].visitingMnc = 7;
    reg.ssis[1234].visitingSsi = 99;
    Open(1234);
    EXPECT_FALSE(Shown().Control(kTsiText).shown);
    EXPECT_EQ(Text(kTsiMcc), "262");
    EXPECT_EQ(Text(kTsiMnc), "7");
    EXPECT_EQ(Text(kTsiSsi), "99");
    // A record with a nonzero TSI opens with the fields shown and asks for focus on MCC.
    EXPECT_EQ(Shown().TakeFocusRequest(), kTsiMcc);

    // Read-only, the home text does not open the fields.
    Dialog().SetEditMode(false);
    // The TSI is cleared so the record opens on the home text. Without edit mode, entering that
    // text must not swap in the fields.
    reg.ssis[1234].visitingSsi = reg.ssis[1234].visitingMnc = reg.ssis[1234].visitingMcc = 0;
    Open(1234);
    Shown().OnFocusEntered(kTsiText);
    EXPECT_TRUE(Shown().Control(kTsiText).shown);
}

TEST_F(SsiDetails, TsiChecks)
{
    const struct {
        const char* mcc;
        const char* mnc;
        const char* ssi;
        const char* message;
        // The control expected to turn Invalid, or 0 when the row checks no colour.
        int invalid;
    } cases[] = {
        { "0", "0", "5", "", 0 },
        { "", "", "", "", 0 },
        { "0", "0", "0", "", 0 },
        { "1", "0", "0", "SSI must be between 1 and 16777215", kTsiSsi },
        { "1", "", "", "SSI must be between 1 and 16777215", kTsiSsi },
        { "1024", "1", "1", "MCC must be between 0 and 1023", kTsiMcc },
        { "1", "16384", "1", "MNC must be between 0 and 16383", kTsiMnc },
        { "1024", "16384", "0", "MNC must be between 0 and 16383", kTsiMcc },
        { "1", "1", "16777216", "SSI must be between 1 and 16777215", kTsiSsi },
    };
    // Pages 0, 1 and 2 all carry the same TSI fields and checks. The dial-in page has none.
    for (std::size_t page : { 0u, 1u, 2u }) {
        Open(1234);
        dialog->SelectKind(static_cast<int>(page));
        // Opens the three fields first, then each row types all of them, so rows never depend on
        // an earlier row's values.
        Shown().OnFocusEntered(kTsiText);
        for (const auto& c : cases) {
            Type(kTsiMcc, c.mcc);
            Type(kTsiMnc, c.mnc);
            Type(kTsiSsi, c.ssi);
            EXPECT_EQ(dialog->Message(), c.message) << page << ": " << c.mcc << "/" << c.mnc << "/" << c.ssi;
            if (c.invalid != 0) {
                EXPECT_EQ(Colour(c.invalid), FieldColour::Invalid) << page << ": " << c.invalid;
            }
        }
    }
}

TEST_F(SsiDetails, TeiAndSimAreShownAndStoredInTheirDigits)
{
    Open(1234);
    // Lower-case hex and a twenty-digit SIM are both accepted and packed into the record's byte
    // fields.
    Type(kTei, "abc");
    Type(kSim, "12345678901234567890");
    ASSERT_TRUE(dialog->StoreAndValidate()) << dialog->Message();
    const SsiRecord stored = dialog->Edited();
    // The expected bytes are compared raw with memcmp. The round trip below shows the same TEI
    // displayed as fifteen upper-case hex digits, with leading zeros.
    const std::uint8_t tei[8] = { 0xBC, 0x0A, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(stored.tei, tei, 8), 0);
    const std::uint8_t sim[10] = { 0x90, 0x78, 0x56, 0x34, 0x12, 0x90, 0x78, 0x56, 0x34, 0x12 };
    EXPECT_EQ(std::memcmp(stored.simIdentity, sim, 10), 0);

    // The stored record goes back into the fake register, so reopening displays what storing
    // produced.
    reg.ssis[1234] = stored;
    Open(1234);
    EXPECT_EQ(Text(kTei), "000000000000ABC");
    EXPECT_EQ(Text(kSim), "12345678901234567890");
    EXPECT_EQ(Shown().Control(kTei).maxLength, 15u);
    EXPECT_EQ(Shown().Control(kSim).maxLength, 20u);

    const struct {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        { kTei, "0123456789abcdef", "" },
        { kTei, "12G", "TEI contains illegal characters" },
        { kSim, "", "" },
        { kSim, "12 3", "SIM contains illegal characters" },
    };
    for (const auto& c : cases) {
        Open(1234);
        Type(c.id, c.text);
        EXPECT_EQ(dialog->Message(), c.message) << c.text;
    }
}

TEST_F(SsiDetails, MobileFillsMaskSecuritySetAndCallTransfer)
{
    SsiRecord& r = reg.ssis[1234];
    r.securitySet = 2;
    // Each shifted value fills its own bit range. The expected text shows them in order as the
    // date and time of the security set.
    r.securitySetTime = (9u << 26) | (2u << 22) | (19u << 17) | (7u << 12) | (5u << 6) | 3u;
    r.callTransferMode = 4;
    r.callTransferTime = 45;
    r.callTransferNumber.count = 3;
    r.callTransferNumber.digits[0] = 0x1A;
    r.callTransferNumber.digits[1] = 0xC0; // 1 * +
    Open(1234);
    // The mask comes from the fake register's prefixBits. Setting it to 0 further down gives
    // 0.0.0.0.
    EXPECT_EQ(Text(kIpMask), "255.240.0.0");
    EXPECT_EQ(Text(kSecuritySetText), "2009-02-19 7:05:03");
    // Mode 4 selects list entry 4, which the read-only text names "Unconditional".
    EXPECT_EQ(Shown().Control(kCallTransferList).selection, 4);
    EXPECT_EQ(Text(kCallTransferText), "Unconditional");
    EXPECT_EQ(Text(kTransferNumber), "1*+");
    EXPECT_EQ(Text(kTransferTime), "45");
    // The spin control is limited to 5 to 60 seconds, the same range the transfer time check
    // reports.
    EXPECT_EQ(Shown().Control(kTransferTimeSpin).spinMin, 5);
    EXPECT_EQ(Shown().Control(kTransferTimeSpin).spinMax, 60);

    r.securitySet = 0;
    r.callTransferMode = 6;
    reg.prefixBits = 0;
    Open(1234);
    // A securitySet of 0 reads "None". Mode 6 also shows "None" in the read-only transfer text.
    EXPECT_EQ(Text(kSecuritySetText), "None");
    EXPECT_EQ(Text(kCallTransferText), "None");
    EXPECT_EQ(Text(kIpMask), "0.0.0.0");
    EXPECT_EQ(NetworkMask(32), 0xFFFFFFFFu);
    EXPECT_EQ(NetworkMask(24), 0xFFFFFF00u);
    // Prefixes over 32 bits saturate to an all-ones mask instead of shifting out of range.
    EXPECT_EQ(NetworkMask(40), 0xFFFFFFFFu);

    // Picking entry 3 from the list sets the transfer mode the record stores.
    Shown().OnListSelected(kCallTransferList, 3);
    Type(kTransferNumber, "0049*#");
    Type(kTransferTime, "5");
    ASSERT_TRUE(dialog->StoreAndValidate()) << dialog->Message();
    EXPECT_EQ(ValueOf(dialog->Edited().callTransferMode), 3);
    EXPECT_EQ(ValueOf(dialog->Edited().callTransferTime), 5);
    // The typed number with *, # and leading zeros comes back unchanged from FormatDialString.
    EXPECT_EQ(std::string(FormatDialString(dialog->Edited().callTransferNumber).View()), "0049*#");
    Type(kTransferTime, "61");
    EXPECT_EQ(dialog->Message(), "Call transfer time must be between 5 and 60 seconds");
    Type(kTransferTime, "");
    // An empty time fails with the same range message as 61.
    EXPECT_EQ(dialog->Message(), "Call transfer time must be between 5 and 60 seconds");
    Type(kTransferTime, "60");
    Type(kTransferNumber, "12a");
    EXPECT_EQ(dialog->Message(), "Call transfer no. contains illegal characters");
}

TEST_F(SsiDetails, MobileSecurityStates)
{
    const struct {
        // -1 points the SSI at profile 42, which does not exist, and leaves profile 5 untouched.
        int mode; // -1: no profile
        bool set;
        bool authenticationOff;
        bool encryptionOff;
        const char* authentication;
        const char* encryption;
    } cases[] = {
        { -1, true, false, false, "", "Off" },
        { 0, true, false, false, "Off", "Off" },
        { 1, true, false, false, "On", "Off" },
        { 1, false, false, false, "Off", "Off" },
        { 1, true, true, false, "Off", "Off" },
        { 2, false, true, true, "On", "Off" },
        { 3, true, false, false, "On", "On" },
        { 3, true, true, true, "Off", "Off" },
        { 3, true, false, true, "On", "Off" },
        { 3, true, true, false, "On", "On" },
        { 3, false, false, false, "Off", "Off" },
        { 4, false, true, true, "On", "On" },
        { 5, true, false, false, "Unknown", "Unknown" },
    };
    for (const auto& c : cases) {
        if (c.mode >= 0)
            reg.profiles[5].securityMode = static_cast<std::uint8_t>(c.mode);
        reg.ssis[1234].profile = c.mode >= 0 ? 5 : 42;
        reg.ssis[1234].securitySet = c.set ? 1 : 0;
        // The flags are cleared for each row, so only the two clicks below decide the disable
        // bits.
        reg.ssis[1234].securityFlags = 0;
        Open(1234);
        // Ticking the boxes recomputes the texts.
        Shown().OnCheckClicked(kAuthenticationDisable, c.authenticationOff);
        Shown().OnCheckClicked(kEncryptionDisable, c.encryptionOff);
        EXPECT_EQ(Text(kAuthenticationState), c.authentication) << c.mode << c.set << c.authenticationOff;
        EXPECT_EQ(Text(kEncryptionState), c.encryption) << c.mode << c.set << c.encryptionOff;
    }
    reg.ssis[1234].profile = 5;
    // Every low flag is set first, so the store must change only the authentication bit and keep
    // the rest.
    reg.ssis[1234].securityFlags = 0x3F;
    Open(1234);
    Shown().OnCheckClicked(kAuthenticationDisable, true);
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().securityFlags), 0xBF) << "bit 7 set, bit 6 cleared, the others kept";
}

TEST_F(SsiDetails, ClearAndRenewGoOutAtOnce)
{
    Open(1234);
    // Clear and Renew send their command lines through the host at once. They bypass the progress
    // dialog, and an empty string means success.
    EXPECT_EQ(Shown().OnButtonClicked(kSecurityClear), "");
    EXPECT_EQ(Shown().OnButtonClicked(kSecurityRenew), "");
    EXPECT_EQ(reg.lines, (std::vector<std::string> { "22/00001234/SECSET/C", "22/00001234/SECSET/R" }));
    EXPECT_TRUE(progress.runs.empty());
    // Once the fake host refuses commands, each button returns its own failure text.
    reg.refuseCommands = true;
    EXPECT_EQ(Shown().OnButtonClicked(kSecurityClear), "The security set could not be cleared.");
    EXPECT_EQ(Shown().OnButtonClicked(kSecurityRenew), "The security set could not be renewed.");
    // Not for a copy, whose SSI does not exist yet.
    reg.refuseCommands = false;
    Open(1234, SsiPageMode::AddCopy);
    EXPECT_FALSE(Shown().Control(kSecurityClear).enabled);
    EXPECT_FALSE(Shown().Control(kSecurityRenew).enabled);
    // Clicking the disabled button sends nothing, so the recorded lines stay at the two from
    // above.
    EXPECT_EQ(Shown().OnButtonClicked(kSecurityClear), "");
    EXPECT_EQ(reg.lines.size(), 2u);
}

TEST_F(SsiDetails, PinChoices)
{
    const struct {
        std::uint32_t pin;
        int choice;
        const char* text;
    } cases[] = {
        { 0, kPinBarred, "" },
        { 0xFFFFFFFF, kPinDisabled, "" },
        { 4321, kPinCodeChoice, "4321" },
        { 999999999, kPinCodeChoice, "999999999" },
    };
    // Application and dial-in pages handle the PIN the same way.
    for (std::uint8_t kind : { SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN }) {
        for (const auto& c : cases) {
            reg.ssis[1234].kind = kind;
            reg.ssis[1234].pin = c.pin;
            Open(1234);
            for (int id : { kPinBarred, kPinDisabled, kPinCodeChoice })
                EXPECT_EQ(Shown().Control(id).checked, id == c.choice) << c.pin << " " << id;
            EXPECT_EQ(Text(kPinCode), c.text);
            EXPECT_EQ(Shown().Control(kPinCode).look.IsEnabled(), c.choice == kPinCodeChoice);
            EXPECT_TRUE(Shown().Control(kPinCode).password);
            EXPECT_EQ(Shown().Control(kPinCode).maxLength, 9u);
            EXPECT_EQ(dialog->Message(), "") << c.pin;
        }
        // The code chosen with an empty field.
        reg.ssis[1234].pin = 0;
        Open(1234);
        // The PIN was 0, so choosing a code leaves an empty field, which fails the 1 to 999999999
        // check at once.
        Shown().OnRadioClicked(kPinCodeChoice);
        EXPECT_TRUE(Shown().Control(kPinCode).look.IsEnabled());
        EXPECT_EQ(dialog->Message(), "PIN Code must be between 1 and 999999999");
        EXPECT_EQ(Colour(kPinCode), FieldColour::Invalid);
        Type(kPinCode, "0");
        EXPECT_EQ(dialog->Message(), "PIN Code must be between 1 and 999999999");
        Type(kPinCode, "77");
        ASSERT_TRUE(dialog->StoreAndValidate());
        EXPECT_EQ(ValueOf(dialog->Edited().pin), 77u);
        Shown().OnRadioClicked(kPinDisabled);
        // The disabled choice stores 0xFFFFFFFF, and barred stores 0, whatever the code field
        // held.
        EXPECT_FALSE(Shown().Control(kPinCode).look.IsEnabled());
        ASSERT_TRUE(dialog->StoreAndValidate());
        EXPECT_EQ(ValueOf(dialog->Edited().pin), 0xFFFFFFFFu);
        Shown().OnRadioClicked(kPinBarred);
        ASSERT_TRUE(dialog->StoreAndValidate());
        EXPECT_EQ(ValueOf(dialog->Edited().pin), 0u);
        // The PIN shows nowhere but in its own field.
        reg.ssis[1234].pin = 86420;
        // The PIN must appear only in its own password field, never in another control's text, the
        // message or the title.
        Open(1234);
        for (const SsiControl& control : Shown().Controls())
            EXPECT_EQ(control.text.find("86420") != std::string::npos, control.id == kPinCode) << control.id;
        EXPECT_EQ(dialog->Message().find("86420"), std::string::npos);
        EXPECT_EQ(dialog->Title().find("86420"), std::string::npos);
    }
}

TEST_F(SsiDetails, RegisterChangesSetOnlyTheirFlag)
{
    reg.ssis[1234].kind = SSI_KIND_APPLICATION;
    // 0xFFFD has only bit 1 clear, which reads as "not allowed". Choosing "allowed" sets that bit
    // to give 0xFFFF, and choosing "not allowed" clears it again. The other bits are left alone.
    reg.ssis[1234].flags = 0xFFFD;
    Open(1234);
    EXPECT_FALSE(Shown().Control(kRegisterChangesAllowed).checked);
    EXPECT_TRUE(Shown().Control(kRegisterChangesNotAllowed).checked);
    Shown().OnRadioClicked(kRegisterChangesAllowed);
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().flags), 0xFFFF);
    Shown().OnRadioClicked(kRegisterChangesNotAllowed);
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(ValueOf(dialog->Edited().flags), 0xFFFD);
    // The dial-in page has no such field and no TSI.
    dialog->SelectKind(3);
    // Find returns nullptr for controls a page does not have. Kind 3's page lacks the
    // register-change radios and the TSI but keeps call transfer.
    EXPECT_EQ(Shown().Find(kRegisterChangesAllowed), nullptr);
    EXPECT_EQ(Shown().Find(kTsiMcc), nullptr);
    EXPECT_NE(Shown().Find(kCallTransferList), nullptr);
}

TEST_F(SsiDetails, GroupTextOfSixteen)
{
    reg.ssis[1234].kind = SSI_KIND_GROUP;
    SetRecordText(reg.ssis[1234].groupText, "ABCDEFGHIJKLMNOP");
    Open(1234);
    EXPECT_EQ(Text(kGroupText), "ABCDEFGHIJKLMNOP");
    // Sixteen stored characters display in full even though typing is limited to 15. The field's
    // capacity is 16.
    EXPECT_EQ(Shown().Control(kGroupText).maxLength, 15u);
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(RecordText(dialog->Edited().groupText), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ValueOf(dialog->Edited().groupText.capacity), 16);
    // Text longer than the capacity is cut to its first 16 characters when stored, not refused.
    Type(kGroupText, "ABCDEFGHIJKLMNOPQ");
    ASSERT_TRUE(dialog->StoreAndValidate());
    EXPECT_EQ(RecordText(dialog->Edited().groupText), "ABCDEFGHIJKLMNOP");
}

TEST_F(SsiDetails, TextsWithControlCharactersAreRefused)
{
    const struct {
        std::uint8_t kind;
        int id;
        const char* message;
    } cases[] = {
        { SSI_KIND_MOBILE, kDescription, "Description contains illegal characters" },
        { SSI_KIND_GROUP, kDescription, "Description contains illegal characters" },
        { SSI_KIND_GROUP, kGroupText, "Group text contains illegal characters" },
        { SSI_KIND_APPLICATION, kDescription, "Description contains illegal characters" },
        { SSI_KIND_DIAL_IN, kDescription, "Description contains illegal characters" },
        { SSI_KIND_EMERGENCY, kDescription, "Description contains illegal characters" },
    };
    for (const auto& c : cases) {
        reg.ssis[1234].kind = c.kind;
        Open(1234);
        // Carriage return with line feed, tab and DEL are each refused. The first sample puts CR
        // LF before text shaped like a command line of the form the link sends.
        for (const char* text : { "A\r\n21/0007/DEL", "tab\there", "del\x7F" }) {
            Type(c.id, text);
            EXPECT_EQ(dialog->Message(), c.message) << int(c.kind) << " " << c.id;
            EXPECT_FALSE(dialog->OkEnabled());
            // Ok refuses without running the progress, and the final check confirms no run
            // happened for any page.
            EXPECT_FALSE(dialog->Ok());
        }
        Type(c.id, "Plain text 7");
        EXPECT_EQ(dialog->Message(), "");
    }
    EXPECT_TRUE(progress.runs.empty());
}

TEST_F(SsiDetails, EmergencyTransferNumber)
{
    reg.ssis[1234].kind = SSI_KIND_EMERGENCY;
    Open(1234);
    // The emergency page has only the transfer number, up to 30 characters, with no mode list or
    // time.
    EXPECT_EQ(Shown().Find(kTransferTime), nullptr);
    EXPECT_EQ(Shown().Find(kCallTransferList), nullptr);
    EXPECT_EQ(Shown().Control(kTransferNumber).maxLength, 30u);
    Type(kTransferNumber, "112A");
    EXPECT_EQ(dialog->Message(), "Call transfer no. contains illegal characters");
    EXPECT_EQ(Colour(kTransferNumber), FieldColour::Invalid);
    Type(kTransferNumber, "+49112");
    ASSERT_TRUE(dialog->StoreAndValidate()) << dialog->Message();
    EXPECT_EQ(std::string(FormatDialString(dialog->Edited().callTransferNumber).View()), "+49112");
}

TEST_F(SsiDetails, GroupIncludesAreEditedOnACopy)
{
    reg.ssis[1234].kind = SSI_KIND_GROUP;
    reg.ssis[1234].groupIncludes[0] = 100123;
    Open(1234);
    EXPECT_EQ(Text(kGroupIncludesText), "No");
    bool confirm = false;
    bool editModeSeen = false;
    // The editor gets a copy of the edited record and the edit mode. Returning false discards the
    // copy, and returning true takes the whole copy into the edited record.
    dialog->GroupPage().SetGroupIncludesEditor([&](SsiRecord& copy, bool editMode) {
        editModeSeen = editMode;
        copy.flags |= 1;
        copy.groupIncludes[1] = 100500;
        return confirm;
    });
    EXPECT_EQ(Shown().OnButtonClicked(kGroupIncludesSetup), "");
    EXPECT_TRUE(editModeSeen);
    EXPECT_EQ(ValueOf(dialog->Edited().flags), 0) << "cancelled";
    EXPECT_EQ(ValueOf(dialog->Edited().groupIncludes[1]), 0u);
    EXPECT_EQ(Text(kGroupIncludesText), "No");
    confirm = true;
    Shown().OnButtonClicked(kGroupIncludesSetup);
    EXPECT_EQ(ValueOf(dialog->Edited().flags), 1);
    // The confirmed copy keeps the existing include and adds the new one.
    EXPECT_EQ(ValueOf(dialog->Edited().groupIncludes[0]), 100123u);
    EXPECT_EQ(ValueOf(dialog->Edited().groupIncludes[1]), 100500u);
    EXPECT_EQ(Text(kGroupIncludesText), "Yes");

    // Read-only, the dialog still opens, read-only too.
    Dialog().SetEditMode(false);
    Open(1234);
    // Without edit mode the button stays enabled. The editor still opens, but is told it is
    // read-only.
    EXPECT_TRUE(Shown().Control(kGroupIncludesSetup).enabled);
    Shown().OnButtonClicked(kGroupIncludesSetup);
    EXPECT_FALSE(editModeSeen);
}

TEST_F(SsiDetails, GroupEncryptionState)
{
    reg.ssis[1234].kind = SSI_KIND_GROUP;
    const struct {
        int mode;
        bool off;
        const char* text;
    } cases[] = {
        { -1, false, "" },
        { 0, false, "Off" },
        { 2, false, "Off" },
        { 3, false, "On" },
        { 3, true, "Off" },
        { 4, true, "On" },
        { 7, false, "Unknown" },
    };
    for (const auto& c : cases) {
        reg.ssis[1234].profile = c.mode >= 0 ? 5 : 42;
        if (c.mode >= 0)
            reg.profiles[5].securityMode = static_cast<std::uint8_t>(c.mode);
        // The security set is cleared to show that the group state does not depend on it.
        reg.ssis[1234].securitySet = 0; // a group's state needs none
        Open(1234);
        Shown().OnCheckClicked(kEncryptionDisable, c.off);
        EXPECT_EQ(Text(kEncryptionState), c.text) << c.mode << c.off;
    }
    reg.ssis[1234].profile = 5;
    Open(1234);
    Shown().OnCheckClicked(kEncryptionDisable, true);
    ASSERT_TRUE(dialog->StoreAndValidate());
    // Disabling encryption on the group page sets bit 0x40 in the stored flags.
    EXPECT_EQ(dialog->Edited().securityFlags & 0x40, 0x40);
}

TEST_F(SsiDetails, OkClosesOnlyAfterTheProgressDialogEndedWithOk)
{
    Open(1234);
    Type(kDescription, "Van 13");
    progress.result = false;
    // A progress that reports failure makes Ok return false. The dialog keeps the typed
    // description.
    EXPECT_FALSE(dialog->Ok()) << "a failed send keeps the dialog open";
    EXPECT_EQ(Text(kDescription), "Van 13");
    EXPECT_EQ(progress.runs.size(), 1u);
    progress.result = true;
    EXPECT_TRUE(dialog->Ok());
    ASSERT_EQ(progress.runs.size(), 2u);
    // The successful run compares the typed description with the record as opened.
    EXPECT_EQ(RecordText(progress.runs[1].first.description), "Van 13");
    EXPECT_EQ(RecordText(progress.runs[1].second.description), "Van 12");
    // A failing check sends nothing.
    Type(kTransferTime, "4");
    // A transfer time of 4 fails the 5 to 60 check, so Ok stops before any progress run.
    EXPECT_FALSE(dialog->Ok());
    EXPECT_EQ(progress.runs.size(), 2u);
}

TEST_F(SsiDetails, ApplyKeepsTheOldRecordUntilRefresh)
{
    Open(1234);
    Type(kDescription, "Van 13");
    // Each Apply runs the progress with the same old record. Apply leaves Old alone, and only
    // Refresh replaces it, so both runs compare against "Van 12".
    dialog->Apply();
    dialog->Apply();
    ASSERT_EQ(progress.runs.size(), 2u);
    for (const auto& [edited, old] : progress.runs) {
        EXPECT_EQ(RecordText(edited.description), "Van 13");
        EXPECT_EQ(RecordText(old.description), "Van 12");
    }
    EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(SsiDetails, RegisterNoticesMarkRefreshAndStepTheProgress)
{
    Open(1234);
    EXPECT_EQ(dialog->RefreshLabel(), "Refresh");
    // Notices for another SSI neither mark Refresh nor step the progress.
    dialog->OnSsiChanged(1500);
    EXPECT_EQ(dialog->RefreshLabel(), "Refresh");
    EXPECT_EQ(progress.changeSteps, 0);
    // A change to the open SSI marks Refresh with an asterisk in bold and steps the change count.
    dialog->OnSsiChanged(1234);
    EXPECT_EQ(dialog->RefreshLabel(), "Refresh *");
    EXPECT_TRUE(dialog->RefreshBold());
    EXPECT_EQ(progress.changeSteps, 1);
    // Removing the open SSI steps the add count instead, the order a delete followed by an add
    // produces.
    dialog->OnSsiRemoved(1234);
    EXPECT_EQ(progress.addSteps, 1);
    dialog->OnCurrentSsiChanged();
    EXPECT_EQ(progress.changeSteps, 2);

    // Refresh shows the register's state and drops the mark.
    Type(kDescription, "typed");
    // Refresh replaces the typed text, the dialog's Old record and the page's old record with the
    // register's current copy, and clears the mark.
    SetRecordText(reg.ssis[1234].description, "From the register");
    dialog->Refresh();
    EXPECT_EQ(dialog->RefreshLabel(), "Refresh");
    EXPECT_FALSE(dialog->RefreshBold());
    EXPECT_EQ(Text(kDescription), "From the register");
    EXPECT_EQ(RecordText(dialog->Old().description), "From the register");
    EXPECT_EQ(RecordText(Shown().OldRecord().description), "From the register");
    // Gone from the register: nothing changes.
    reg.ssis.erase(1234);
    // With the SSI gone from the register, Refresh keeps what was typed.
    Type(kDescription, "kept");
    dialog->Refresh();
    EXPECT_EQ(Text(kDescription), "kept");

    // A closed dialog ignores notices, so the change count stays at 2.
    dialog->Close();
    dialog->OnSsiChanged(1234);
    EXPECT_EQ(progress.changeSteps, 2) << "nothing while closed";
}

TEST_F(SsiDetails, AMissingSsiOpensAsACleared)
{
    Open(1234);
    // An SSI missing from the register opens as a cleared mobile record that carries only the
    // requested SSI. Nothing from the earlier opening of 1234 remains.
    Open(4242, SsiPageMode::AddCopy);
    EXPECT_EQ(dialog->SsiField().text, "4242");
    EXPECT_EQ(dialog->KindSelection(), 0);
    EXPECT_EQ(Text(kDescription), "") << "nothing of the opening before";
    EXPECT_EQ(Text(kUserNumber), "");
    EXPECT_EQ(Text(kProfileNumber), "0");
    EXPECT_EQ(ValueOf(dialog->Edited().ssi), 4242u);
    EXPECT_EQ(ValueOf(dialog->Edited().kind), SSI_KIND_MOBILE);
    // Even cleared, the description keeps its capacity of 24.
    EXPECT_EQ(ValueOf(dialog->Edited().description.capacity), 24);
    // An empty page's Add/Copy gets SSI 0, which no organization may add.
    Open(0, SsiPageMode::AddCopy);
    // SSI 0 lies below organization 3's range, so the range message shows at once.
    EXPECT_EQ(dialog->SsiField().text, "0");
    EXPECT_EQ(dialog->Message(), "SSI must be between 1000 and 1999");
    dialog->OnSsiTextChanged("1700");
    // Profile 0 does not exist, and a cleared record has no transfer time.
    EXPECT_EQ(dialog->Message(), "The specified profile does not exist");
    // Profile 5 resolves the profile message. The cleared transfer time then fails until a value
    // in 5 to 60 is typed.
    Type(kProfileNumber, "5");
    EXPECT_EQ(dialog->Message(), "Call transfer time must be between 5 and 60 seconds");
    Type(kTransferTime, "30");
    EXPECT_EQ(dialog->Message(), "");
}

} // namespace
