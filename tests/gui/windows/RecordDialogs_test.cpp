// The organization and registration details dialogs on the subscriber
// window, over a register of the test's own: what only the windows show
// (their controls, texts, colours, shown and hidden places, sizes), and the
// operator's typing, clicks and buttons reaching the models.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui/wx/ChangeOrganizationDlg.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GridCtrlNusk.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/SubscriberRegDetailsDlg.h"
#include "gui/wx/WindowLook.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/logic/CommandLineTables.h"
#include "tests/gui/logic/FakeRecordHost.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/WidgetTree.h"
#include "tests/gui/windows/ListGridSupport.h"
#include "tests/support/WorkingFolder.h"

// The plugin's entry table, handed to the library in SetUp before startup.
extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;
using namespace organization_ids;

// The limit for each poll in these tests.
constexpr auto kWait = 60s;
// The subscriber window holds dialogs of these kinds of its own; the tests'
// dialogs go by ids of their own.
constexpr wxWindowID kTestOrganizationId = wxID_HIGHEST + 9127;
constexpr wxWindowID kTestRegDetailsId = wxID_HIGHEST + 9080;

// The parent of each dialog here, and the window that must be disabled while one runs.
wxWindow* SubscriberWindow()
{
    return wxWindow::FindWindowById(kSubscriberWindowId);
}

// Null when the dialog or the control is absent, or the control is not a Control.
template <typename Control> Control* Find(wxWindowID dialog, int id)
{
    wxWindow* window = wxWindow::FindWindowById(dialog);
    return window != nullptr ? dynamic_cast<Control*>(window->FindWindow(id)) : nullptr;
}

std::string Value(wxWindowID dialog, int id)
{
    auto* edit = Find<wxTextCtrl>(dialog, id);
    return edit != nullptr ? edit->GetValue().utf8_string() : "<none>";
}

// Looks only at direct children for a static text with exactly this text; the dialog must exist.
bool HasLabel(wxWindowID dialog, const std::string& text)
{
    wxWindow* window = wxWindow::FindWindowById(dialog);
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) != nullptr && child->GetLabel().utf8_string() == text)
            return true;
    }
    return false;
}

// Unlike the support header's Click, the caller names the event type and the state: a check box is
// set to the given state rather than toggled, and the event's int carries 1 or 0, which button
// events get as 0.
void Click(wxWindow* control, wxEventType type, bool checked = false)
{
    wxCommandEvent click(type, control->GetId());
    click.SetEventObject(control);
    click.SetInt(checked ? 1 : 0);
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(checked);
    control->GetEventHandler()->ProcessEvent(click);
}

// Waits until exactly one parent-modal level runs and the window with this id is shown; a nested
// message box, at depth 2, does not count.
bool ComesUp(wxWindowID id)
{
    return Eventually(
        [id] {
            std::size_t depth = 0;
            RunOnGui([&] { depth = ParentModalDepth(); });
            return depth == 1 && ViewWindow(id).shown;
        },
        kWait);
}

OrganizationRecord Organization(std::uint16_t number)
{
    OrganizationRecord o {};
    o.inUse = 1;
    o.number = number;
    guitest::SetText(o.description, "Harbour police");
    o.profileLow = 100;
    o.profileHigh = 199;
    o.ssiLow = 1000;
    o.ssiHigh = 1999;
    o.userNumberLow = 2000000;
    o.userNumberHigh = 0; // barred
    o.ipHostLow = 0x0A01020A;
    o.ipHostHigh = 0x0A010214;
    return o;
}

// Starts the application as the support fixture does, then fills the fake register; the dialogs
// are built over host.Table(), so what they read comes from host.
class RecordDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-gui-records"));
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
        // Two records, so a change of record 13 can be told apart from one of record 12, the
        // record the tests open.
        host.organizations[12] = Organization(12);
        host.organizations[13] = Organization(13);
    }
    void TearDown() override
    {
        // Dialogs are destroyed on the GUI thread and before shutdown, while their parent still
        // exists.
        RunOnGui([this] {
            if (m_organization != nullptr)
                m_organization->Destroy();
            if (m_registration != nullptr)
                m_registration->Destroy();
        });
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // Builds the dialog on first use and reuses it after, so a later call runs the same object in
    // another mode; the tests use mode 0 for details, 1 for change and 2 for add/copy, as the
    // titles they check show.
    void OpenOrganization(std::uint32_t number, std::uint32_t mode)
    {
        result = 0;
        RunOnGui([&] {
            if (m_organization == nullptr) {
                m_organization = new CChangeOrganizationDlg(SubscriberWindow(), host.Table(), 1);
                m_organization->SetId(kTestOrganizationId);
            }
            // DoModalFor runs later from the event queue, so this RunOnGui returns while the
            // dialog is still open and result gets its code only when it ends.
            wxTheApp->CallAfter([this, number, mode] { result = m_organization->DoModalFor(number, mode); });
        });
    }
    // True once the dialog returned its code; result is reset in OpenOrganization and before each
    // RunModal.
    bool Ends()
    {
        return Eventually([this] { return result.load() != 0; }, kWait);
    }

    CWorkingFolder folder;
    // The fake register the dialogs read; tests change its records directly and count its reads.
    guitest::CFakeRecordHost host;
    // Zero while a dialog is open; the codes these tests expect, wxID_OK and wxID_CANCEL, are
    // non-zero.
    std::atomic<int> result { 0 };
    // Built on first use, kept across OpenOrganization calls and destroyed in TearDown.
    CChangeOrganizationDlg* m_organization = nullptr;
    CSubscriberRegDetailsDlg* m_registration = nullptr;
};

TEST_F(RecordDialogs, OrganizationDetailsShowEverythingReadOnlyWithAddressesAsText)
{
    // Mode 0 on record 12: all fields are read-only and only Cancel can end the dialog.
    OpenOrganization(12, 0);
    ASSERT_TRUE(ComesUp(kTestOrganizationId));
    const wxWindowID d = kTestOrganizationId;
    RunOnGui([&] {
        EXPECT_EQ(wxWindow::FindWindowById(d)->GetLabel(), "Organization Details");
        for (const char* label : { "Org. number:", "Description:", "Profile No. Limits:", "SSI Limits:",
                 "User No. Limits:", "IP Addr. Limits:", "to" })
            EXPECT_TRUE(HasLabel(d, label)) << label;
        // Index k follows the edits from kNumber on: number, description, profile low and high,
        // SSI low and high, then the two user-number limits, empty because that range is barred.
        const char* texts[] = { "12", "Harbour police", "100", "199", "1000", "1999", "", "" };
        for (int k = 0; k < 8; ++k) {
            auto* edit = Find<CColorEdit>(d, kNumber + k);
            ASSERT_NE(edit, nullptr) << k;
            EXPECT_EQ(edit->GetValue(), texts[k]) << k;
            EXPECT_FALSE(edit->IsEditable()) << k;
            // Read-only fields take the button-face colour instead of the window colour.
            EXPECT_EQ(edit->BackgroundColour(), FieldColourOf(FieldColour::ButtonFace)) << k;
        }
        // The description holds at most 24 characters; the add/copy test shows longer typing cut
        // to this.
        EXPECT_EQ(Find<CColorEdit>(d, kNumber + 1)->MaxLength(), 24u);
        // In this mode the address controls are hidden and plain text edits show the addresses
        // instead.
        EXPECT_FALSE(Find<CIpAddressCtrl>(d, kIpLow)->IsShown());
        EXPECT_FALSE(Find<CIpAddressCtrl>(d, kIpHigh)->IsShown());
        EXPECT_TRUE(Find<wxTextCtrl>(d, kIpLowText)->IsShown());
        EXPECT_EQ(Value(d, kIpLowText), "10.1.2.10");
        EXPECT_EQ(Value(d, kIpHighText), "10.1.2.20");
        // Four barred boxes from kBarredProfile on; index 1 is the SSI range (see the add/copy
        // test) and index 2 the user-number range, the only one barred in this record.
        for (int k = 0; k < 4; ++k) {
            auto* box = Find<wxCheckBox>(d, kBarredProfile + k);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetLabel(), "Barred");
            EXPECT_FALSE(box->IsEnabled());
            EXPECT_EQ(box->GetValue(), k == 2) << "the user-number range is barred";
        }
        EXPECT_EQ(Find<wxCheckBox>(d, kPublished)->GetLabel(), "Published");
        EXPECT_TRUE(Find<wxCheckBox>(d, kPublished)->GetValue());
        EXPECT_FALSE(Find<wxButton>(d, kOk)->IsEnabled());
        EXPECT_FALSE(Find<wxButton>(d, kApply)->IsEnabled());
        EXPECT_TRUE(Find<wxButton>(d, kCancel)->IsEnabled());
        EXPECT_EQ(Find<CColorEdit>(d, kMessage)->BackgroundColour(), FieldColourOf(FieldColour::ButtonFace));
        // While the dialog runs parent-modal, its parent is disabled.
        EXPECT_FALSE(SubscriberWindow()->IsEnabled());
        Screenshot(wxWindow::FindWindowById(d), "organization-details");
    });
    // The full child list, including what the checks above do not reach, such as the hidden
    // address panels still holding each part of both addresses.
    EXPECT_EQ(WidgetTree(d),
        "wxTextCtrl 1102 \"12\"\n"
        "wxTextCtrl 1103 \"Harbour police\"\n"
        "wxTextCtrl 1104 \"100\"\n"
        "wxTextCtrl 1105 \"199\"\n"
        "wxTextCtrl 1106 \"1000\"\n"
        "wxTextCtrl 1107 \"1999\"\n"
        "wxTextCtrl 1108 disabled\n"
        "wxTextCtrl 1109 disabled\n"
        "wxPanel 1119 hidden disabled\n"
        "  wxTextCtrl - \"10\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"1\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"2\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"10\" disabled\n"
        "wxTextCtrl 1110 \"10.1.2.10\"\n"
        "wxPanel 1120 hidden disabled\n"
        "  wxTextCtrl - \"10\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"1\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"2\" disabled\n"
        "  wxStaticText - \".\" disabled\n"
        "  wxTextCtrl - \"20\" disabled\n"
        "wxTextCtrl 1111 \"10.1.2.20\"\n"
        "wxCheckBox 1121 \"Barred\" disabled\n"
        "wxCheckBox 1122 \"Barred\" disabled\n"
        "wxCheckBox 1123 \"Barred\" disabled\n"
        "wxCheckBox 1124 \"Barred\" disabled\n"
        "wxCheckBox 1126 \"Published\" disabled\n"
        "wxTextCtrl 1061\n"
        "wxStaticText - \"Org. number:\"\n"
        "wxStaticText - \"Description:\"\n"
        "wxStaticText - \"Profile No. Limits:\"\n"
        "wxStaticText - \"to\"\n"
        "wxStaticText - \"SSI Limits:\"\n"
        "wxStaticText - \"to\"\n"
        "wxStaticText - \"User No. Limits:\"\n"
        "wxStaticText - \"to\"\n"
        "wxStaticText - \"IP Addr. Limits:\"\n"
        "wxStaticText - \"to\"\n"
        "wxButton 1 \"OK\" disabled\n"
        "wxButton 2 \"Cancel\"\n"
        "wxButton 1112 \"Apply\" disabled\n");
    ASSERT_TRUE(RunOnGui([&] { Click(Find<wxButton>(d, kCancel), wxEVT_BUTTON); }));
    ASSERT_TRUE(Ends());
    // Cancel ends the modal run with wxID_CANCEL.
    EXPECT_EQ(result.load(), wxID_CANCEL);
}

TEST_F(RecordDialogs, OrganizationAddCopyChecksWhatIsTypedAndOkKeepsIt)
{
    // Mode 2 copies record 12, so the dialog opens with number 12, which the register already
    // holds, and flags it at once.
    OpenOrganization(12, 2);
    ASSERT_TRUE(ComesUp(kTestOrganizationId));
    const wxWindowID d = kTestOrganizationId;
    RunOnGui([&] {
        EXPECT_EQ(wxWindow::FindWindowById(d)->GetLabel(), "Add/Copy Organization");
        EXPECT_EQ(Value(d, kMessage), "Organization no. in use by other organization");
        EXPECT_EQ(Find<CColorEdit>(d, kNumber)->BackgroundColour(), FieldColourOf(FieldColour::Invalid));
        EXPECT_FALSE(Find<wxButton>(d, kOk)->IsEnabled());
        // In this mode the address controls are shown for editing and the text edits hidden.
        EXPECT_TRUE(Find<CIpAddressCtrl>(d, kIpLow)->IsShown());
        EXPECT_FALSE(Find<wxTextCtrl>(d, kIpLowText)->IsShown());

        // Typed as the operator types: the edit's own text event.
        Find<wxTextCtrl>(d, kNumber)->SetValue("14");
        // 14 is not in the register, so the message clears, the colour returns to the window
        // colour and OK and Apply are enabled.
        EXPECT_EQ(Value(d, kMessage), "");
        EXPECT_EQ(Find<CColorEdit>(d, kNumber)->BackgroundColour(), FieldColourOf(FieldColour::Window));
        EXPECT_TRUE(Find<wxButton>(d, kOk)->IsEnabled());
        EXPECT_TRUE(Find<wxButton>(d, kApply)->IsEnabled());

        // 0 is below the SSI minimum of 1 that the message names.
        Find<wxTextCtrl>(d, kNumber + 4)->SetValue("0");
        EXPECT_EQ(Value(d, kMessage), "Min. SSI must be between 1 and 16777215");
        EXPECT_EQ(Find<CColorEdit>(d, kNumber + 4)->BackgroundColour(), FieldColourOf(FieldColour::Invalid));
        EXPECT_FALSE(Find<wxButton>(d, kOk)->IsEnabled());

        // Barring the SSI range disables its edits and drops their checks.
        Click(Find<wxCheckBox>(d, kBarredProfile + 1), wxEVT_CHECKBOX, true);
        EXPECT_FALSE(Find<wxTextCtrl>(d, kNumber + 4)->IsEnabled());
        EXPECT_FALSE(Find<wxTextCtrl>(d, kNumber + 5)->IsEnabled());
        // With the range barred its invalid 0 no longer counts, so the message clears.
        EXPECT_EQ(Value(d, kMessage), "");

        // An address outside the node's network.
        Find<CIpAddressCtrl>(d, kIpHigh)->Field(3)->SetValue("255");
        EXPECT_EQ(Value(d, kMessage), "Valid IP Addresses range from 10.1.2.1 to 10.1.2.254");
        Find<CIpAddressCtrl>(d, kIpHigh)->Field(3)->SetValue("30");
        EXPECT_EQ(Value(d, kMessage), "");

        // A description longer than its 24 characters is cut.
        Find<wxTextCtrl>(d, kNumber + 1)->SetValue(std::string(30, 'x'));
        EXPECT_EQ(Value(d, kNumber + 1), std::string(24, 'x'));

        // Apply shows the stored range as barred.
        Click(Find<wxButton>(d, kApply), wxEVT_BUTTON);
        EXPECT_TRUE(Find<wxCheckBox>(d, kBarredProfile + 1)->GetValue());
        EXPECT_EQ(Value(d, kNumber + 4), "");
        EXPECT_EQ(Value(d, kNumber), "14");
    });
    ASSERT_TRUE(RunOnGui([&] { Click(Find<wxButton>(d, kOk), wxEVT_BUTTON); }));
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_OK);
    RunOnGui([&] {
        // The model's working record holds what OK kept; its description length is 24 after the
        // cut.
        const OrganizationRecord& r = m_organization->Model().WorkingRecord();
        EXPECT_EQ(+r.number, 14);
        EXPECT_EQ(+r.ssiLow, 1u);
        EXPECT_EQ(+r.ssiHigh, 0u);
        EXPECT_EQ(+r.ipHostHigh, 0x0A01021Eu);
        EXPECT_EQ(+r.description.length, 24);
    });
    EXPECT_EQ(host.organizations.count(14), 0u) << "the register is never changed";
}

TEST_F(RecordDialogs, OrganizationUpdateWhileTypingReplacesTheTypedValues)
{
    // Mode 1 changes record 12; its number cannot be edited.
    OpenOrganization(12, 1);
    ASSERT_TRUE(ComesUp(kTestOrganizationId));
    const wxWindowID d = kTestOrganizationId;
    RunOnGui([&] {
        EXPECT_EQ(wxWindow::FindWindowById(d)->GetLabel(), "Change Organization");
        EXPECT_FALSE(Find<wxTextCtrl>(d, kNumber)->IsEditable());
        Find<wxTextCtrl>(d, kNumber + 1)->SetValue("typed");
        Find<wxTextCtrl>(d, kNumber + 2)->SetValue("150");
    });
    // Changing the register alone does nothing until the dialog is told of the change.
    host.organizations[12].profileLow = 120;
    RunOnGui([&] {
        // A change of another record keeps the typed text; a change of record 12 reloads it from
        // the register, replacing both typed values, the profile low with the new 120.
        m_organization->OnRecordChanged(13);
        EXPECT_EQ(Value(d, kNumber + 1), "typed");
        m_organization->OnRecordChanged(12);
        EXPECT_EQ(Value(d, kNumber + 1), "Harbour police");
        EXPECT_EQ(Value(d, kNumber + 2), "120");
    });
    // Escape is Cancel.
    RunOnGui([&] {
        // Sent as wxEVT_CHAR_HOOK to the dialog itself, the event a top-level window gets before
        // its controls see the key.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        wxWindow* dialog = wxWindow::FindWindowById(d);
        escape.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(escape);
    });
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result.load(), wxID_CANCEL);
    // Closed: an update reaches nothing.
    const int reads = host.organizationReads;
    // The dialog has ended, so a change of its record must not read the register, which the
    // unchanged count shows.
    RunOnGui([&] { m_organization->OnRecordChanged(12); });
    EXPECT_EQ(host.organizationReads, reads);
}

TEST_F(RecordDialogs, RegistrationDetailsShowTheFieldsAndTheGroupGrid)
{
    constexpr std::uint32_t kSsi = 1234;
    // Registers an SSI of mobile kind; the user number and description expected below are not set
    // in the registration record.
    host.ssis[kSsi] = guitest::BaseSsi(SSI_KIND_MOBILE);
    RegistrationRecord r {};
    // State 3 shows as "Registered"; state 2, set later, as "De-registered!".
    r.state = 3;
    r.node = 17;
    r.ssi = kSsi;
    // Packs the time into bit fields: seconds in bits 0 to 5, minutes from bit 6, hours from bit
    // 12, day from bit 17, month from bit 22 and the year from bit 26 counted from 2000, as the
    // Reg. Time text checked below shows.
    r.time = (26u << 26) | (12u << 22) | (16u << 17) | (13u << 12) | (5u << 6) | 9u;
    // Shown as eight hex digits with leading zeros.
    r.msClass = 0x0A0B0C0D;
    // The array index becomes the two-digit position, "03" here; the low bits hold the group SSI,
    // and the value from bit 24 up shows this group as scanned with priority Normal.
    r.attachedGroups[3] = 5000 | (4u << 24);
    // Slot 17 with bit 29 set shows the priority "Always (None)".
    r.attachedGroups[17] = 5001 | (1u << 29);
    host.registrations[kSsi] = r;

    result = 0;
    RunOnGui([&] {
        // A new dialog over the same host, kept in m_registration so TearDown destroys it.
        m_registration = new CSubscriberRegDetailsDlg(SubscriberWindow(), host.Table());
        m_registration->SetId(kTestRegDetailsId);
        // RunModal is queued like DoModalFor, so this RunOnGui returns while the dialog runs.
        wxTheApp->CallAfter([this] { result = m_registration->RunModal(kSsi); });
    });
    ASSERT_TRUE(ComesUp(kTestRegDetailsId));
    const wxWindowID d = kTestRegDetailsId;
    RunOnGui([&] {
        wxWindow* dialog = wxWindow::FindWindowById(d);
        EXPECT_EQ(dialog->GetLabel(), "Registration details");
        for (const char* label :
            { "SSI:", "User Number:", "Description:", "Reg. Status:", "Reg. Node:", "Reg. Time:", "Group Scanning:",
                "Air If. Encr.:", "MS Class [Hex]:", "SCCH Info:", "Energy Economy Grp:", "Groups:" })
            EXPECT_TRUE(HasLabel(d, label)) << label;
        EXPECT_EQ(Value(d, 1081), "1234");
        EXPECT_EQ(Value(d, 1083), "1234567");
        EXPECT_EQ(Value(d, 1084), "Van 12");
        EXPECT_EQ(Value(d, 1085), "Registered");
        EXPECT_EQ(Value(d, 1086), "17");
        EXPECT_EQ(Value(d, 1087), "2026-12-16 13:05:09");
        EXPECT_EQ(Value(d, 1090), "0A0B0C0D");
        // All eleven fields are read-only edits.
        for (int id : { 1081, 1083, 1084, 1085, 1086, 1087, 1088, 1089, 1090, 1091, 1092 })
            EXPECT_FALSE(Find<wxTextCtrl>(d, id)->IsEditable()) << id;

        auto* grid = Find<wxGrid>(d, reg_details_ids::kGroups);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetNumberCols(), 8);
        const char* headers[]
            = { "Pos.", "GSSI", "User no.", "Description", "Scanned", "Selected", "Restricted", "Scan Priority" };
        // Widths of the first seven columns in design units; DesignPixels converts each for this
        // grid, and the eighth column is left to fill.
        const int widths[] = { 40, 60, 60, 120, 60, 60, 60 };
        int others = 0;
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(grid->GetColLabelValue(c), headers[c]);
            if (c < 7) {
                EXPECT_EQ(grid->GetColSize(c), DesignPixels(grid, widths[c])) << c;
                others += DesignPixels(grid, widths[c]);
            }
        }
        // Example: with a client width W, column 7 is W minus the sum of the seven converted
        // widths.
        EXPECT_EQ(grid->GetColSize(7), grid->GetClientSize().x - others) << "the last column takes the rest";
        // Positions are two digits, group SSIs and user numbers up to 8.
        guitest::ExpectColumnsShowTheirTexts(grid,
            { { 0, { "99" } }, { 1, { "99999999" } }, { 2, { "99999999" } }, { 3, {} }, { 4, { "Scanned", "Off" } },
                { 5, { "Selected" } }, { 6, { "Restricted" } },
                { 7, { "Always (Normal)", "Always (None)", "Normal", "High", "Low", "None" } } });
        // One row for each non-zero slot, slots 3 and 17, in slot order.
        ASSERT_EQ(grid->GetNumberRows(), 2);
        EXPECT_EQ(grid->GetCellValue(0, 0), "03");
        EXPECT_EQ(grid->GetCellValue(0, 4), "Scanned");
        EXPECT_EQ(grid->GetCellValue(0, 7), "Normal");
        EXPECT_EQ(grid->GetCellValue(1, 0), "17");
        EXPECT_EQ(grid->GetCellValue(1, 7), "Always (None)");
        EXPECT_FALSE(grid->IsEditable());
        EXPECT_EQ(grid->GetCellBackgroundColour(1, 3), wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));

        // The width is fixed, the height only grows.
        const wxSize size = m_registration->FixedSize();
        EXPECT_EQ(dialog->GetMinSize(), size);
        EXPECT_EQ(dialog->GetMaxSize().x, size.x);
        EXPECT_EQ(dialog->GetMaxSize().y, -1);
        wxWindow* close = dialog->FindWindow(reg_details_ids::kClose);
        const wxRect gridBefore = grid->GetRect();
        const wxRect closeBefore = close->GetRect();
        // 50 wider and 40 higher: the width snaps back to the fixed one and the height is kept.
        dialog->SetSize(size.x + 50, size.y + 40);
        EXPECT_EQ(dialog->GetSize(), wxSize(size.x, size.y + 40));
        // Layout lets the sizers move the children to the new height before they are measured.
        dialog->Layout();
        // The grid grows with the height, Close keeps to the bottom.
        EXPECT_EQ(grid->GetRect(), wxRect(gridBefore.GetPosition(), gridBefore.GetSize() + wxSize(0, 40)));
        EXPECT_EQ(close->GetRect(), wxRect(closeBefore.GetPosition() + wxPoint(0, 40), closeBefore.GetSize()));
        // 30 below the minimum, the height is raised back to it.
        dialog->SetSize(size.x, size.y - 30);
        EXPECT_EQ(dialog->GetSize(), size);

        // Every header cell's tip shows, even where its text fits, under the
        // mouse; column 0 carries the shaded sort header.
        auto* nusk = dynamic_cast<CGridCtrlNusk*>(grid);
        ASSERT_NE(nusk, nullptr);
        const char* tips[] = { "Position", "Group SSI", "User Number", "Description", "Scanned", "Selected",
            "Group Coverage Restricted", "Scan Priority" };
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(nusk->HeaderTipToShow(c), tips[c]) << c;
        EXPECT_EQ(nusk->GetSortColumn(), 0);
        EXPECT_EQ(nusk->HeaderColour(0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        EXPECT_NE(nusk->HeaderColour(1), nusk->HeaderColour(0));
        nusk->SetFocus();
        wxWindow* header = grid->GetGridColLabelWindow();
        wxMouseEvent motion(wxEVT_MOTION);
        // y 5 lies inside the header row, and x a few pixels past the left edge of row 0's cell in
        // column 3, so the motion lands over that column's header.
        motion.SetPosition(wxPoint(grid->CellToRect(0, 3).x + 10, 5));
        motion.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(motion);
        EXPECT_EQ(nusk->ShownTipText(), "Description");
        motion.SetPosition(wxPoint(grid->CellToRect(0, 6).x + 5, 5));
        header->GetEventHandler()->ProcessEvent(motion);
        EXPECT_EQ(nusk->ShownTipText(), "Group Coverage Restricted");
        Screenshot(dialog, "registration-details");
    });
    // The full child list, including the scanning, encryption, SCCH and energy fields not checked
    // by value above.
    EXPECT_EQ(WidgetTree(d),
        "wxStaticText - \"SSI:\"\n"
        "wxTextCtrl 1081 \"1234\"\n"
        "wxStaticText - \"User Number:\"\n"
        "wxTextCtrl 1083 \"1234567\"\n"
        "wxStaticText - \"Description:\"\n"
        "wxTextCtrl 1084 \"Van 12\"\n"
        "wxStaticText - \"Reg. Status:\"\n"
        "wxTextCtrl 1085 \"Registered\"\n"
        "wxStaticText - \"Reg. Node:\"\n"
        "wxTextCtrl 1086 \"17\"\n"
        "wxStaticText - \"Reg. Time:\"\n"
        "wxTextCtrl 1087 \"2026-12-16 13:05:09\"\n"
        "wxStaticText - \"Group Scanning:\"\n"
        "wxTextCtrl 1088 \"On\"\n"
        "wxStaticText - \"Air If. Encr.:\"\n"
        "wxTextCtrl 1089 \"Off\"\n"
        "wxStaticText - \"MS Class [Hex]:\"\n"
        "wxTextCtrl 1090 \"0A0B0C0D\"\n"
        "wxStaticText - \"SCCH Info:\"\n"
        "wxTextCtrl 1091 \"0\"\n"
        "wxStaticText - \"Energy Economy Grp:\"\n"
        "wxTextCtrl 1092 \"0\"\n"
        "wxStaticText - \"Groups:\"\n"
        "wxGrid 1093\n"
        "wxButton 1 \"Close\"\n");

    // An update of the shown SSI shows its new state; another SSI's does nothing.
    host.registrations[kSsi].state = 2;
    // Clearing slot 17 removes its grid row.
    host.registrations[kSsi].attachedGroups[17] = 0;
    RunOnGui([&] {
        // 4321 is another SSI, so the shown state stays.
        m_registration->OnRegistrationChanged(4321);
        EXPECT_EQ(Value(d, 1085), "Registered");
        m_registration->OnRegistrationChanged(kSsi);
        EXPECT_EQ(Value(d, 1085), "De-registered!");
        EXPECT_EQ(Find<wxGrid>(d, reg_details_ids::kGroups)->GetNumberRows(), 1);
    });
    ASSERT_TRUE(RunOnGui([&] { Click(Find<wxButton>(d, reg_details_ids::kClose), wxEVT_BUTTON); }));
    ASSERT_TRUE(Ends());
    // Close ends the run with wxID_OK.
    EXPECT_EQ(result.load(), wxID_OK);

    // Opened again for an SSI without registration: the grid starts empty.
    result = 0;
    // The same dialog object runs again, for an SSI the host has no registration for.
    RunOnGui([&] { wxTheApp->CallAfter([this] { result = m_registration->RunModal(4321); }); });
    ASSERT_TRUE(ComesUp(d));
    RunOnGui([&] {
        EXPECT_EQ(Value(d, 1081), "4321");
        EXPECT_EQ(Value(d, 1085), "No Registration Info!");
        // Without a registration the node field is empty and the grid has no rows.
        EXPECT_EQ(Value(d, 1086), "");
        EXPECT_EQ(Find<wxGrid>(d, reg_details_ids::kGroups)->GetNumberRows(), 0);
        Click(Find<wxButton>(d, reg_details_ids::kClose), wxEVT_BUTTON);
    });
    ASSERT_TRUE(Ends());
}

} // namespace
