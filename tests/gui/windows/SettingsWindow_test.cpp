// The configuration window on an X server of the test's own, the window
// plugin linked in beside the static core: what it shows in each mode, how
// it checks its fields, and what OK, Apply and Cancel leave in the
// configuration, in Config.txt and at the gateway.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/IpAddressCtrl.h"
#include "gui/wx/SettingsDlg.h"
#include "gui/wx/WindowLook.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenGrab.h"
#include "tests/gui/windows/ListGridSupport.h"
#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"
#include "tools/gwsim/GatewaySimulator.h"

extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;
using namespace settings_ids;

constexpr auto kWait = 10s;
constexpr std::uint16_t kRegistrationType = 1;

wxWindow* ConfigurationWindow()
{
    return wxWindow::FindWindowById(kConfigurationWindowId);
}

// Looks the control up among the window's descendants and casts it to T, so the result is null
// both when the id is missing and when the control is of another class; callers that dereference
// it rely on the id and class being right.
template <typename T = wxWindow> T* Control(wxWindow* window, int id)
{
    return dynamic_cast<T*>(window->FindWindow(id));
}

std::string Utf8(const wxString& text)
{
    // Converts through UTF-8 so labels and values compare as std::string against the narrow
    // literals in the cases.
    return std::string(text.utf8_str());
}

// A user's click or edit, as the control reports it.
void Click(wxWindow* window, int id)
{
    // Each branch sets the control's state first and then sends the event synchronously through
    // the control's own handler, so the dialog's handlers see the new value exactly as after a
    // real click. A check box is toggled rather than set, so clicking a checked box unchecks it.
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(event);
    } else if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->GetEventHandler()->ProcessEvent(event);
    } else {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
}

void Type(wxWindow* window, int id, const std::string& text)
{
    // SetValue, unlike ChangeValue, raises the text-changed event, which is what makes the dialog
    // re-check its fields after each typed value.
    auto* edit = Control<wxTextCtrl>(window, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
}

// How many characters the edit takes when typed at.
std::size_t Limit(wxTextCtrl* edit)
{
    // Clears without an event, then writes 40 characters through WriteText, which stops at the
    // edit's maximum length; for the MCC edit that takes 4, 40 sevens leave "7777" and 4 is
    // returned. The old text is put back with SetValue, so the dialog validates it again.
    const wxString before = edit->GetValue();
    edit->ChangeValue(wxString());
    edit->WriteText(wxString('7', 40));
    const std::size_t taken = edit->GetValue().length();
    edit->SetValue(before);
    return taken;
}

std::string ReadFile(const std::string& name)
{
    // Reads the whole file as bytes; a missing file gives an empty string, so searches in it
    // simply fail and Eventually keeps polling.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ConfigGatewayParameters Gateway(std::uint32_t ipv4, std::uint16_t port, const char* description)
{
    // Starts zeroed so unset fields are 0; the description capacity is fixed at 24, the same count
    // the description edits take, and the length is the byte count without the terminator.
    ConfigGatewayParameters gateway {};
    gateway.ipv4 = ipv4;
    gateway.port = port;
    gateway.description.capacity = 24;
    gateway.description.length = static_cast<std::uint8_t>(std::strlen(description));
    std::memcpy(gateway.description.text, description, gateway.description.length);
    return gateway;
}

// Whether the link registered with this SSI (a TSI registration).
bool RegisteredWithSsi(const gwsim::CGatewaySimulator& sim, std::uint32_t ssi)
{
    // The SSI is read as a little-endian 32-bit value from payload bytes 32 to 35, and shorter
    // payloads are skipped rather than read past their end.
    for (const gwsim::Frame& frame : sim.ReceivedOfType(kRegistrationType)) {
        const std::vector<std::uint8_t>& p = frame.payload;
        if (p.size() >= 36 && (p[32] | p[33] << 8 | p[34] << 16 | static_cast<std::uint32_t>(p[35]) << 24) == ssi)
            return true;
    }
    return false;
}

// Shown as the server shows it: the toolkit's own flag may say shown when
// the server's notice of an earlier showing arrived after a hide.
bool Visible()
{
    return ServerShowsWindow("Configuration");
}

class SettingsWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The plugin entries must be set before KorvaldenApiStartup, and DISPLAY must name the
        // test's X server before the toolkit opens its connection during startup.
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        // Entering the working folder before startup means Config.txt is read and written there,
        // which the Apply test then reads back.
        ASSERT_TRUE(folder.Enter("korvalden-settings"));
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        // The configuration window is created at startup, so every test can find it by id; it only
        // becomes visible through Open.
        ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    }
    void TearDown() override
    {
        // Shutdown comes before leaving the folder so nothing is still writing into it when it is
        // left.
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // A TSI identity without PIN and gateway 0, through the exports.
    void Configure(std::uint16_t port = 42380) { ConfigureLoopbackGateway(port, 3003, 7, 262, 0xFFFFFFFF); }

    static void Hide()
    {
        // The window is hidden on the GUI thread, and the wait is on the server's view so the next
        // Open starts from a really hidden window.
        RunOnGui([] { ConfigurationWindow()->Hide(); });
        ASSERT_TRUE(Eventually([] { return !Visible(); }, kWait));
    }

    void Open()
    {
        // Opening reloads the fields from the configuration, which is what the PIN and reopening
        // tests depend on.
        ASSERT_EQ(ConfigOpenGuiWindow(), 0);
        ASSERT_TRUE(Eventually([] { return Visible(); }, kWait));
    }

    CWorkingFolder folder;
};

// The order of these values must match the names array in KindName, which is indexed by them.
enum class Kind { Static, Radio, Check, Edit, Address, Button, Message };

struct ControlCase {
    int id;
    Kind kind;
    const char* label;
    // Zero for every control that is not an edit; for edits it is compared with Limit only when
    // the edit can be typed at.
    std::size_t limit; // characters an edit takes
    // Whether the edit's validator filters to digits.
    bool digits;
    // Whether the edit masks its text.
    bool password;
};

const char* KindName(Kind kind)
{
    // Indexed directly by the enum's value, so a new Kind needs a name here in the same place.
    constexpr const char* names[] = { "static", "radio", "check box", "checked edit", "address", "button", "message" };
    return names[static_cast<int>(kind)];
}

bool IsKind(wxWindow* control, Kind kind)
{
    switch (kind) {
    case Kind::Static:
        return dynamic_cast<wxStaticText*>(control) != nullptr;
    case Kind::Radio:
        return dynamic_cast<wxRadioButton*>(control) != nullptr;
    case Kind::Check:
        return dynamic_cast<wxCheckBox*>(control) != nullptr;
    // A checked edit is the colour edit class; a plain text control is not enough.
    case Kind::Edit:
        return dynamic_cast<CColorEdit*>(control) != nullptr;
    case Kind::Address:
        return dynamic_cast<CIpAddressCtrl*>(control) != nullptr;
    case Kind::Button:
        return dynamic_cast<wxButton*>(control) != nullptr;
    case Kind::Message: {
        // The message line is a plain text control, so a colour edit is excluded even though it is
        // also a text control, and it must be read-only.
        auto* edit = dynamic_cast<wxTextCtrl*>(control);
        return edit != nullptr && dynamic_cast<CColorEdit*>(control) == nullptr && !edit->IsEditable();
    }
    }
    return false;
}

std::vector<ControlCase> ControlCases()
{
    std::vector<ControlCase> cases = {
        { kHeader, Kind::Static, "Local Configuration", 0, false, false },
        { kUserPrompted, Kind::Radio, "User prompted", 0, false, false },
        { kUserPrompted + 1, Kind::Radio, "User no.", 0, false, false },
        { kUserPrompted + 2, Kind::Radio, "Tetra Subscriber Identity", 0, false, false },
        { kPinPrompt, Kind::Radio, "Prompt user", 0, false, false },
        { kPinPrompt + 1, Kind::Radio, "No PIN used", 0, false, false },
        { kPinPrompt + 2, Kind::Radio, "", 0, false, false },
        { kPin, Kind::Edit, nullptr, 9, true, true },
        { kIdentityLabel, Kind::Static, "TSI:", 0, false, false },
        { kMcc, Kind::Edit, nullptr, 4, true, false },
        { kSeparator1, Kind::Static, ":", 0, false, false },
        { kMnc, Kind::Edit, nullptr, 5, true, false },
        { kSeparator2, Kind::Static, ":", 0, false, false },
        { kSsi, Kind::Edit, nullptr, 8, true, false },
        { kUserNumber, Kind::Edit, nullptr, 7, true, false },
        { kOmPortLabel, Kind::Static, "OM Port:", 0, false, false },
        { kOmPort, Kind::Edit, nullptr, 5, true, false },
        { kMessage, Kind::Message, nullptr, 0, false, false },
        { kOk, Kind::Button, "OK", 0, false, false },
        { kCancel, Kind::Button, "Cancel", 0, false, false },
        { kApply, Kind::Button, "Apply", 0, false, false },
    };
    // The cases keep raw pointers into these strings, so the strings live in a static; reserving
    // the full count first keeps push_back from moving them, which with short strings would also
    // move their characters and leave earlier pointers dangling. The next call clears them, so
    // each call's cases must be used before the next call.
    static std::vector<std::string> labels;
    labels.clear();
    labels.reserve(kLocalGatewayCount);
    for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
        const GatewayRowIds& row = kGatewayRows[n];
        labels.push_back("Gateway " + std::to_string(n) + ":");
        // The check box carries no label; its row's "Gateway n:" text is the separate static that
        // follows it.
        cases.push_back({ row.check, Kind::Check, "", 0, false, false });
        cases.push_back({ row.label, Kind::Static, labels.back().c_str(), 0, false, false });
        cases.push_back({ row.address, Kind::Address, nullptr, 0, false, false });
        cases.push_back({ row.addressText, Kind::Edit, nullptr, 15, false, false });
        cases.push_back({ row.description, Kind::Edit, nullptr, 24, false, false });
    }
    return cases;
}

TEST_F(SettingsWindow, EveryControlHasItsKindLabelLimitAndStyle)
{
    Configure();
    Open();
    RunOnGui([] {
        wxWindow* window = ConfigurationWindow();
        // Grabbed before the checks so the image shows the window as the test found it.
        GrabWindow(window, "configuration-window");
        for (const ControlCase& c : ControlCases()) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << " (" << KindName(c.kind) << ")");
            wxWindow* control = window->FindWindow(c.id);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(IsKind(control, c.kind));
            if (c.label != nullptr) {
                EXPECT_EQ(Utf8(control->GetLabel()), c.label);
            }
            if (auto* edit = dynamic_cast<CColorEdit*>(control)) {
                auto* validator = dynamic_cast<wxTextValidator*>(edit->GetValidator());
                EXPECT_EQ(validator != nullptr && (validator->GetStyle() & wxFILTER_DIGITS) != 0, c.digits);
                EXPECT_EQ(edit->HasFlag(wxTE_PASSWORD), c.password);
                // Only edits a user can type at are measured: in TSI mode the user number edit is
                // hidden and the PIN edit disabled, so their limits are not checked here.
                if (edit->IsShown() && edit->IsEditable() && edit->IsEnabled()) {
                    EXPECT_EQ(Limit(edit), c.limit);
                }
            }
        }
        auto* header = Control<wxStaticText>(window, kHeader);
        EXPECT_EQ(header->GetFont().GetPixelSize().y, 18);
        // 700 is the bold weight.
        EXPECT_EQ(header->GetFont().GetNumericWeight(), 700);
        EXPECT_EQ(window->GetLabel(), "Configuration") << "no user information before the gateway gives it";
        // At least two icons, so the window has both a small and a large icon.
        EXPECT_TRUE(static_cast<wxDialog*>(window)->GetIcons().GetIconCount() >= 2);
        EXPECT_FALSE(window->HasFlag(wxRESIZE_BORDER));
    });
}

// What each mode shows, enables and lets edit.
struct ModeCase {
    const char* name;
    // Zero leaves the mode the previous case left; the cases run in order on the same window, so
    // "user prompted" follows "user number" and "TSI again" restores TSI.
    int radio; // clicked; 0: the configuration's own mode
    std::uint32_t accessLevel;
    const char* identityLabel;
    bool tsiShown;
    bool identityEnabled; // the shown identity fields
    // For access level 0 these are read-only rather than disabled.
    bool editable;        // the checked edits and descriptions
    bool radiosEnabled;
    // Read-only rows show the address as text in place of the address control.
    bool addressShown; // address control, else the read-only address text
};

TEST_F(SettingsWindow, EachModeShowsAndEnablesItsFields)
{
    Configure();
    Open();
    // The last case cannot reuse the open window, which was built at level 1; the level only
    // matters while a dialog is built.
    const ModeCase cases[] = {
        { "TSI", 0, 1, "TSI:", true, true, true, true, true },
        { "user number", kUserPrompted + 1, 1, "User No.:", false, true, true, true, true },
        { "user prompted", kUserPrompted, 1, "TSI:", true, false, true, true, true },
        { "TSI again", kUserPrompted + 2, 1, "TSI:", true, true, true, true, true },
        { "access level 0", 0, 0, "TSI:", true, true, false, false, false },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            CSettingsDlg* level0 = nullptr;
            // The level is put back to 1 straight after construction so the shared window and
            // later cases keep running at level 1.
            if (c.accessLevel != 1) {
                SetGuiAccessLevel(c.accessLevel);
                level0 = new CSettingsDlg(g_library.guiAccess.Table());
                SetGuiAccessLevel(1);
                window = level0;
            }
            if (c.radio != 0)
                Click(window, c.radio);
            EXPECT_EQ(Utf8(Control(window, kIdentityLabel)->GetLabel()), c.identityLabel);
            for (int id : { kMcc, kMnc, kSsi, kSeparator1, kSeparator2 })
                EXPECT_EQ(Control(window, id)->IsShown(), c.tsiShown) << id;
            EXPECT_EQ(Control(window, kUserNumber)->IsShown(), !c.tsiShown);
            for (int id : { kMcc, kMnc, kSsi, kUserNumber }) {
                auto* edit = Control<CColorEdit>(window, id);
                // Only the identity fields shown in this mode are checked; hidden ones keep
                // whatever state they had.
                if (!edit->IsShown())
                    continue;
                EXPECT_EQ(edit->IsEnabled(), c.identityEnabled) << id;
                EXPECT_EQ(edit->IsEditable(), c.editable) << id;
            }
            EXPECT_EQ(Control<CColorEdit>(window, kOmPort)->IsEditable(), c.editable);
            // A read-only field refuses focus, so Tab skips it.
            EXPECT_EQ(Control<CColorEdit>(window, kOmPort)->AcceptsFocus(), c.editable) << "read-only takes no caret";
            for (int id = kUserPrompted; id <= kUserPrompted + 2; ++id)
                EXPECT_EQ(Control(window, id)->IsEnabled(), c.radiosEnabled) << id;
            for (int id = kPinPrompt; id <= kPinPrompt + 2; ++id)
                EXPECT_EQ(Control(window, id)->IsEnabled(), c.radiosEnabled) << id;
            // The configured PIN is 0xFFFFFFFF, which selects no PIN in every mode, so the PIN
            // edit stays disabled throughout.
            EXPECT_TRUE(Control<wxRadioButton>(window, kPinPrompt + 1)->GetValue()) << "no PIN";
            EXPECT_FALSE(Control(window, kPin)->IsEnabled());
            // Row 0 is the gateway Configure set up on the loopback address; row 1 was never
            // configured.
            const GatewayRowIds& used = kGatewayRows[0];
            EXPECT_TRUE(Control<wxCheckBox>(window, used.check)->GetValue());
            EXPECT_EQ(Control(window, used.check)->IsEnabled(), c.radiosEnabled);
            EXPECT_EQ(Control(window, used.address)->IsShown(), c.addressShown);
            EXPECT_EQ(Control(window, used.addressText)->IsShown(), !c.addressShown);
            EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, used.addressText)->GetValue()), "127.0.0.1");
            EXPECT_FALSE(Control<wxTextCtrl>(window, used.addressText)->IsEditable());
            EXPECT_EQ(Control<wxTextCtrl>(window, used.description)->IsEditable(), c.editable);
            const GatewayRowIds& unused = kGatewayRows[1];
            EXPECT_FALSE(Control<wxCheckBox>(window, unused.check)->GetValue());
            EXPECT_FALSE(Control(window, unused.address)->IsEnabled());
            EXPECT_FALSE(Control(window, unused.description)->IsEnabled());
            // Destroyed on the GUI thread inside the same call, so the dialog never outlives its
            // case.
            if (level0 != nullptr)
                level0->Destroy();
        });
    }
}

TEST_F(SettingsWindow, PinModesShowTheConfiguredPin)
{
    Configure();
    struct Case {
        std::uint32_t pin;
        int radio;
        const char* shown;
    };
    // A PIN of 0 selects prompting and 0xFFFFFFFF no PIN, both with an empty PIN edit; any other
    // value selects the fixed-PIN radio and shows its digits, up to the nine-digit 999999999.
    const Case cases[] = {
        { 0, kPinPrompt, "" },
        { 0xFFFFFFFF, kPinPrompt + 1, "" },
        { 815, kPinPrompt + 2, "815" },
        { 999999999, kPinPrompt + 2, "999999999" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        // Read, change one field and write back, so the identity and the rest stay as Configure
        // left them.
        ConfigUserParameters user {};
        ASSERT_EQ(ConfigGetUserParameters(&user), 0);
        user.pin = c.pin;
        ASSERT_EQ(ConfigSetUserParameters(user), 0);
        Open();
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            EXPECT_TRUE(Control<wxRadioButton>(window, c.radio)->GetValue());
            auto* pin = Control<wxTextCtrl>(window, kPin);
            EXPECT_EQ(Utf8(pin->GetValue()), c.shown);
            EXPECT_EQ(pin->IsEnabled(), c.radio == kPinPrompt + 2);
            // The PIN's digits must not appear in the title.
            EXPECT_EQ(Utf8(window->GetLabel()).find(std::to_string(c.pin)), std::string::npos);
            EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, kMessage)->GetValue()), "");
        });
        // Hidden after each case so the next Open reloads the window from the changed PIN.
        Hide();
    }
}

// The pixel a user sees in the field, beside its text.
wxColour FieldPixel(wxWindow* field)
{
    // The sampled point is 8 pixels in from the right edge at half height.
    const wxRect rect = field->GetScreenRect();
    const wxImage image = GrabScreen(wxRect(rect.GetRight() - 8, rect.y + rect.height / 2, 1, 1));
    if (!image.IsOk())
        return wxColour();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

TEST_F(SettingsWindow, InvalidFieldsAreYellowKeepOkAndApplyOffAndShowTheFirstMessage)
{
    Configure();
    Open();
    // The yellow that marks an invalid field.
    const wxColour yellow(254, 254, 2);
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> typed;
        const char* message;
        std::vector<int> invalid;
    };
    // Typed values carry over between cases: "port 65535" repairs the port, "empty SSI" repairs
    // MCC and MNC, and "all valid" repairs the SSI. With both MCC and MNC at 0 only the MCC
    // message is shown, the first one.
    const std::vector<Case> cases = {
        { "port below 1024", { { kOmPort, "1023" } }, "OM Port must be between 1024 and 65535", { kOmPort } },
        { "port 65535", { { kOmPort, "65535" } }, "", {} },
        { "MCC and MNC 0", { { kMcc, "0" }, { kMnc, "0" } }, "MCC must be between 1 and 1023", { kMcc, kMnc } },
        { "empty SSI", { { kMcc, "262" }, { kMnc, "7" }, { kSsi, "" } }, "SSI must be between 1 and 16777215",
            { kSsi } },
        { "all valid", { { kSsi, "3003" } }, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            for (const auto& [id, text] : c.typed)
                Type(window, id, text);
            // Forces the repaint now, so the grabs below see the new colours.
            window->Update();
        });
        // The server shows what the window painted once its events are handled.
        for (int id : { kOmPort, kMcc, kMnc, kSsi }) {
            const bool invalid = std::find(c.invalid.begin(), c.invalid.end(), id) != c.invalid.end();
            wxColour expected;
            RunOnGui([&] {
                // Every field outside this case's invalid list must have the normal window
                // background again.
                expected = invalid ? yellow : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
                EXPECT_EQ(Control<CColorEdit>(ConfigurationWindow(), id)->BackgroundColour(), expected) << id;
            });
            wxColour seen;
            // The colour is polled on screen for up to 2 seconds, since the server may show the
            // repaint later than the control reports its colour.
            EXPECT_TRUE(Eventually(
                [&] {
                    RunOnGui([&] { seen = FieldPixel(Control(ConfigurationWindow(), id)); });
                    return seen == expected;
                },
                2s))
                << id << " shows " << Utf8(seen.GetAsString(wxC2S_CSS_SYNTAX));
        }
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            if (std::string(c.name) == "port below 1024")
                GrabWindow(window, "configuration-invalid-port");
            EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, kMessage)->GetValue()), c.message);
            // OK and Apply are enabled exactly when the message line is empty.
            const bool valid = std::string(c.message).empty();
            EXPECT_EQ(Control(window, kOk)->IsEnabled(), valid);
            EXPECT_EQ(Control(window, kApply)->IsEnabled(), valid);
        });
    }
}

// The fields show the widest values they take and the message line every
// message whole, in this system's font (which is wider than the one the
// sizes were made for).
TEST_F(SettingsWindow, FieldsAndTheMessageLineShowTheirWidestTextsWhole)
{
    Configure();
    Open();
    struct Case {
        const char* name;
        int mode; // the identity radio clicked first
        std::vector<std::pair<int, const char*>> typed;
        const char* message;
    };
    // Each case repairs the field the previous one left invalid with the widest value it allows,
    // so by the end MCC is 1023, MNC 16383, SSI 16777215 and the port 65535, each also checked for
    // being shown whole.
    const std::vector<Case> cases = {
        { "user number", kUserPrompted + 1, { { kUserNumber, "0" } }, "User no. must be between 1 and 9999999" },
        { "widest user number", kUserPrompted + 1, { { kUserNumber, "9999999" }, { kOmPort, "1023" } },
            "OM Port must be between 1024 and 65535" },
        { "MCC", kUserPrompted + 2, { { kMcc, "0" } }, "MCC must be between 1 and 1023" },
        { "MNC", kUserPrompted + 2, { { kMcc, "1023" }, { kMnc, "0" } }, "MNC must be between 1 and 16383" },
        { "SSI", kUserPrompted + 2, { { kMnc, "16383" }, { kSsi, "0" } }, "SSI must be between 1 and 16777215" },
        { "PIN", kUserPrompted + 2, { { kSsi, "16777215" }, { kOmPort, "65535" }, { kPin, "0" } },
            "PIN code must be between 1 and 999999999" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            // Clicking the mode radio first makes the identity fields for that mode shown before
            // anything is typed into them.
            Click(window, c.mode);
            if (std::string(c.name) == "PIN")
                Click(window, kPinPrompt + 2);
            for (const auto& [id, text] : c.typed)
                Type(window, id, text);
            // The layout is redone before measuring, so the checks use the sizes the new texts
            // produce.
            window->Layout();
            auto* message = Control<wxTextCtrl>(window, kMessage);
            ASSERT_EQ(Utf8(message->GetValue()), c.message);
            guitest::ExpectFieldShowsText(message, message->GetValue());
            for (const auto& [id, text] : c.typed)
                guitest::ExpectFieldShowsText(Control<wxTextCtrl>(window, id), text);
        });
    }
    RunOnGui([] {
        wxWindow* window = ConfigurationWindow();
        for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
            SCOPED_TRACE(n);
            auto* address = Control<CIpAddressCtrl>(window, kGatewayRows[n].address);
            // Toggles the row's check box, which for the unused rows enables the address so each
            // field can take "255".
            Click(window, kGatewayRows[n].check);
            for (std::size_t i = 0; i < CIpAddressCtrl::kFieldCount; ++i) {
                address->Field(i)->SetValue("255");
                guitest::ExpectFieldShowsText(address->Field(i), "255");
            }
        }
        GrabWindow(window, "configuration-widest-values");
        // Read-only, the address texts stand in the addresses' places.
        SetGuiAccessLevel(0);
        // A level-0 dialog is built because only read-only rows show the address texts; the level
        // is set back to 1 at once.
        auto* level0 = new CSettingsDlg(g_library.guiAccess.Table());
        SetGuiAccessLevel(1);
        level0->Show();
        level0->Layout();
        for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
            SCOPED_TRACE(n);
            auto* text = Control<wxTextCtrl>(level0, kGatewayRows[n].addressText);
            ASSERT_TRUE(text->IsShown());
            guitest::ExpectFieldShowsText(text, "255.255.255.255");
        }
        level0->Destroy();
    });
}

TEST_F(SettingsWindow, ApplySavesRewritesConfigTxtAndReconnectsWithTheNewIdentity)
{
    gwsim::CSimulatorThread sim;
    ASSERT_EQ(sim.Start(), 0);
    // The link is pointed at the simulator's port rather than the default one.
    const std::uint16_t port = sim.With([](gwsim::CGatewaySimulator& s) { return s.Port(); });
    Configure(port);
    // Counted by identity, not in total: setting the gateway and then the
    // identity may already make the link register twice.
    ASSERT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return RegisteredWithSsi(s, 3003); }, 20000));
    Open();
    RunOnGui([] {
        wxWindow* window = ConfigurationWindow();
        Type(window, kSsi, "4004");
        const GatewayRowIds& row = kGatewayRows[1];
        Click(window, row.check);
        auto* address = Control<CIpAddressCtrl>(window, row.address);
        const char* octets[] = { "10", "1", "2", "3" };
        for (std::size_t i = 0; i < CIpAddressCtrl::kFieldCount; ++i)
            address->Field(i)->SetValue(octets[i]);
        Type(window, row.description, "Harbour gateway of the north pier");
        // "Harbour gateway of the north pier" stops after 24 characters: "Harbour " is 8, "gateway
        // " 16, "of " 19, "the " 23, and "n" makes 24.
        EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, row.description)->GetValue()), "Harbour gateway of the n")
            << "the edit takes 24 characters";
        // A checked gateway whose address stays blank is not used.
        Click(window, kGatewayRows[2].check);
        Click(window, kApply);
        // Apply saves without closing the window.
        EXPECT_TRUE(window->IsShown()) << "Apply stays open";
    });

    ConfigUserParameters user {};
    ASSERT_EQ(ConfigGetUserParameters(&user), 0);
    EXPECT_EQ(user.identity.kind, TETRA_ADDRESS_TSI);
    EXPECT_EQ(user.identity.u.tsi.ssi, 4004u);
    EXPECT_EQ(user.identity.u.tsi.mnc, 7u);
    EXPECT_EQ(user.identity.u.tsi.mcc, 262u);
    // The PIN stays the configured no-PIN value, since no PIN radio was clicked.
    EXPECT_EQ(user.pin, 0xFFFFFFFFu);
    ConfigGatewayParameters gateway {};
    ASSERT_EQ(ConfigGetGatewayParameters(1, &gateway), 0);
    EXPECT_EQ(gateway.ipv4, 0x0A010203u);
    EXPECT_EQ(std::string(gateway.description.text, gateway.description.length), "Harbour gateway of the n");
    ASSERT_EQ(ConfigGetGatewayParameters(2, &gateway), 0);
    // Row 2 was checked but its address left blank, so it is stored with address 0.
    EXPECT_EQ(gateway.ipv4, 0u);
    ASSERT_EQ(ConfigGetGatewayParameters(0, &gateway), 0);
    EXPECT_EQ(gateway.port, port) << "the window does not set the port";

    // Config.txt is written after Apply returns, so it is polled rather than read once.
    EXPECT_TRUE(
        Eventually([] { return ReadFile("Config.txt").find("Harbour gateway of the n") != std::string::npos; }, kWait))
        << ReadFile("Config.txt");
    EXPECT_NE(ReadFile("Config.txt").find("4004"), std::string::npos);
    // A registration carrying SSI 4004 shows the link reconnected with the applied identity.
    EXPECT_TRUE(sim.WaitFor([](gwsim::CGatewaySimulator& s) { return RegisteredWithSsi(s, 4004); }, 20000))
        << "the link registers again with the new identity";
    EXPECT_TRUE(sim.With([](gwsim::CGatewaySimulator& s) { return s.Violations().empty(); }));

    // Reloaded after Apply: the row shows what was stored.
    RunOnGui([] {
        wxWindow* window = ConfigurationWindow();
        // Apply reloads the window, so row 1 shows the stored address and row 2, stored with
        // address 0, comes back unchecked.
        EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, kGatewayRows[1].addressText)->GetValue()), "10.1.2.3");
        EXPECT_FALSE(Control<wxCheckBox>(window, kGatewayRows[2].check)->GetValue());
    });
    // The link is stopped before the simulator, so it is not left talking to a simulator that has
    // gone.
    KorvaldenApiShutdown();
    sim.Stop();
}

TEST_F(SettingsWindow, OkSavesAndHidesCancelAndCloseSaveNothing)
{
    Configure();
    struct Case {
        const char* name;
        bool ok; // else closed
        bool closeBox;
    };
    // OK comes last, so the configuration the Cancel and close cases check is still the one
    // Configure wrote.
    const Case cases[] = {
        { "Cancel", false, false },
        { "close box", false, true },
        { "OK", true, false },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Each round types a different description, so a change saved by an earlier round could
        // not pass for this one.
        const std::string description = "Change " + std::to_string(++round);
        RunOnGui([&] {
            wxWindow* window = ConfigurationWindow();
            Type(window, kGatewayRows[0].description, description);
            Click(window, kUserPrompted + 1);
            Type(window, kUserNumber, "5550123");
            // OK closes and saves, Cancel discards, and the close box goes through Close, which
            // must discard the same way.
            if (c.ok)
                Click(window, kOk);
            else if (c.closeBox)
                window->Close();
            else
                Click(window, kCancel);
        });
        EXPECT_TRUE(Eventually([] { return !Visible(); }, kWait));
        ConfigGatewayParameters gateway {};
        ASSERT_EQ(ConfigGetGatewayParameters(0, &gateway), 0);
        ConfigUserParameters user {};
        ASSERT_EQ(ConfigGetUserParameters(&user), 0);
        if (c.ok) {
            EXPECT_EQ(std::string(gateway.description.text, gateway.description.length), description);
            // The user number mode is stored as a dialled identity.
            EXPECT_EQ(user.identity.kind, TETRA_ADDRESS_DIALLED);
        } else {
            // Configure leaves gateway 0 with an empty description, and discarding keeps it empty.
            EXPECT_EQ(gateway.description.length, 0);
            EXPECT_EQ(user.identity.kind, TETRA_ADDRESS_TSI);
        }
    }
}

TEST_F(SettingsWindow, ReopeningShowsWhatChangedMeanwhile)
{
    Configure();
    Open();
    RunOnGui([] {
        // Left unsaved.
        Type(ConfigurationWindow(), kOmPort, "5000");
    });
    Hide();
    ASSERT_EQ(ConfigSetGatewayParameters(3, Gateway(0xC0A80A01, 42390, "Depot")), 0);
    // Address 0 makes row 0 unused, so on reopening it shows unchecked with a blank address.
    ASSERT_EQ(ConfigSetGatewayParameters(0, Gateway(0, 0, "")), 0);
    Open();
    RunOnGui([] {
        wxWindow* window = ConfigurationWindow();
        const GatewayRowIds& row = kGatewayRows[3];
        EXPECT_TRUE(Control<wxCheckBox>(window, row.check)->GetValue());
        EXPECT_EQ(Control<CIpAddressCtrl>(window, row.address)->GetAddress(), 0xC0A80A01u);
        EXPECT_TRUE(Control(window, row.address)->IsEnabled());
        EXPECT_EQ(Utf8(Control<wxTextCtrl>(window, row.description)->GetValue()), "Depot");
        EXPECT_FALSE(Control<wxCheckBox>(window, kGatewayRows[0].check)->GetValue());
        EXPECT_TRUE(Control<CIpAddressCtrl>(window, kGatewayRows[0].address)->IsBlank());
        // The unsaved 5000 is gone because opening reloads the fields from the configuration.
        EXPECT_NE(Utf8(Control<wxTextCtrl>(window, kOmPort)->GetValue()), "5000");
    });
}

TEST(IpAddressCtrl, FieldsReadAsAnAddressAndReportEachChange)
{
    // Repeats the fixture's startup without the fixture, so RunOnGui and the window plugin are
    // available.
    ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
    g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-address"));
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    RunOnGui([] {
        auto* frame = new wxDialog(nullptr, wxID_ANY, "Address");
        auto* address = new CIpAddressCtrl(frame, 77);
        int changes = 0;
        // The handler counts every field change the control reports, always with the control's own
        // id.
        address->Bind(wxEVT_IPADDRESS_FIELDCHANGED, [&](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), 77);
            ++changes;
        });
        EXPECT_TRUE(address->IsBlank());
        EXPECT_EQ(address->GetAddress(), std::nullopt);
        struct Case {
            std::vector<const char*> fields;
            std::optional<std::uint32_t> address;
        };
        // The cases run on the same control in order; "300" is clamped to 255.
        const Case cases[] = {
            { { "192", "168", "10", "1" }, 0xC0A80A01u },
            { { "10", "", "", "" }, 0x0A000000u }, // empty fields count 0
            { { "", "", "", "7" }, 7u },
            { { "300", "1", "2", "3" }, 0xFF010203u }, // more than 255 is 255
            { { "", "", "", "" }, std::nullopt },
        };
        for (const Case& c : cases) {
            for (std::size_t i = 0; i < CIpAddressCtrl::kFieldCount; ++i)
                address->Field(i)->SetValue(c.fields[i]);
            // A partly blank address still reads as a value with blanks as 0; only four blank
            // fields give no address.
            EXPECT_EQ(address->GetAddress(), c.address) << c.fields[0] << "." << c.fields[1];
        }
        // The last case leaves every field blank.
        EXPECT_EQ(Utf8(address->Field(0)->GetValue()), "");
        // The count only has a lower bound.
        EXPECT_GE(changes, 12) << "each field's change is reported";
        address->SetAddress(0x7F000001);
        EXPECT_EQ(Utf8(address->Field(0)->GetValue()), "127");
        EXPECT_EQ(Utf8(address->Field(3)->GetValue()), "1");
        address->ClearAddress();
        EXPECT_TRUE(address->IsBlank());
        frame->Destroy();
    });
    KorvaldenApiShutdown();
    EXPECT_TRUE(folder.Leave());
}

TEST(ColorEdit, ShowsItsStateByItsBackground)
{
    ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
    g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-coloredit"));
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    RunOnGui([] {
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        const wxColour yellow(254, 254, 2);
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "Edit");
        // The control's yellow comes from the failed range check, not from its background being
        // set.
        auto* edit = new CColorEdit(dialog, wxID_ANY, 5, true);
        EXPECT_EQ(edit->BackgroundColour(), window);
        edit->ChangeValue("1023");
        // 1023 lies below 1024, so the check fails and marks the edit invalid.
        EXPECT_FALSE(edit->CheckRange(1024, 65535));
        EXPECT_EQ(edit->BackgroundColour(), yellow);
        edit->SetReadOnly(true);
        edit->SetValid(false);
        // Invalid is kept across the read-only round trip, so making the edit editable again
        // brings back yellow.
        edit->SetEditable(true);
        EXPECT_EQ(edit->BackgroundColour(), yellow) << "editable again keeps yellow";
        EXPECT_TRUE(edit->IsEditable());
        edit->Enable(false);
        // A disabled edit shows the button-face colour even while invalid.
        EXPECT_EQ(edit->BackgroundColour(), face) << "disabled is button face even when yellow";
        edit->Enable(true);
        EXPECT_EQ(edit->BackgroundColour(), window);
        // Read-only also shows the button-face colour and refuses focus, enabled or not.
        edit->SetReadOnly(true);
        edit->Enable(true);
        EXPECT_EQ(edit->BackgroundColour(), face) << "enabled and read-only keeps button face";
        EXPECT_FALSE(edit->AcceptsFocus());
        edit->SetTextColor(*wxRED);
        EXPECT_EQ(edit->TextColour(), *wxRED);
        EXPECT_EQ(edit->GetForegroundColour(), *wxRED);
        // Setting the background directly is checked against the toolkit's own background colour,
        // not the state colour BackgroundColour reports.
        edit->SetBkColor(*wxBLUE);
        EXPECT_EQ(edit->GetBackgroundColour(), *wxBLUE);
        dialog->Destroy();
    });
    // Shut down before leaving the folder, as the fixture's teardown does.
    KorvaldenApiShutdown();
    EXPECT_TRUE(folder.Leave());
}

} // namespace
