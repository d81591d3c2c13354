// The group list dialogs on the screen: their controls, what a click and a
// typed number do, and what reaches the caller's record.
#include "ListGridSupport.h"
#include "RecordDialogSupport.h"
#include "gui/wx/GrpTBProfileDlg.h"
#include "gui/wx/GrpTBSubscriber.h"
#include "gui/wx/ProfileShortNumberDlg.h"
#include "tests/gui/logic/FakeRegister.h"

// Last: it brings the X headers.
#include "SettledScreenshot.h"

using namespace guitest;
using namespace group_list_ids;

namespace {

// Fixture for the group list dialogs: a record dialog test with a fake register holding two SSI
// entries, which the dialogs look up by user number to fill each row's type and description.
class GroupListDialogs : public RecordDialogTest {
protected:
    GroupListDialogs()
    {
        // User number 12 is a group, so a slot holding 12 shows "Group" and this description.
        records.AddSsi(1001, SSI_KIND_GROUP, 12, "Fire brigade");
        // User number 7 is a mobile, so a group include list shows it with "--- Invalid Type ---".
        records.AddSsi(1002, SSI_KIND_MOBILE, 7, "Handheld 7");
    }
    // The lookup every dialog here is given by address; the constructor fills it before any test
    // body runs.
    CFakeRegister records;
};

TEST_F(GroupListDialogs, GroupIncludesShowsEditsAndKeepsOnlyOnOk)
{
    // Value-initialised, so every slot not set below holds 0 and shows as empty.
    SsiRecord group {};
    group.kind = SSI_KIND_GROUP;
    group.groupIncludes[0] = 12;
    // 4242 has no register entry, so its row shows "Unknown" and "--- Not setup ---".
    group.groupIncludes[1] = 4242;
    // The dialog is given copy; group keeps the values set above.
    SsiRecord copy = group;
    // Open stores the dialog's end code here, and Ends waits for it to arrive.
    std::atomic<int> result;
    // The lambda builds the dialog over the parent Open supplies and returns the code
    // RunParentModal ends with; true opens it editable, the case the second test contrasts with
    // false.
    wxDialog* dialog = Open(
        [&](wxWindow* parent) {
            TParentModal<CGrpTBSubscriber> box(parent, &copy, true, &records);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    // Every widget is read and driven inside RunOnGui, on the GUI thread.
    RunOnGui([&] {
        EXPECT_EQ(dialog->GetTitle(), "Group Includes");
        struct Case {
            int id;
            const char* kind;
            const char* label;
        };
        // Each control's id with the kind and label ViewControl reports for it; the grid has no
        // label to compare.
        const Case cases[] = {
            { 1006, "static", "Group Includes" },
            { 1063, "grid", "" },
            { kUserNumberLabel, "static", "User no.:" },
            { kUserNumber, "edit", "" },
            { kAdd, "button", "Add" },
            { kDel, "button", "Del" },
            { kEnableIncludes, "check", "Enable group includes" },
            { wxID_OK, "button", "OK" },
            { wxID_CANCEL, "button", "Cancel" },
        };
        for (const Case& c : cases) {
            const ControlView view = ViewControl(dialog, c.id);
            EXPECT_EQ(view.kind, c.kind) << c.id;
            if (view.kind != "grid") {
                EXPECT_EQ(view.label, c.label) << c.id;
            }
            EXPECT_TRUE(view.shown && view.enabled) << c.id;
        }
        EXPECT_EQ(Child<wxStaticText>(dialog, 1006)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        const char* headers[] = { "Pos", "No.", "SSI Type", "Description" };
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Header(dialog, column), headers[column]);
        // Sixteen slots. Cell counts window rows from 1 below the header, so slot 0 is row 1 and
        // the last slot, position 15, is row 16.
        EXPECT_EQ(Child<wxGrid>(dialog, 1063)->GetNumberRows(), 16);
        EXPECT_EQ(Cell(dialog, 1, 2), "Group");
        EXPECT_EQ(Cell(dialog, 1, 3), "Fire brigade");
        EXPECT_EQ(Cell(dialog, 2, 2), "Unknown");
        EXPECT_EQ(Cell(dialog, 2, 3), "--- Not setup ---");
        EXPECT_EQ(Cell(dialog, 16, 0), "15");
    });
    SettledScreenshot(dialog, "group-includes");
    RunOnGui([&] {
        // Add puts 7 in the first free slot: slot 2, row 3, after 12 and 4242.
        Type(dialog, kUserNumber, "7");
        Click(dialog, kAdd);
        EXPECT_EQ(Cell(dialog, 3, 1), "7");
        EXPECT_EQ(Cell(dialog, 3, 2), "Mobile");
        EXPECT_EQ(Cell(dialog, 3, 3), "--- Invalid Type ---");
        // With a leading zero the typed text does not match 12, so Del leaves the list as it is.
        Type(dialog, kUserNumber, "012");
        Click(dialog, kDel);
        EXPECT_EQ(Cell(dialog, 1, 1), "12") << "012 does not delete 12";
        // A click on row 2's number selects that slot and copies 4242 into the edit, so the next
        // Del empties slot 1.
        MouseClickCell(dialog, 2, 1);
        EXPECT_EQ(TextOf(dialog, kUserNumber), "4242") << "a selected row's number goes into the edit";
        Click(dialog, kDel);
        EXPECT_EQ(Cell(dialog, 2, 1), "");
        // Ticks the enable check, which reaches bit 0 of flags at OK.
        Click(dialog, kEnableIncludes);
    });
    EXPECT_EQ(group.groupIncludes[2], 0u) << "the caller's record is untouched while the dialog runs";
    // OK writes the grid back into copy and ends the dialog with wxID_OK.
    RunOnGui([&] { Click(dialog, wxID_OK); });
    ASSERT_TRUE(Ends(result));
    EXPECT_EQ(result.load(), wxID_OK);
    EXPECT_EQ(copy.groupIncludes[0], 12u);
    // The emptied slot stays 0 and 7 stays in slot 2: slots keep their places and do not close up.
    EXPECT_EQ(copy.groupIncludes[1], 0u);
    EXPECT_EQ(copy.groupIncludes[2], 7u);
    EXPECT_EQ(copy.flags & 1u, 1u);
}

// The record is opened twice: editable, where 0 brings the range message, and then read-only.
TEST_F(GroupListDialogs, GroupIncludesRangeMessageAndNotEditable)
{
    SsiRecord group {};
    group.groupIncludes[0] = 12;
    std::atomic<int> result;
    wxDialog* dialog = Open(
        [&](wxWindow* parent) {
            TParentModal<CGrpTBSubscriber> box(parent, &group, true, &records);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    RunOnGui([&] {
        Type(dialog, kUserNumber, "0");
        // The click is queued because the message box it opens runs its own loop. Queuing it lets
        // RunOnGui return, so the test thread can read and answer the box.
        wxTheApp->CallAfter([dialog] { Click(dialog, kAdd); });
    });
    EXPECT_EQ(AnswerMessageBox(), "The user number has to be between 1 and 9999999");
    RunOnGui([&] { Click(dialog, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));
    EXPECT_EQ(result.load(), wxID_CANCEL);

    dialog = Open(
        [&](wxWindow* parent) {
            // false opens the same record read-only.
            TParentModal<CGrpTBSubscriber> box(parent, &group, false, &records);
            return RunParentModal(box, parent);
        },
        result);
    ASSERT_NE(dialog, nullptr);
    RunOnGui([&] {
        // Every control that could change the list, and OK, is disabled; only Cancel stays
        // enabled.
        for (int id : { kUserNumber, kAdd, kDel, kEnableIncludes, static_cast<int>(wxID_OK) })
            EXPECT_FALSE(ViewControl(dialog, id).enabled) << id;
        EXPECT_TRUE(ViewControl(dialog, wxID_CANCEL).enabled);
        auto* grid = Child<wxGrid>(dialog, 1063);
        // Read-only cells are drawn in the button face colour.
        EXPECT_EQ(grid->GetCellBackgroundColour(0, 1), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    });
    SettledScreenshot(dialog, "group-includes-details");
    RunOnGui([&] { Click(dialog, wxID_CANCEL); });
    ASSERT_TRUE(Ends(result));
}

// Resized, the dialog keeps each control at the edges it is anchored to:
// the grid grows both ways, the user-number edit in width at the bottom,
// the buttons keep the bottom-right corner, the label the bottom-left, and
// the box under the header its place; the short-number dialog moves nothing.
TEST_F(GroupListDialogs, EveryColumnShowsItsHeaderAndWidestValue)
{
    // Positions 1 to 16, user numbers of up to 8 digits, every SSI type's
    // text ("Packet Data GW" the widest); descriptions have no widest value
    // and check cells no text.
    SsiRecord group {};
    // The record for the group restriction dialog; all its fields start at 0.
    ProfileRecord profile {};
    // Every SSI type text the type column may show; each one must fit whole.
    const std::vector<const char*> kinds
        = { "Mobile", "Group", "Voice GW", "Packet Data GW", "Application", "Dial-In", "Emergency", "Unknown" };
    struct Case {
        const char* name;
        std::function<int(wxWindow*)> make;
        std::vector<ColumnRoom> columns;
    };
    const Case cases[] = {
        { "group includes",
            [&](wxWindow* parent) {
                TParentModal<CGrpTBSubscriber> box(parent, &group, true, &records);
                return RunParentModal(box, parent);
            },
            { { 0, { "16" } }, { 1, { "99999999" } }, { 2, kinds }, { 3, {} } } },
        { "group restriction",
            [&](wxWindow* parent) {
                TParentModal<CGrpTBProfileDlg> box(parent, &profile, true, &records);
                return RunParentModal(box, parent);
            },
            { { 0, { "16" } }, { 1, { "99999999" } }, { 2, {} }, { 3, {} }, { 4, {} } } },
    };
    // Each dialog in turn is opened, measured and cancelled. SCOPED_TRACE names the dialog in any
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result;
        wxDialog* dialog = Open(c.make, result);
        ASSERT_NE(dialog, nullptr);
        RunOnGui([&] {
            ExpectColumnsShowTheirTexts(ListGrid(dialog), c.columns);
            // Cancel is clicked in the same GUI call, so Ends only has to wait for the code.
            Click(dialog, wxID_CANCEL);
        });
        ASSERT_TRUE(Ends(result));
    }
}

TEST_F(GroupListDialogs, ResizingKeepsEachControlAtItsAnchoredEdges)
{
    SsiRecord group {};
    ProfileRecord profile {};
    struct Expect {
        int id;
        wxPoint moved;
        wxSize grown;
    };
    struct Case {
        const char* name;
        std::function<int(wxWindow*)> make;
        std::vector<Expect> expects;
    };
    // The client area grows by 40 pixels in width and 30 in height.
    const wxSize by(40, 30);
    // For each control, moved is the change in its position and grown the change in its size.
    const Case cases[] = {
        { "group includes",
            [&](wxWindow* parent) {
                TParentModal<CGrpTBSubscriber> box(parent, &group, true, &records);
                return RunParentModal(box, parent);
            },
            {
                { 1063, { 0, 0 }, by },
                { kUserNumber, { 0, by.y }, { by.x, 0 } },
                { kUserNumberLabel, { 0, by.y }, { 0, 0 } },
                { kAdd, { by.x, by.y }, { 0, 0 } },
                { kDel, { by.x, by.y }, { 0, 0 } },
                { wxID_OK, { by.x, by.y }, { 0, 0 } },
                { wxID_CANCEL, { by.x, by.y }, { 0, 0 } },
                { kEnableIncludes, { 0, 0 }, { 0, 0 } },
                { 1006, { 0, 0 }, { 0, 0 } },
            } },
        { "short numbering",
            [&](wxWindow* parent) {
                // The short number dialog takes no register.
                TParentModal<CProfileShortNumberDlg> box(parent, &profile, true);
                return RunParentModal(box, parent);
            },
            {
                { 1445, { 0, 0 }, { 0, 0 } },
                { 1447, { 0, 0 }, { 0, 0 } },
                { wxID_OK, { 0, 0 }, { 0, 0 } },
                { wxID_CANCEL, { 0, 0 }, { 0, 0 } },
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result;
        wxDialog* dialog = Open(c.make, result);
        ASSERT_NE(dialog, nullptr);
        RunOnGui([&] {
            // The rectangles are recorded in the order of expects, so before[i] pairs with
            // expects[i].
            std::vector<wxRect> before;
            for (const Expect& e : c.expects)
                before.push_back(dialog->FindWindow(e.id)->GetRect());
            dialog->SetClientSize(dialog->GetClientSize() + by);
            // Layout makes the sizers place the controls at the new size before they are measured
            // again.
            dialog->Layout();
            for (std::size_t i = 0; i < c.expects.size(); ++i) {
                const Expect& e = c.expects[i];
                const wxRect now = dialog->FindWindow(e.id)->GetRect();
                // A control anchored to the bottom-right moves by the full growth: (40, 30).
                EXPECT_EQ(now.GetPosition() - before[i].GetPosition(), e.moved) << e.id;
                EXPECT_EQ(now.GetSize() - before[i].GetSize(), e.grown) << e.id;
            }
            Click(dialog, wxID_CANCEL);
        });
        ASSERT_TRUE(Ends(result));
    }
}

} // namespace
