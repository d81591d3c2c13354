// The SSI details dialog on an X server of the test's own, the window plugin
// linked in beside the static core, over a register behind a fake host
// table: each page's controls with their kinds, labels, limits and styles,
// the PIN kept to its masked field, and what the dialog's buttons and keys do.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/valtext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/logic/SsiControlIds.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/ProgressDlg.h"
#include "gui/wx/SubscriberDetailsDlg.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/logic/FakeSsiHost.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/SpinClick.h"
#include "tests/gui/windows/ListGridSupport.h"
#include "tests/support/WorkingFolder.h"

extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;
using namespace ssi_ids;

// Upper bound for every wait in these tests, whether for a window to show or for the modal loop to
// return; the X server is a separate process, so a generous bound keeps slow runs from failing.
constexpr auto kWait = 60s;
// Passed to RunModal as the caller's own SSI; FillRegister stores it as an application record,
// apart from the five records 1100 to 1104 that the pages are opened on.
constexpr std::uint32_t kOwnSsi = 1001;
// Every test record gets this PIN, and ThePinIsMaskedAndInNoOtherControl searches every label and
// field for its decimal text.
constexpr std::uint32_t kPin = 86420;

// Lets gtest compare wx strings with the UTF-8 literals used throughout these tests.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Looked up by its fixed id on each call, so it returns null once the dialog has closed; Open's
// wait relies on this. Callers use it only from code running on the GUI thread.
wxWindow* Details()
{
    return wxWindow::FindWindowById(kSubscriberDetailsDialogId);
}

// Searches the whole dialog tree, so a page is found whether or not it is the one shown;
// IsShownOnScreen tells which page is visible.
wxWindow* PageWindow(wxWindowID page)
{
    wxWindow* details = Details();
    return details != nullptr ? details->FindWindow(page) : nullptr;
}

// FindWindow returns the first descendant with the id, so callers pass the page when an id such as
// kDescription occurs on several pages. The dynamic_cast yields null when the id is found but the
// class differs, so a non-null check also checks the type.
template <typename T = wxWindow> T* Control(wxWindow* window, int id)
{
    return window != nullptr ? dynamic_cast<T*>(window->FindWindow(id)) : nullptr;
}

// The toolkit paints on its frame clock: a picture for the reader of a run
// is taken after a few frames. Nothing is asserted on it.
void PictureOfDetails(const std::string& name)
{
    // Yielding for 400 ms lets pending paint events run before the grab; one Yield call per round
    // trip keeps the test thread in control of the time.
    const auto until = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < until)
        RunOnGui([] { wxTheApp->Yield(true); });
    RunOnGui([&] { Screenshot(Details(), name); });
}

// A shown top-level window with this title other than the details dialog.
wxWindow* TopLevel(const wxString& title)
{
    // wxTopLevelWindows still lists windows that are being destroyed, so a progress dialog that is
    // closing does not count as shown.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == title && window->IsShown() && !window->IsBeingDeleted())
            return window;
    return nullptr;
}

// Sends the button event straight to the button's handler instead of clicking, so focus and
// position do not matter. The handler runs inside this call, so for a button that opens a modal
// window the call returns only when that window closes; this is why the tests post it with
// CallAfter. ASSERT_NE here leaves only Press.
void Press(wxWindow* window, int id)
{
    wxWindow* button = window != nullptr ? window->FindWindow(id) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Pre-order, depth-first: each child is visited before its own children, and every descendant is
// reached, not just direct children.
void ForEachDescendant(wxWindow* window, const std::function<void(wxWindow*)>& f)
{
    for (wxWindow* child : window->GetChildren()) {
        f(child);
        ForEachDescendant(child, f);
    }
}

class SsiDetailsWindow : public testing::Test {
protected:
    // The order matters: the plugin entries and DISPLAY are set before KorvaldenApiStartup so the
    // toolkit comes up on Xvfb with the linked plugin, and FillRegister runs before the dialog is
    // built because the dialog is given host.
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-ssi-details"));
        FillRegister();
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        // The subscriber window is the parent of the details dialog, so it must be up before the
        // dialog is created.
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
        ASSERT_TRUE(RunOnGui([this] {
            dialog = std::make_unique<CSubscriberDetailsDlg>(wxWindow::FindWindowById(kSubscriberWindowId), host);
        }));
    }
    // A dialog still in RunModal is closed with Cancel first, so the modal loop has returned
    // before the dialog object is destroyed on the GUI thread.
    void TearDown() override
    {
        if (running)
            Close(kCancel);
        RunOnGui([this] { dialog.reset(); });
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // Organization 3 owns SSIs 1000 to 1999 and user numbers 100000 to 199999, and profile 5
    // belongs to it. Records 1100 to 1104 take the five kinds in the order of the kinds array,
    // with user numbers 100100 to 100104. Each description carries its kind's number, which lets a
    // page show which record it holds.
    void FillRegister()
    {
        OrganizationRecord police = guitest::Organization(3, "Police");
        police.ssiLow = 1000;
        police.ssiHigh = 1999;
        police.userNumberLow = 100000;
        police.userNumberHigh = 199999;
        reg.organizations[3] = police;
        reg.profiles[5] = guitest::Profile(5, "Patrol", 3, 3);
        reg.ssis[kOwnSsi] = guitest::Ssi(kOwnSsi, SSI_KIND_APPLICATION, 5);
        const std::uint8_t kinds[]
            = { SSI_KIND_MOBILE, SSI_KIND_GROUP, SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN, SSI_KIND_EMERGENCY };
        for (std::uint32_t k = 0; k < 5; ++k) {
            SsiRecord s = guitest::Ssi(1100 + k, kinds[k], 5, 100100 + k);
            SetRecordText(s.description, "SSI of kind " + std::to_string(kinds[k]));
            s.pin = kPin;
            // Only the mobile record gets an address; the read-only test expects its address text
            // to read 10.0.0.32.
            s.ipHost = kinds[k] == SSI_KIND_MOBILE ? 0x0A000020 : 0;
            reg.ssis[s.ssi] = s;
        }
        // Built last, so the table is made from the complete register.
        host = reg.Table();
    }

    // Opens the dialog on the GUI thread; it runs until Close.
    void Open(std::uint32_t ssi, std::uint32_t mode = 0, bool editMode = true)
    {
        result = 0;
        running = true;
        wxTheApp->CallAfter([this, ssi, mode, editMode] {
            dialog->SetEditMode(editMode);
            result = dialog->RunModal(ssi, mode, kOwnSsi);
        });
        ASSERT_TRUE(Eventually(
            [] {
                bool shown = false;
                RunOnGui([&] { shown = Details() != nullptr && Details()->IsShownOnScreen(); });
                return shown;
            },
            kWait));
    }
    // If the button is missing, no event is sent and the wait fails after kWait. running is
    // cleared only after RunModal has returned, so TearDown does not press Cancel a second time.
    void Close(int button)
    {
        RunOnGui([button] {
            if (wxWindow* b = Details() != nullptr ? Details()->FindWindow(button) : nullptr) {
                wxCommandEvent event(wxEVT_BUTTON, button);
                event.SetEventObject(b);
                b->GetEventHandler()->ProcessEvent(event);
            }
        });
        ASSERT_TRUE(Eventually([this] { return result.load() != 0; }, kWait));
        running = false;
    }

    CWorkingFolder folder;
    guitest::FakeSsiRegister reg;
    // Filled from reg in FillRegister and handed to the dialog when it is built.
    GuiHostApi host {};
    // Created in SetUp and destroyed in TearDown, both on the GUI thread.
    std::unique_ptr<CSubscriberDetailsDlg> dialog;
    // Written on the GUI thread when RunModal returns and read on the test thread, hence atomic; 0
    // means the dialog is still running.
    std::atomic<int> result { 0 };
    // Tracks whether TearDown still has to close the dialog; tests that end the dialog themselves
    // clear it.
    bool running = false;
};

// Each kind names the control class that IsKind checks for.
enum class Kind { Edit, Radio, Check, List, Button, Spin, Address, Static };

// limit is the expected MaxLength, 0 where the field has none. digits expects a wxTextValidator
// with wxFILTER_DIGITS, and password expects wxTE_PASSWORD. These three are checked only on
// CColorEdit controls.
struct ControlCase {
    int id;
    Kind kind;
    const char* caption; // radios, check boxes, buttons; null: not looked at
    std::size_t limit;
    bool digits;
    bool password;
};

// Edit matches CColorEdit only, not any wxTextCtrl, so a plain text control listed as Edit fails
// the check.
bool IsKind(wxWindow* control, Kind kind)
{
    switch (kind) {
    case Kind::Edit:
        return dynamic_cast<CColorEdit*>(control) != nullptr;
    case Kind::Radio:
        return dynamic_cast<wxRadioButton*>(control) != nullptr;
    case Kind::Check:
        return dynamic_cast<wxCheckBox*>(control) != nullptr;
    case Kind::List:
        return dynamic_cast<wxChoice*>(control) != nullptr;
    case Kind::Button:
        return dynamic_cast<wxButton*>(control) != nullptr;
    case Kind::Spin:
        return dynamic_cast<wxSpinButton*>(control) != nullptr;
    case Kind::Address:
        return dynamic_cast<CIpAddressCtrl*>(control) != nullptr;
    case Kind::Static:
        return dynamic_cast<wxStaticText*>(control) != nullptr;
    }
    return false;
}

// Controls present on every page; the page tables below are built by joining these groups with
// each page's own controls.
const std::vector<ControlCase> kCommon = {
    { kDescription, Kind::Edit, nullptr, 24, false, false },
    { kProfileNumber, Kind::Edit, nullptr, 4, true, false },
    { kProfileText, Kind::Edit, nullptr, 0, false, false },
    { kOrganizationNumber, Kind::Edit, nullptr, 0, false, false },
    { kOrganizationText, Kind::Edit, nullptr, 0, false, false },
    { kUserNumber, Kind::Edit, nullptr, 7, true, false },
    { kBlockedYes, Kind::Radio, "Yes", 0, false, false },
    { kBlockedNo, Kind::Radio, "No", 0, false, false },
};
const std::vector<ControlCase> kTsi = {
    { kTsiText, Kind::Edit, nullptr, 0, false, false },
    { kTsiMcc, Kind::Edit, nullptr, 4, true, false },
    { kTsiMnc, Kind::Edit, nullptr, 5, true, false },
    { kTsiSsi, Kind::Edit, nullptr, 8, true, false },
    { kTsiSeparator1, Kind::Static, nullptr, 0, false, false },
    { kTsiSeparator2, Kind::Static, nullptr, 0, false, false },
};
const std::vector<ControlCase> kCallTransfer = {
    { kCallTransferList, Kind::List, nullptr, 0, false, false },
    { kCallTransferText, Kind::Edit, nullptr, 0, false, false },
    { kTransferNumber, Kind::Edit, nullptr, 30, false, false },
    { kTransferTime, Kind::Edit, nullptr, 2, true, false },
    { kTransferTimeSpin, Kind::Spin, nullptr, 0, false, false },
};
// The PIN code radio has an empty caption, so it adds nothing to the label list, where empty
// labels are skipped.
const std::vector<ControlCase> kPinControls = {
    { kPinBarred, Kind::Radio, "Barred", 0, false, false },
    { kPinDisabled, Kind::Radio, "Disabled", 0, false, false },
    { kPinCodeChoice, Kind::Radio, "", 0, false, false },
    { kPinCode, Kind::Edit, nullptr, 9, true, true },
};

// Concatenates the groups in order; a control listed in two groups would be checked twice.
std::vector<ControlCase> Join(std::initializer_list<std::vector<ControlCase>> parts)
{
    std::vector<ControlCase> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// labels is compared as a sorted multiset, so a label used twice, such as "Disable" on the mobile
// page, must appear twice here.
struct PageCase {
    const char* name;
    std::uint32_t ssi;
    wxWindowID page;
    std::vector<ControlCase> controls;
    std::vector<std::string> labels; // static texts and captions, sorted
};

// Each case opens one of FillRegister's records 1100 to 1104, in kind order, so the dialog shows
// the page for that kind.
std::vector<PageCase> PageCases()
{
    const auto sorted = [](std::vector<std::string> labels) {
        std::sort(labels.begin(), labels.end());
        return labels;
    };
    return {
        { "mobile", 1100, kSsiMobilePageId,
            Join({ kCommon, kTsi, kCallTransfer,
                {
                    { kIpAddress, Kind::Address, nullptr, 0, false, false },
                    { kIpText, Kind::Edit, nullptr, 0, false, false },
                    { kIpMask, Kind::Edit, nullptr, 0, false, false },
                    { kTei, Kind::Edit, nullptr, 15, false, false },
                    { kSim, Kind::Edit, nullptr, 20, false, false },
                    { kSecuritySetText, Kind::Edit, nullptr, 0, false, false },
                    { kSecurityClear, Kind::Button, "Clear", 0, false, false },
                    { kSecurityRenew, Kind::Button, "Renew", 0, false, false },
                    { kAuthenticationDisable, Kind::Check, "Disable", 0, false, false },
                    { kEncryptionDisable, Kind::Check, "Disable", 0, false, false },
                    { kAuthenticationState, Kind::Edit, nullptr, 0, false, false },
                    { kEncryptionState, Kind::Edit, nullptr, 0, false, false },
                } }),
            sorted({ "Description:", "Profile No.:", "Org. No.:", "User No.:", "IP Address:", "IP Mask:", "TSI:",
                "TEI:", "SIM:", "Blocked:", "Yes", "No", "Security set:", "Authentication:", "Air If. Encr.:",
                "Disable", "Disable", "Call transfer:", "Transfer no.:", "Transfer time:" }) },
        { "group", 1101, kSsiGroupPageId,
            Join({ kCommon, kTsi,
                {
                    { kGroupText, Kind::Edit, nullptr, 15, false, false },
                    { kGroupIncludesText, Kind::Edit, nullptr, 0, false, false },
                    { kGroupIncludesSetup, Kind::Button, "Setup", 0, false, false },
                    { kEncryptionDisable, Kind::Check, "Disable", 0, false, false },
                    { kEncryptionState, Kind::Edit, nullptr, 0, false, false },
                } }),
            sorted({ "Description:", "Profile No.:", "Org. No.:", "User No.:", "TSI:", "Blocked:", "Yes", "No",
                "Group Text:", "Group Includes:", "Air If. Encr.:", "Disable" }) },
        { "application", 1102, kSsiApplicationPageId,
            Join({ kCommon, kPinControls, kTsi, kCallTransfer,
                {
                    { kRegisterChangesAllowed, Kind::Radio, "Allowed", 0, false, false },
                    { kRegisterChangesNotAllowed, Kind::Radio, "Not allowed", 0, false, false },
                } }),
            sorted({ "Description:", "Profile No.:", "Org. No.:", "User No.:", "PIN Code:", "Barred", "Disabled",
                "TSI:", "Blocked:", "Yes", "No",
                "Call transfer:", "Transfer no.:", "Transfer time:", "Change sub.reg.:", "Allowed", "Not allowed" }) },
        { "dial-in", 1103, kSsiDialInPageId, Join({ kCommon, kPinControls, kCallTransfer }),
            sorted({ "Description:", "Profile No.:", "Org. No.:", "User No.:", "PIN Code:", "Barred", "Disabled",
                "Blocked:", "Yes", "No", "Call transfer:", "Transfer no.:", "Transfer time:" }) },
        { "emergency", 1104, kSsiEmergencyPageId,
            Join({ kCommon, { { kTransferNumber, Kind::Edit, nullptr, 30, false, false } } }),
            sorted({ "Description:", "Profile No.:", "Org. No.:", "User No.:", "Blocked:", "Yes", "No",
                "Transfer no.:" }) },
    };
}

// Each case opens and closes its own dialog. An ASSERT inside the RunOnGui lambda leaves only that
// lambda, so Close still runs for a failing page.
TEST_F(SsiDetailsWindow, EveryPageHasItsControlsLabelsLimitsAndStyles)
{
    for (const PageCase& c : PageCases()) {
        SCOPED_TRACE(c.name);
        Open(c.ssi);
        RunOnGui([&] {
            wxWindow* details = Details();
            ASSERT_NE(details, nullptr);
            // Opened with mode 0 and edit mode on, the dialog takes the "Change Subscriber" title.
            EXPECT_EQ(Utf8(details->GetLabel()), "Change Subscriber");
            EXPECT_TRUE(details->HasFlag(wxRESIZE_BORDER));
            wxWindow* page = PageWindow(c.page);
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(page->IsShownOnScreen());
            for (const ControlCase& control : c.controls) {
                SCOPED_TRACE(testing::Message() << "id " << control.id);
                wxWindow* window = page->FindWindow(control.id);
                ASSERT_NE(window, nullptr);
                EXPECT_TRUE(IsKind(window, control.kind));
                if (control.caption != nullptr) {
                    EXPECT_EQ(Utf8(window->GetLabel()), control.caption);
                }
                // Only CColorEdit controls are checked for validator, mask and limit; other kinds
                // are checked for class and caption only.
                if (auto* edit = dynamic_cast<CColorEdit*>(window)) {
                    auto* validator = dynamic_cast<wxTextValidator*>(edit->GetValidator());
                    EXPECT_EQ(validator != nullptr && (validator->GetStyle() & wxFILTER_DIGITS) != 0, control.digits);
                    EXPECT_EQ(edit->HasFlag(wxTE_PASSWORD), control.password);
                    EXPECT_EQ(edit->MaxLength(), control.limit);
                }
            }
            std::vector<std::string> labels;
            // Labels are gathered from the whole page tree and sorted, so the comparison does not
            // depend on layout or creation order. Only static texts, radios and check boxes count,
            // and only when their label is not empty; edit contents never enter this list.
            ForEachDescendant(page, [&](wxWindow* w) {
                const int id = w->GetId();
                // The separators, and the dots inside the address control.
                if (id == kTsiSeparator1 || id == kTsiSeparator2
                    || dynamic_cast<CIpAddressCtrl*>(w->GetParent()) != nullptr)
                    return;
                if (dynamic_cast<wxStaticText*>(w) != nullptr || dynamic_cast<wxRadioButton*>(w) != nullptr
                    || dynamic_cast<wxCheckBox*>(w) != nullptr)
                    if (!w->GetLabel().empty())
                        labels.push_back(Utf8(w->GetLabel()));
            });
            std::sort(labels.begin(), labels.end());
            EXPECT_EQ(labels, c.labels);
        });
        PictureOfDetails(std::string("ssi-details-") + c.name);
        Close(kCancel);
        // Cancel must end RunModal with wxID_CANCEL, not with the button's own id.
        EXPECT_EQ(result.load(), wxID_CANCEL);
    }
}

// Each field of a fixed-length value shows the widest value it takes whole,
// in this system's font (which is wider than the one the sizes were made
// for): the full security-set date and time, an 8-digit TSI SSI, a 7-digit
// user number.
TEST_F(SsiDetailsWindow, FixedWidthFieldsShowTheirWidestValuesWhole)
{
    // Record 1100 is changed in reg before the dialog is opened on it.
    SsiRecord& mobile = reg.ssis[1100];
    mobile.securitySet = 1;
    // 2063-12-31 23:59:59, the latest a packed date and time holds.
    mobile.securitySetTime = 63u << 26 | 12u << 22 | 31u << 17 | 23u << 12 | 59u << 6 | 59u;
    // These are the texts the Shown cases below expect in the TSI SSI, MNC and MCC fields.
    mobile.visitingSsi = 16777215;
    mobile.visitingMnc = 16383;
    mobile.visitingMcc = 1023;
    // Shown: the page shows the text from the record; typed: the user types
    // it; measured: the record gives another value of the same kind.
    enum class How { Shown, Typed, Measured };
    struct Case {
        int id;
        const char* text;
        How how;
    };
    struct PageFields {
        std::uint32_t ssi;
        wxWindowID page;
        std::vector<Case> fields;
    };
    // Measured cases check only that the field is wide enough for the text, without comparing its
    // value. Typed cases set the value first and then check both the value and the width.
    const PageFields pages[] = {
        { 1100, kSsiMobilePageId,
            {
                { kSecuritySetText, "2063-12-31 23:59:59", How::Shown },
                { kTsiMcc, "1023", How::Shown },
                { kTsiMnc, "16383", How::Shown },
                { kTsiSsi, "16777215", How::Shown },
                { kIpMask, "255.255.255.255", How::Measured },
                { kAuthenticationState, "Unknown", How::Measured },
                { kEncryptionState, "Unknown", How::Measured },
                { kOrganizationNumber, "65535", How::Measured },
                { kUserNumber, "9999999", How::Typed },
                { kProfileNumber, "9999", How::Typed },
                { kTransferTime, "60", How::Typed },
            } },
        { 1101, kSsiGroupPageId, { { kTsiText, "Home Subscriber", How::Shown } } },
    };
    for (const PageFields& p : pages) {
        SCOPED_TRACE(p.ssi);
        Open(p.ssi);
        RunOnGui([&] {
            wxWindow* page = PageWindow(p.page);
            ASSERT_NE(page, nullptr);
            // The dialog's own SSI field must fit eight digits on every page, whatever SSI it
            // holds.
            guitest::ExpectFieldShowsText(Control<wxTextCtrl>(Details(), kSsi), "16777215");
            for (const Case& c : p.fields) {
                SCOPED_TRACE(c.text);
                auto* field = Control<wxTextCtrl>(page, c.id);
                ASSERT_NE(field, nullptr);
                ASSERT_TRUE(field->IsShownOnScreen());
                if (c.how == How::Typed)
                    field->SetValue(c.text);
                if (c.how != How::Measured) {
                    EXPECT_EQ(Utf8(field->GetValue()), c.text);
                }
                guitest::ExpectFieldShowsText(field, c.text);
            }
        });
        PictureOfDetails("ssi-details-widest-" + std::to_string(p.ssi));
        Close(kCancel);
    }
}

TEST_F(SsiDetailsWindow, TheDialogsOwnControls)
{
    // Mode 1 opens the dialog in add/copy mode on record 1100. Because that SSI is already in the
    // register, the message shows "SSI already in use" and OK and Apply start disabled.
    Open(1100, 1);
    RunOnGui([] {
        wxWindow* details = Details();
        EXPECT_EQ(Utf8(details->GetLabel()), "Add/Copy Subscriber");
        auto* ssi = Control<CColorEdit>(details, kSsi);
        ASSERT_NE(ssi, nullptr);
        EXPECT_EQ(ssi->MaxLength(), 8u);
        EXPECT_TRUE(ssi->IsEditable());
        auto* kinds = Control<wxChoice>(details, kKindList);
        ASSERT_NE(kinds, nullptr);
        ASSERT_EQ(kinds->GetCount(), 5u);
        const char* names[] = { "Mobile", "Group", "Application", "Dial-In", "Emergency" };
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(Utf8(kinds->GetString(i)), names[i]);
        EXPECT_NE(Control<wxStaticBox>(details, kPageFrame), nullptr);
        auto* message = Control<wxTextCtrl>(details, kMessage);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsMultiLine());
        EXPECT_EQ(Utf8(message->GetValue()), "SSI already in use");
        for (int id : { kOk, kCancel, kApply, kRefresh })
            EXPECT_NE(Control<wxButton>(details, id), nullptr) << id;
        EXPECT_FALSE(Control<wxButton>(details, kOk)->IsEnabled());
        EXPECT_FALSE(Control<wxButton>(details, kApply)->IsEnabled());
        EXPECT_EQ(Utf8(Control<wxButton>(details, kRefresh)->GetLabel()), "Refresh");
        // A free SSI in range, a new user number and no address: OK opens.
        ssi->SetValue("1600");
        Control<wxTextCtrl>(PageWindow(kSsiMobilePageId), kUserNumber)->SetValue("100200");
        Control<CIpAddressCtrl>(PageWindow(kSsiMobilePageId), kIpAddress)->ClearAddress();
        // The field-changed event is sent by hand so that the dialog's handler for address changes
        // runs after the clear.
        wxCommandEvent cleared(wxEVT_IPADDRESS_FIELDCHANGED, kIpAddress);
        cleared.SetEventObject(Control<CIpAddressCtrl>(PageWindow(kSsiMobilePageId), kIpAddress));
        Control<CIpAddressCtrl>(PageWindow(kSsiMobilePageId), kIpAddress)->GetEventHandler()->ProcessEvent(cleared);
        EXPECT_EQ(Utf8(message->GetValue()), "");
        EXPECT_TRUE(Control<wxButton>(details, kOk)->IsEnabled());
        // An invalid field turns yellow and closes OK again.
        Control<wxTextCtrl>(PageWindow(kSsiMobilePageId), kTransferTime)->SetValue("4");
        EXPECT_FALSE(Control<wxButton>(details, kOk)->IsEnabled());
        EXPECT_EQ(Control<CColorEdit>(PageWindow(kSsiMobilePageId), kTransferTime)->BackgroundColour(),
            wxColour(254, 254, 2));
        // A kind switch shows the group page with the same record.
        kinds->SetSelection(1);
        wxCommandEvent choice(wxEVT_CHOICE, kKindList);
        choice.SetEventObject(kinds);
        choice.SetInt(1);
        kinds->GetEventHandler()->ProcessEvent(choice);
        EXPECT_TRUE(PageWindow(kSsiGroupPageId)->IsShownOnScreen());
        EXPECT_FALSE(PageWindow(kSsiMobilePageId)->IsShownOnScreen());
        // The group page now shows the mobile record's description, which shows that the record
        // was carried over and not reloaded as 1101.
        EXPECT_EQ(Utf8(Control<wxTextCtrl>(PageWindow(kSsiGroupPageId), kDescription)->GetValue()), "SSI of kind 1");
    });
    PictureOfDetails("ssi-details-add-copy-group");
    // The register reports the SSI of the field: Refresh is marked in bold.
    RunOnGui([this] { dialog->OnSsiChanged(1600); });
    RunOnGui([] {
        auto* refresh = Control<wxButton>(Details(), kRefresh);
        EXPECT_EQ(Utf8(refresh->GetLabel()), "Refresh *");
        // 700 is the numeric weight of a bold font.
        EXPECT_EQ(refresh->GetFont().GetNumericWeight(), 700);
    });
    Close(kCancel);
    EXPECT_EQ(result.load(), wxID_CANCEL);
}

TEST_F(SsiDetailsWindow, ResizingGrowsThePagesAndTheMessageAndKeepsTheButtonsInTheCorner)
{
    Open(1100);
    RunOnGui([] {
        wxWindow* details = Details();
        wxWindow* frame = details->FindWindow(kPageFrame);
        wxWindow* message = details->FindWindow(kMessage);
        wxWindow* ok = details->FindWindow(kOk);
        wxWindow* apply = details->FindWindow(kApply);
        const wxRect frameBefore = frame->GetRect();
        const wxRect messageBefore = message->GetRect();
        const wxPoint okBefore = ok->GetPosition();
        const wxPoint applyBefore = apply->GetPosition();
        // The dialog grows by 100 by 60 pixels: the page frame takes both, the message only the
        // width and moves down 60, and OK and Apply move with the bottom-right corner.
        details->SetSize(details->GetSize() + wxSize(100, 60));
        details->Layout();
        EXPECT_EQ(frame->GetSize(), frameBefore.GetSize() + wxSize(100, 60));
        EXPECT_EQ(frame->GetPosition(), frameBefore.GetPosition());
        EXPECT_EQ(message->GetSize(), messageBefore.GetSize() + wxSize(100, 0));
        EXPECT_EQ(message->GetPosition(), messageBefore.GetPosition() + wxPoint(0, 60));
        EXPECT_EQ(ok->GetPosition(), okBefore + wxPoint(100, 60));
        EXPECT_EQ(apply->GetPosition(), applyBefore + wxPoint(100, 60));
        EXPECT_TRUE(PageWindow(kSsiMobilePageId)->GetSize().x > frameBefore.width);
    });
    Close(kCancel);
}

TEST_F(SsiDetailsWindow, OkSendsThroughTheProgressDialogAndClosesOnlyWhenItEndedWithOk)
{
    Open(1100);
    // OK runs the progress dialog, modal to the details dialog; the press
    // returns when it ended.
    std::atomic<bool> pressed { false };
    // Press blocks inside the progress dialog's modal loop, so it is posted with CallAfter, and
    // pressed turns true only once the progress dialog has ended.
    const auto pressOk = [&pressed] {
        pressed = false;
        wxTheApp->CallAfter([&pressed] {
            Press(Details(), kOk);
            pressed = true;
        });
    };
    const auto progressShown = [] {
        bool shown = false;
        RunOnGui([&] { shown = TopLevel("Progress") != nullptr; });
        return shown;
    };
    RunOnGui([] { Control<wxTextCtrl>(PageWindow(kSsiMobilePageId), kDescription)->SetValue("Van 7"); });
    pressOk();
    ASSERT_TRUE(Eventually(progressShown, kWait));
    // The description is sent as one line, with the SSI written as eight zero-padded digits,
    // before the progress dialog finishes.
    EXPECT_EQ(reg.lines, (std::vector<std::string> { "22/00001100/DESCR/Van 7" }));
    // Cancelled: nothing is reported as done and the edits stay.
    RunOnGui([] { Press(TopLevel("Progress"), progress_ids::kCancel); });
    ASSERT_TRUE(Eventually([&] { return pressed.load(); }, kWait));
    EXPECT_EQ(result.load(), 0) << "the details dialog stays open";
    RunOnGui([] {
        EXPECT_TRUE(Details()->IsShown());
        EXPECT_EQ(Utf8(Control<wxTextCtrl>(PageWindow(kSsiMobilePageId), kDescription)->GetValue()), "Van 7");
    });
    pressOk();
    ASSERT_TRUE(Eventually(progressShown, kWait));
    // The register's update of the SSI is the last step: both close with OK.
    RunOnGui([this] { dialog->OnSsiChanged(1100); });
    ASSERT_TRUE(Eventually([this] { return result.load() != 0; }, kWait));
    // The dialog has already ended, so TearDown must not press Cancel.
    running = false;
    EXPECT_EQ(result.load(), wxID_OK);
    // One line per OK press; the second press sends the same description again.
    EXPECT_EQ(reg.lines.size(), 2u);
}

TEST_F(SsiDetailsWindow, SetupOpensTheGroupIncludesOnACopy)
{
    Open(1101);
    const auto includesShown = [] {
        bool shown = false;
        RunOnGui([&] { shown = TopLevel("Group Includes") != nullptr; });
        return shown;
    };
    // Cancel comes first, so the text still reads "No" afterwards: the copy edited in Group
    // Includes is dropped. Only OK carries the tick back as "Yes".
    for (int button : { wxID_CANCEL, wxID_OK }) {
        std::atomic<bool> pressed { false };
        // Setup opens Group Includes as a modal window, so the press is posted and pressed turns
        // true when it closes.
        wxTheApp->CallAfter([&pressed] {
            Press(PageWindow(kSsiGroupPageId), kGroupIncludesSetup);
            pressed = true;
        });
        ASSERT_TRUE(Eventually(includesShown, kWait));
        RunOnGui([button] {
            wxWindow* includes = TopLevel("Group Includes");
            // "Enable group includes" ticked, then Cancel or OK.
            auto* enable = Control<wxCheckBox>(includes, 1325);
            ASSERT_NE(enable, nullptr);
            enable->SetValue(true);
            wxCommandEvent event(wxEVT_CHECKBOX, 1325);
            event.SetEventObject(enable);
            event.SetInt(1);
            enable->GetEventHandler()->ProcessEvent(event);
            Press(includes, button);
        });
        ASSERT_TRUE(Eventually([&] { return pressed.load(); }, kWait));
        RunOnGui([button] {
            EXPECT_EQ(Utf8(Control<wxTextCtrl>(PageWindow(kSsiGroupPageId), kGroupIncludesText)->GetValue()),
                button == wxID_OK ? "Yes" : "No");
        });
    }
    Close(kCancel);
}

TEST_F(SsiDetailsWindow, ThePinIsMaskedAndInNoOtherControl)
{
    for (std::uint32_t ssi : { 1102u, 1103u }) {
        Open(ssi);
        RunOnGui([ssi] {
            wxWindow* details = Details();
            wxWindow* page = PageWindow(ssi == 1102 ? kSsiApplicationPageId : kSsiDialInPageId);
            auto* pin = Control<CColorEdit>(page, kPinCode);
            ASSERT_NE(pin, nullptr);
            EXPECT_TRUE(pin->HasFlag(wxTE_PASSWORD));
            EXPECT_EQ(Utf8(pin->GetValue()), std::to_string(kPin));
            EXPECT_TRUE(Control<wxRadioButton>(page, kPinCodeChoice)->GetValue());
            const std::string secret = std::to_string(kPin);
            // The title is checked separately because ForEachDescendant visits only the dialog's
            // children, not the dialog itself.
            EXPECT_EQ(Utf8(details->GetLabel()).find(secret), std::string::npos);
            // Only masked PIN fields hold it: the application and the dial-in
            // page each have one.
            ForEachDescendant(details, [&](wxWindow* w) {
                // Only masked PIN fields are skipped; every other window's label, plus the text of
                // every text control, must not contain the PIN.
                if (w->GetId() == kPinCode && w->HasFlag(wxTE_PASSWORD))
                    return;
                std::string text = Utf8(w->GetLabel());
                if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
                    text += Utf8(edit->GetValue());
                EXPECT_EQ(text.find(secret), std::string::npos) << "id " << w->GetId();
            });
        });
        PictureOfDetails("ssi-details-pin-" + std::to_string(ssi));
        Close(kCancel);
    }
}

// The call transfer time's spin on each page that has one: a click moves the
// time one second, no further than 60, and the window answers at once.
TEST_F(SsiDetailsWindow, TransferTimeSpinClicksMoveOneStepAndTheWindowAnswers)
{
    // Each page with a transfer time spin. The time starts at 59, so Up gives 60, a second Up
    // stays at 60, and Down gives 59.
    const std::pair<std::uint32_t, wxWindowID> pages[]
        = { { 1100, kSsiMobilePageId }, { 1102, kSsiApplicationPageId }, { 1103, kSsiDialInPageId } };
    for (const auto& [ssi, pageId] : pages) {
        reg.ssis[ssi].callTransferTime = 59;
        Open(ssi);
        const std::string what = "SSI " + std::to_string(ssi);
        wxSpinButton* spin = nullptr;
        // pageId is copied into the capture because a lambda cannot capture a structured binding
        // before C++20.
        RunOnGui([&, pageId = pageId] { spin = Control<wxSpinButton>(PageWindow(pageId), kTransferTimeSpin); });
        ASSERT_NE(spin, nullptr) << what;
        for (const auto& [arrow, text] : { std::pair { SpinArrow::Up, "60" }, std::pair { SpinArrow::Up, "60" },
                 std::pair { SpinArrow::Down, "59" } }) {
            ASSERT_TRUE(RealClickSpin(spin, arrow)) << what;
            std::string shown;
            // RunOnGui is given one second; if the GUI thread does not answer, the &&
            // short-circuits and the poll tries again until the five seconds run out.
            EXPECT_TRUE(Eventually(
                [&, pageId = pageId, text = text] {
                    return RunOnGui(
                               [&] {
                                   shown = Utf8(Control<CColorEdit>(PageWindow(pageId), kTransferTime)->GetValue());
                               },
                               1s)
                        && shown == text;
                },
                5s))
                << what << " shows " << shown;
            // A real click must not leave the GUI thread stuck, for example in the spin's
            // auto-repeat.
            ASSERT_TRUE(GuiAnswersWithinASecond()) << what;
        }
        Close(kCancel);
    }
}

TEST_F(SsiDetailsWindow, EnterAndEscapeInAPageLeaveItOpenReadOnlyKeepsOkOff)
{
    // Edit mode is off: the choice and the address control are hidden, read-only text fields take
    // their place, and OK stays off.
    Open(1100, 0, false);
    RunOnGui([] {
        wxWindow* details = Details();
        EXPECT_EQ(Utf8(details->GetLabel()), "Subscriber Details");
        EXPECT_FALSE(Control<wxButton>(details, kOk)->IsEnabled());
        EXPECT_FALSE(Control<wxChoice>(details, kKindList)->IsShown());
        EXPECT_TRUE(Control<CColorEdit>(details, kKindText)->IsShown());
        wxWindow* page = PageWindow(kSsiMobilePageId);
        EXPECT_FALSE(Control<CIpAddressCtrl>(page, kIpAddress)->IsShown());
        EXPECT_TRUE(Control<CColorEdit>(page, kIpText)->IsShown());
        EXPECT_EQ(Utf8(Control<CColorEdit>(page, kIpText)->GetValue()), "10.0.0.32");
        EXPECT_FALSE(Control<wxChoice>(page, kCallTransferList)->IsShown());
        EXPECT_FALSE(Control<CColorEdit>(page, kDescription)->IsEditable());
    });
    PictureOfDetails("ssi-details-read-only");
    Close(kCancel);

    Open(1100);
    RunOnGui([] {
        wxWindow* edit = Control<wxWindow>(PageWindow(kSsiMobilePageId), kDescription);
        edit->SetFocus();
    });
    // The simulator sends real key events to the focused window, so the Description field receives
    // Enter and Escape.
    wxUIActionSimulator keys;
    for (int key : { WXK_RETURN, WXK_ESCAPE }) {
        ASSERT_TRUE(RunOnGui([&] { keys.Char(key); }));
        // Two empty round trips let the key events be handled before result is read.
        RunOnGui([] {});
        RunOnGui([] {});
        EXPECT_EQ(result.load(), 0) << key;
        bool shown = false;
        RunOnGui([&] { shown = Details() != nullptr && Details()->IsShown(); });
        EXPECT_TRUE(shown) << key;
    }
    // Outside the pages Escape is Cancel.
    RunOnGui([] { Control<wxWindow>(Details(), kRefresh)->SetFocus(); });
    ASSERT_TRUE(RunOnGui([&] { keys.Char(WXK_ESCAPE); }));
    ASSERT_TRUE(Eventually([this] { return result.load() != 0; }, kWait));
    // The dialog ended by the key, so TearDown has nothing left to close.
    running = false;
    EXPECT_EQ(result.load(), wxID_CANCEL);
}

} // namespace
