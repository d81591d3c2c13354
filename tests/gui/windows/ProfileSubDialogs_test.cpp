// The profile's Setup dialogs on the screen: each one's controls, a click
// that reaches the caller's copy at OK, and Cancel or details leaving it.
#include <wx/notebook.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <cstring>

#include "ListGridSupport.h"
#include "RecordDialogSupport.h"
#include "gui/wx/CustomTab.h"
#include "gui/wx/GrpTBProfileDlg.h"
#include "gui/wx/GrpTBSubscriber.h"
#include "gui/wx/ProfileAssOrgsDlg.h"
#include "gui/wx/ProfileCallRestrictionsDlg.h"
#include "gui/wx/ProfileRestrictions.h"
#include "gui/wx/ProfileShortNumberDlg.h"
#include "gui/wx/ProfileSubscrClassDlg.h"
#include "tests/gui/logic/FakeRegister.h"
#include "tests/gui/support/SpinClick.h"

// Last: it brings the X headers.
#include "SettledScreenshot.h"

using namespace guitest;

namespace {

// One expected control: its id, the kind ViewControl reports, and its label.
struct Control {
    int id;
    const char* kind;
    const char* label; // null: not compared
};

// Fixture: a register with two SSIs and organization 7 ("North"), and a profile whose fields each
// dialog shows. Each test copies the profile first.
class ProfileSubDialogs : public RecordDialogTest {
protected:
    ProfileSubDialogs()
    {
        records.AddSsi(1001, SSI_KIND_GROUP, 12, "Fire brigade");
        records.AddSsi(1002, SSI_KIND_MOBILE, 7, "Handheld 7");
        records.AddOrganization(7, "North");
        // Home organization 3, which the associated list refuses to take.
        profile.homeOrganization = 3;
        profile.groupPermissions[0] = 12;
        // Bit 31 set: group 7's PTT box shows unchecked. Bit 30 is clear on both slots, so both
        // SDS boxes start checked.
        profile.groupPermissions[1] = 7 | (1u << 31);
        profile.associatedOrganizations[0] = 7;
        // 300 has no register entry, so it shows "[Not setup]".
        profile.associatedOrganizations[1] = 300;
        // Node n is bit n%32 of word n/32. 0x3 sets bits 0 and 1, so node 001 starts checked and
        // node 002 unchecked.
        profile.cellMap[0] = 0x3;
        // Restriction bits: a clear bit shows a checked box. Bits 12 to 15 are set; bit 11, row 12
        // of the mobile page, is clear.
        profile.mobileServiceRestrictions = 0xF000;
        // Every low bit but bit 6 is set, so the dial-in page's one row, number 6, starts checked.
        profile.dialInServiceRestrictions = 0xFFBF;
        profile.subscriberClassMask = 0x8000;
        // Length 4 in the bits from 24 up, prefix 12 in the low bits: the dialog shows "12", "4"
        // and "12xxxx".
        profile.shortNumberFormat = (4u << 24) | 12;
        // Bits 4 and 5 hold the group restriction's scope, and bit 6 the service restrictions'
        // activate check, which starts clear.
        profile.flags = 0x20;
    }

    // Opens the dialog that make builds on copy, checks its controls, runs
    // act on it and ends it with the button given; the dialog's code. The
    // dialog's picture is taken as opened and, when named, after act.
    template <typename Make>
    int Run(const char* name, Make make, const std::vector<Control>& controls,
        const std::function<void(wxDialog*)>& act, int button, const char* shotAfterAct = nullptr)
    {
        std::atomic<int> result;
        wxDialog* dialog = Open(make, result);
        EXPECT_NE(dialog, nullptr) << name;
        // 0 when the dialog did not open, so a caller's comparison of the code fails too.
        if (dialog == nullptr)
            return 0;
        RunOnGui([&] {
            for (const Control& c : controls) {
                const ControlView view = ViewControl(dialog, c.id);
                EXPECT_EQ(view.kind, c.kind) << name << " " << c.id;
                if (c.label != nullptr) {
                    EXPECT_EQ(view.label, c.label) << name << " " << c.id;
                }
            }
            // Every one of these dialogs has a bold header at id 1006.
            EXPECT_EQ(Child<wxStaticText>(dialog, 1006)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << name;
        });
        SettledScreenshot(dialog, name);
        if (act)
            RunOnGui([&] { act(dialog); });
        if (shotAfterAct != nullptr)
            SettledScreenshot(dialog, shotAfterAct);
        // Clicked in its own GUI call after act, so anything act queued is handled first.
        if (button != 0)
            RunOnGui([&] { Click(dialog, button); });
        // 0: the test goes on with the dialog open.
        if (button == 0)
            return 0;
        EXPECT_TRUE(Ends(result)) << name;
        return result.load();
    }

    CFakeRegister records;
    // Never given to a dialog; tests compare against it to show the copy changed or stayed the
    // same.
    ProfileRecord profile {};
};

TEST_F(ProfileSubDialogs, GroupRestrictionPermissionsReachTheCopyAtOk)
{
    ProfileRecord copy = profile;
    const std::vector<Control> controls = {
        { 1006, "static", "Group Restriction" },
        { 1063, "grid", nullptr },
        { 1177, "static", "User no.:" },
        { 1433, "edit", "" },
        { 1434, "button", "Add" },
        { 1435, "button", "Del" },
        { 1441, "combo", nullptr },
        { 1083, "edit", "All subscribers" },
        { 1480, "static", "Permitted Groups:" },
        { wxID_OK, "button", "OK" },
        { wxID_CANCEL, "button", "Cancel" },
    };
    const int code = Run(
        "group-restriction",
        [&](wxWindow* parent) {
            TParentModal<CGrpTBProfileDlg> box(parent, &copy, true, &records);
            return RunParentModal(box, parent);
        },
        controls,
        [&](wxDialog* dialog) {
            const char* headers[] = { "Pos", "No.", "Description", "PTT", "SDS" };
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(Header(dialog, column), headers[column]);
            EXPECT_EQ(Child<wxStaticText>(dialog, 1480)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
            EXPECT_EQ(TextOf(dialog, 1441), "All subscribers");
            EXPECT_FALSE(ViewControl(dialog, 1083).shown);
            EXPECT_EQ(Cell(dialog, 1, 2), "Fire brigade");
            EXPECT_EQ(Cell(dialog, 2, 2), "--- Invalid Type ---");
            EXPECT_TRUE(Checked(dialog, 1, 4)) << "SDS allowed";
            EXPECT_FALSE(Checked(dialog, 2, 3)) << "PTT not allowed";
            // Unchecks the SDS box of group 12.
            MouseClickCell(dialog, 1, 4, ClickAt::Box); // SDS of group 12 off
            EXPECT_FALSE(Checked(dialog, 1, 4));
            EXPECT_EQ(copy.groupPermissions[0], 12u) << "the box reaches the record only at OK";
            Type(dialog, 1433, "4242");
            Click(dialog, 1434);
            // 4242 has no register entry.
            EXPECT_EQ(Cell(dialog, 3, 2), "--- Not setup ---");
            auto* scope = Child<wxChoice>(dialog, 1441);
            // SetSelection sends no choice event, so the test sends one itself for the dialog to
            // see the new scope.
            scope->SetSelection(1);
            wxCommandEvent event(wxEVT_CHOICE, 1441);
            event.SetInt(1);
            scope->GetEventHandler()->ProcessEvent(event);
        },
        wxID_OK);
    EXPECT_EQ(code, wxID_OK);
    // The unchecked SDS box sets bit 30: 12 | 0x40000000.
    EXPECT_EQ(copy.groupPermissions[0], 12u | (1u << 30)) << "SDS unchecked sets bit 30 at OK";
    EXPECT_EQ(copy.groupPermissions[1], 7u | (1u << 31));
    EXPECT_EQ(copy.groupPermissions[2], 4242u);
    EXPECT_EQ(copy.flags & 0x30u, 0x10u) << "scope 1";
}

TEST_F(ProfileSubDialogs, RestrictionsTogglesAndCancel)
{
    ProfileRecord copy = profile;
    int code = Run(
        "cell-restrictions",
        [&](wxWindow* parent) {
            TParentModal<CProfileRestrictions> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        { { 1006, "static", "Radio Cell Restrictions" }, { 1063, "grid", nullptr },
            { 1325, "check", "Activate radio cell restrictions" }, { 1230, "button", "Active Nodes" },
            { wxID_OK, "button", "OK" } },
        [&](wxDialog* dialog) {
            EXPECT_FALSE(ViewControl(dialog, 1230).shown);
            EXPECT_EQ(Header(dialog, 0), "Node");
            EXPECT_EQ(Header(dialog, 1), "Allow");
            // One row for each node, 001 to 255.
            EXPECT_EQ(Child<wxGrid>(dialog, 1063)->GetNumberRows(), 255);
            EXPECT_EQ(Cell(dialog, 1, 0), "001");
            EXPECT_TRUE(Checked(dialog, 1, 1));
            EXPECT_EQ(Cell(dialog, 255, 0), "255");
            MouseClickCell(dialog, 2, 1, ClickAt::Box);
            // Node 255 is word 7, bit 31 (255 = 7*32 + 31).
            MouseClickCell(dialog, 255, 1, ClickAt::Box);
        },
        wxID_CANCEL);
    EXPECT_EQ(code, wxID_CANCEL);
    copy.cellMap[0] = copy.cellMap[0]; // the caller drops its copy on Cancel
    EXPECT_EQ(profile.cellMap[0], 0x3u);
    // Node 002 is bit 2 of word 0: 0x3 | 0x4 = 0x7.
    EXPECT_EQ(copy.cellMap[0], 0x7u) << "the dialog worked on the copy";
    EXPECT_EQ(copy.cellMap[7], 0x80000000u);

    // Opened read-only on its own copy, whose bytes must end up equal to the profile's.
    ProfileRecord locked = profile;
    code = Run(
        "cell-restrictions-details",
        [&](wxWindow* parent) {
            TParentModal<CProfileRestrictions> box(parent, &locked, false);
            return RunParentModal(box, parent);
        },
        {},
        [&](wxDialog* dialog) {
            EXPECT_FALSE(ViewControl(dialog, 1325).enabled);
            EXPECT_FALSE(ViewControl(dialog, wxID_OK).enabled);
            MouseClickCell(dialog, 2, 1, ClickAt::Box);
            EXPECT_FALSE(Checked(dialog, 2, 1)) << "a click toggles nothing";
        },
        wxID_CANCEL);
    EXPECT_EQ(code, wxID_CANCEL);
    // The whole record is compared byte for byte: nothing in it changed.
    EXPECT_EQ(std::memcmp(&locked, &profile, sizeof profile), 0);
}

TEST_F(ProfileSubDialogs, ServiceRestrictionsPages)
{
    ProfileRecord copy = profile;
    const int code = Run(
        "service-restrictions",
        [&](wxWindow* parent) {
            TParentModal<CProfileCallRestrictionsDlg> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        { { 1006, "static", "Service Restrictions" }, { 1444, "check", "Activate service restrictions" },
            { 1061, "other", nullptr }, { wxID_OK, "button", "OK" }, { wxID_CANCEL, "button", "Cancel" } },
        [&](wxDialog* dialog) {
            auto* tabs = Child<wxNotebook>(dialog, 1061);
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->GetPageCount(), 3u);
            EXPECT_EQ(tabs->GetPageText(0), "Mobile");
            EXPECT_EQ(tabs->GetPageText(1), "Dial-In");
            EXPECT_EQ(tabs->GetPageText(2), "Application");
            // Row counts of the Mobile, Dial-In and Application pages.
            const std::size_t rows[] = { 12, 1, 9 };
            for (std::size_t page = 0; page < 3; ++page) {
                auto* grid = dynamic_cast<wxGrid*>(tabs->GetPage(page)->FindWindow(1063));
                ASSERT_NE(grid, nullptr);
                EXPECT_EQ(grid->GetNumberRows(), static_cast<int>(rows[page]));
                EXPECT_EQ(grid->GetColLabelValue(2), "Description");
            }
            auto* mobile = tabs->GetPage(0);
            EXPECT_EQ(Cell(mobile, 12, 2), "Packet Data Access");
            // Unchecks row 12, which sets bit 11.
            MouseClickCell(mobile, 12, 1, ClickAt::Box);
            auto* dialIn = tabs->GetPage(1);
            EXPECT_EQ(Cell(dialIn, 1, 0), "6");
            EXPECT_TRUE(Checked(dialIn, 1, 1));
            // The Dial-In page is selected before its box is clicked.
            tabs->SetSelection(1);
            MouseClickCell(dialIn, 1, 1, ClickAt::Box);
            // Ticks the activate check, which sets bit 6 (0x40) of flags at OK.
            Click(dialog, 1444);
        },
        wxID_OK, "service-restrictions-dial-in");
    EXPECT_EQ(code, wxID_OK);
    // 0xF000 | 0x0800 = 0xF800.
    EXPECT_EQ(copy.mobileServiceRestrictions, 0xF800) << "bit 11 set, 12 to 15 kept";
    EXPECT_EQ(copy.dialInServiceRestrictions, 0xFFFF) << "only bit 6";
    EXPECT_EQ(copy.flags & 0x40u, 0x40u);
}

TEST_F(ProfileSubDialogs, AssociatedOrganizationsAddDelAndMessages)
{
    ProfileRecord copy = profile;
    const int code = Run(
        "associated-organizations",
        [&](wxWindow* parent) {
            TParentModal<CProfileAssOrgsDlg> box(parent, &copy, true, &records);
            return RunParentModal(box, parent);
        },
        { { 1006, "static", "Associated Organizations" }, { 1063, "grid", nullptr }, { 1113, "static", "Org. no.:" },
            { 1102, "edit", "" }, { 1333, "button", "Add" }, { 1334, "button", "Del" },
            { 1325, "check", "Associate Organizations" }, { wxID_OK, "button", "OK" } },
        [&](wxDialog* dialog) {
            EXPECT_EQ(Header(dialog, 0), "Pos.");
            EXPECT_EQ(Header(dialog, 1), "Org.");
            EXPECT_EQ(Cell(dialog, 1, 2), "North");
            EXPECT_EQ(Cell(dialog, 2, 2), "[Not setup]");
            // With leading zeros the text does not match 7, so Del leaves the slot.
            Type(dialog, 1102, "007");
            Click(dialog, 1334);
            EXPECT_EQ(Cell(dialog, 1, 1), "7") << "007 does not delete 7";
            // Selecting row 2 copies its number, 300, into the edit; Del then empties that slot.
            MouseClickCell(dialog, 2, 1);
            EXPECT_EQ(TextOf(dialog, 1102), "300");
            Click(dialog, 1334);
            EXPECT_EQ(Cell(dialog, 2, 1), "");
            // 3 is the profile's home organization.
            Type(dialog, 1102, "3");
            // Queued because the click opens a message box. Run is given button 0, so it returns
            // with the dialog still open.
            wxTheApp->CallAfter([dialog] { Click(dialog, 1333); });
        },
        0);
    (void)code;
    // Answers the box and returns its text.
    EXPECT_EQ(AnswerMessageBox(), kHomeOrgNotAllowedText);
    // Run does not hand the dialog back, so it is found again among the top-level windows by its
    // type.
    RunOnGui([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CProfileAssOrgsDlg*>(window)) {
                // 0 is outside the allowed range.
                Type(dialog, 1102, "0");
                wxTheApp->CallAfter([dialog] { Click(dialog, 1333); });
            }
    });
    EXPECT_EQ(AnswerMessageBox(), kAssociatedOrgRangeText);
    RunOnGui([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CProfileAssOrgsDlg*>(window))
                Click(dialog, wxID_OK);
    });
    // Run with button 0 did not wait, so the test waits here until no parent-modal loop is left.
    EXPECT_TRUE(Eventually(
        [] {
            std::size_t depth = 1;
            RunOnGui([&] { depth = ParentModalDepth(); });
            return depth == 0;
        },
        kDialogWait));
    EXPECT_EQ(copy.associatedOrganizations[0], 7);
    // Slot 1 emptied by Del: 300 is gone and 7 stays in slot 0.
    EXPECT_EQ(copy.associatedOrganizations[1], 0);
}

TEST_F(ProfileSubDialogs, SubscriberClassAndShortNumber)
{
    ProfileRecord copy = profile;
    int code = Run(
        "subscriber-class",
        [&](wxWindow* parent) {
            TParentModal<CProfileSubscrClassDlg> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        { { 1006, "static", "Subscriber Class" }, { 1063, "grid", nullptr }, { 1442, "static", "Profile controlled" },
            { 1333, "button", "Set all" }, { 1334, "button", "Clear all" }, { wxID_OK, "button", "OK" } },
        [&](wxDialog* dialog) {
            EXPECT_EQ(Header(dialog, 1), "Subscr. Class");
            EXPECT_EQ(Cell(dialog, 1, 1), "Class 1 - Highly Preferred");
            EXPECT_TRUE(Checked(dialog, 1, 0));
            EXPECT_EQ(Cell(dialog, 16, 1), "Class 16");
            // Clear all changes the label from "Profile controlled" to "Mobile controlled".
            Click(dialog, 1334);
            EXPECT_EQ(TextOf(dialog, 1442), "Mobile controlled");
            Click(dialog, 1333);
            EXPECT_TRUE(Checked(dialog, 9, 0));
        },
        wxID_OK);
    EXPECT_EQ(code, wxID_OK);
    // After Set all, all 16 class bits are set.
    EXPECT_EQ(copy.subscriberClassMask, 0xFFFF);

    // The same copy is reused; the short number dialog opens on it after the class dialog's OK.
    code = Run(
        "short-numbering",
        [&](wxWindow* parent) {
            TParentModal<CProfileShortNumberDlg> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        { { 1006, "static", "Short Numbering" }, { 1448, "check", "Enable user short numbering" },
            { 1445, "edit", "12" }, { 1446, "edit", "4" }, { 1447, "edit", "12xxxx" }, { 1449, "other", nullptr },
            { wxID_OK, "button", "OK" } },
        [&](wxDialog* dialog) {
            // The pattern is only shown; it cannot be typed into.
            EXPECT_FALSE(ViewControl(dialog, 1447).editable);
            // Refused: prefix 12 plus six x would be 8 characters, so the length stays 4. Length 5
            // gives 7 characters and is taken.
            Type(dialog, 1446, "6");
            EXPECT_EQ(TextOf(dialog, 1446), "4") << "12xxxxxx would have 8 characters";
            EXPECT_EQ(TextOf(dialog, 1447), "12xxxx");
            Type(dialog, 1446, "5");
            EXPECT_EQ(TextOf(dialog, 1447), "12xxxxx");
            // Unticking short numbering shows "Off" and disables the prefix edit.
            Click(dialog, 1448);
            EXPECT_EQ(TextOf(dialog, 1447), "Off");
            EXPECT_FALSE(ViewControl(dialog, 1445).enabled);
        },
        wxID_OK);
    EXPECT_EQ(code, wxID_OK);
    // The length bits are cleared and the prefix 12 is kept.
    EXPECT_EQ(copy.shortNumberFormat, 12u) << "length 0, the prefix kept";
}

// The length's spin under real clicks: one step a click, held to the lengths
// the pattern allows, and the window answers at once.
TEST_F(ProfileSubDialogs, ShortNumberLengthSpinClicksMoveOneStep)
{
    ProfileRecord copy = profile; // prefix 12, length 4: "12xxxx"
    std::atomic<int> result;
    wxDialog* dialog = Open(
        [&](wxWindow* parent) {
            TParentModal<CProfileShortNumberDlg> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    wxSpinButton* spin = nullptr;
    RunOnGui([&] { spin = Child<wxSpinButton>(dialog, 1449); });
    ASSERT_NE(spin, nullptr);
    // From length 4: down to 3, then up to 4 and to 5.
    const std::pair<SpinArrow, const char*> clicks[]
        = { { SpinArrow::Down, "3" }, { SpinArrow::Up, "4" }, { SpinArrow::Up, "5" } };
    for (const auto& [arrow, length] : clicks) {
        ASSERT_TRUE(RealClickSpin(spin, arrow));
        std::string shown;
        EXPECT_TRUE(Eventually(
            [&, length = length] {
                // RunOnGui gives up after a second if the GUI thread does not answer. Eventually
                // keeps retrying for up to 5 s until the edit shows the expected length.
                return RunOnGui([&] { shown = TextOf(dialog, 1446); }, std::chrono::seconds(1)) && shown == length;
            },
            std::chrono::seconds(5)))
            << length << ": shows " << shown;
        // After each click the GUI thread must still answer within a second.
        ASSERT_TRUE(GuiAnswersWithinASecond());
    }
    // Length 5 after the clicks: "12xxxxx".
    RunOnGui([&] { EXPECT_EQ(TextOf(dialog, 1447), "12xxxxx"); });
    RunOnGui([&] { Click(dialog, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));
}

// The boxes of a list grid under real clicks through the X server: only a
// click on the box toggles it, a click elsewhere in the cell does not, an
// empty entry's box falls back unchecked; a header click leaves the slots in
// their places; the header carries the column's tip.
TEST_F(ProfileSubDialogs, GroupRestrictionBoxesToggleOnlyOnTheirBoxUnderRealClicks)
{
    ProfileRecord copy = profile;
    std::atomic<int> result;
    wxDialog* dialog = Open(
        [&](wxWindow* parent) {
            TParentModal<CGrpTBProfileDlg> box(parent, &copy, true, &records);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    CGridCtrlNusk* grid = nullptr;
    RunOnGui([&] { grid = ListGrid(dialog); });
    ASSERT_NE(grid, nullptr);
    // Column indices of the PTT and SDS boxes.
    enum { kPtt = 3, kSds = 4 };
    struct Case {
        const char* name;
        int row;
        int column;
        ClickAt at;
        bool checkedAfter;
    };
    // The SDS of group 12 goes off; a click beside a box changes nothing; group 7's PTT comes on,
    // clearing bit 31; an empty slot's box falls back unchecked.
    const Case cases[] = {
        { "SDS of group 12 on its box", 1, kSds, ClickAt::Box, false },
        { "PTT of group 12 beside its box", 1, kPtt, ClickAt::Beside, true },
        { "PTT of group 7 on its box", 2, kPtt, ClickAt::Box, true },
        { "SDS of an empty entry on its box", 3, kSds, ClickAt::Box, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RealClickCell moves the cursor off the cell first and returns true once the grid has put
        // the cursor on it.
        ASSERT_TRUE(RealClickCell(grid, c.row, c.column, c.at));
        RunOnGui([&] { EXPECT_EQ(Checked(dialog, c.row, c.column), c.checkedAfter); });
    }
    // A header click, which must not sort the slots.
    RealClickHeader(grid, 1);
    // Once this click is handled, so is the header's.
    ASSERT_TRUE(RealClickCell(grid, 2, 2, ClickAt::Beside));
    RunOnGui([&] {
        // -1: no column is sorted.
        EXPECT_EQ(grid->GetSortColumn(), -1) << "the rows are the list's slots";
        EXPECT_EQ(Cell(dialog, 1, 1), "12");
        const char* tips[] = { "Position", "User Number", "Description", "PTT allowed", "SDS allowed" };
        for (int column = 0; column < 5; ++column) {
            EXPECT_FALSE(grid->GetHeaderCell(column)->m_bShowSortArrow) << column;
            EXPECT_EQ(grid->HeaderTipToShow(column), tips[column]) << "the header's tip, shown even when it fits";
        }
        Click(dialog, wxID_OK);
    });
    ASSERT_TRUE(Ends(result));
    EXPECT_EQ(result.load(), wxID_OK);
    EXPECT_EQ(copy.groupPermissions[0], 12u | kGroupPermissionNoSds);
    // Bit 31 cleared: 7 alone.
    EXPECT_EQ(copy.groupPermissions[1], 7u) << "PTT now allowed";
    // The empty slot clicked stays 0.
    EXPECT_EQ(copy.groupPermissions[2], 0u);
}

// The cell restriction grid sorts by a header click, shading the sort
// header, and a box toggles the node its row names; opened not editable,
// the cells are in button face and a click on a box toggles nothing.
TEST_F(ProfileSubDialogs, CellRestrictionsSortByNodeAndLockInDetails)
{
    // Once editable and once read-only, each on a fresh copy of the profile.
    for (const bool editable : { true, false }) {
        SCOPED_TRACE(editable ? "editable" : "details");
        ProfileRecord copy = profile;
        std::atomic<int> result;
        wxDialog* dialog = Open(
            [&](wxWindow* parent) {
                TParentModal<CProfileRestrictions> box(parent, &copy, editable);
                return RunParentModal(box, parent);
            },
            result);
        ASSERT_NE(dialog, nullptr);
        CGridCtrlNusk* grid = nullptr;
        RunOnGui([&] { grid = ListGrid(dialog); });
        ASSERT_NE(grid, nullptr);
        // Waits until column 0 is sorted in the given direction.
        const auto sorted = [&](bool ascending) {
            return Eventually(
                [&] {
                    bool done = false;
                    RunOnGui([&] { done = grid->GetSortColumn() == 0 && grid->GetSortAscending() == ascending; });
                    return done;
                },
                kDialogWait);
        };
        // The first header click sorts ascending and the second descending.
        RealClickHeader(grid, 0);
        ASSERT_TRUE(sorted(true));
        RealClickHeader(grid, 0);
        ASSERT_TRUE(sorted(false));
        RunOnGui([&] {
            // Sorted descending, row 1 names node 255 and row 255 names node 001.
            EXPECT_EQ(Cell(dialog, 1, 0), "255");
            EXPECT_EQ(Cell(dialog, 255, 0), "001");
            EXPECT_EQ(grid->HeaderColour(0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
            const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
            EXPECT_EQ(grid->GetCellBackgroundColour(0, 0) == face, !editable);
            EXPECT_EQ(grid->GetCellBackgroundColour(0, 1) == face, !editable);
            EXPECT_EQ(grid->GetCheckCell(0, 1)->GetCheckEnabled(), editable);
        });
        // The box of row 1, which now names node 255.
        ASSERT_TRUE(RealClickCell(grid, 1, 1, ClickAt::Box));
        RunOnGui([&] {
            EXPECT_EQ(Checked(dialog, 1, 1), editable) << "node 255";
            EXPECT_TRUE(Checked(dialog, 255, 1)) << "node 1 as it was";
        });
        SettledScreenshot(dialog, editable ? "cell-restrictions-sorted" : "cell-restrictions-sorted-details");
        RunOnGui([&] { Click(dialog, editable ? wxID_OK : wxID_CANCEL); });
        ASSERT_TRUE(Ends(result));
        if (editable) {
            EXPECT_EQ(result.load(), wxID_OK);
            // Node 255 is word 7, bit 31. Node 1 is bit 1 of word 0, so that word stays 0x3.
            EXPECT_EQ(copy.cellMap[7], 0x80000000u) << "the node of the row, not the row's place";
            EXPECT_EQ(copy.cellMap[0], 0x3u);
        } else {
            // Read-only and cancelled: every byte equals the profile's.
            EXPECT_EQ(std::memcmp(&copy, &profile, sizeof profile), 0);
        }
    }
}

// The service pages are tabs of the windows' tab control: a real click on a
// tab shows its page, Enter and Escape on a page leave the dialog open, and
// the boxes of the page reach the record at OK.
TEST_F(ProfileSubDialogs, ServicePagesAreTabsThatARealClickShows)
{
    ProfileRecord copy = profile;
    std::atomic<int> result;
    wxDialog* dialog = Open(
        [&](wxWindow* parent) {
            TParentModal<CProfileCallRestrictionsDlg> box(parent, &copy, true);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    CCustomTabCtrl* tabs = nullptr;
    wxPoint tab;
    RunOnGui([&] {
        tabs = dynamic_cast<CCustomTabCtrl*>(dialog->FindWindow(1061));
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->TabPageCount(), 3u);
        const char* titles[] = { "Mobile", "Dial-In", "Application" };
        for (std::size_t page = 0; page < 3; ++page) {
            EXPECT_EQ(tabs->TabPage(page)->GetTitle(), titles[page]);
            EXPECT_EQ(tabs->TabPage(page)->IsActive(), page == 0);
            EXPECT_NE(ListGrid(tabs->TabPage(page)), nullptr);
        }
        // The first page is shown as the dialog opens.
        EXPECT_EQ(tabs->CurrentPage(), 0);
        // Where the third tab is: the first point along the tabs' row that
        // hits it.
        for (int y = 4; y < 40 && tab == wxPoint(); y += 4)
            for (int x = 0; x < tabs->GetSize().x && tab == wxPoint(); x += 4)
                if (tabs->HitTest(wxPoint(x, y)) == 2)
                    tab = wxPoint(x + 8, y);
    });
    ASSERT_NE(tab, wxPoint()) << "no third tab";
    // A real click on the third tab through the X server.
    RealClick(tabs, tab);
    ASSERT_TRUE(Eventually(
        [&] {
            bool shown = false;
            RunOnGui([&] { shown = tabs->CurrentPage() == 2 && tabs->TabPage(2)->IsActive(); });
            return shown;
        },
        kDialogWait));
    CCustomTabDialog* application = nullptr;
    CGridCtrlNusk* grid = nullptr;
    RunOnGui([&] {
        application = tabs->TabPage(2);
        grid = ListGrid(application);
        EXPECT_FALSE(tabs->TabPage(0)->IsActive());
        // Row 8 of the Application page.
        EXPECT_EQ(Cell(application, 8, 2), "Send SDS");
    });
    // Unchecks row 8, which sets bit 7 at OK.
    ASSERT_TRUE(RealClickCell(grid, 8, 1, ClickAt::Box));
    // Enter and then Escape go through the X server; the dialog must stay open after both.
    RunOnGui([&] { wxUIActionSimulator().Char(WXK_RETURN); });
    RunOnGui([&] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    // Handled after the keys.
    ASSERT_TRUE(RealClickCell(grid, 9, 1, ClickAt::Box));
    RunOnGui([&] {
        // Both boxes are unchecked, so bits 7 and 8 are set at OK.
        EXPECT_FALSE(Checked(application, 8, 1));
        EXPECT_FALSE(Checked(application, 9, 1));
        EXPECT_TRUE(dialog->IsShown()) << "Enter or Escape on a page closed the dialog";
    });
    // 0: the dialog has not ended, so Open has stored no code yet.
    EXPECT_EQ(result.load(), 0);
    SettledScreenshot(dialog, "service-restrictions-application");
    EXPECT_EQ(copy.applicationServiceRestrictions, 0) << "the boxes reach the record at OK";
    RunOnGui([&] { Click(dialog, wxID_OK); });
    ASSERT_TRUE(Ends(result));
    EXPECT_EQ(result.load(), wxID_OK);
    // (1 << 7) | (1 << 8) = 0x180, for rows 8 and 9.
    EXPECT_EQ(copy.applicationServiceRestrictions, (1u << 7) | (1u << 8));
    // The other pages were not clicked, so their bits keep the profile's values.
    EXPECT_EQ(copy.mobileServiceRestrictions, profile.mobileServiceRestrictions);
    EXPECT_EQ(copy.dialInServiceRestrictions, profile.dialInServiceRestrictions);
}

} // namespace
