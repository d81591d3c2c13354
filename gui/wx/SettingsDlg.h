// The configuration window: how the own identity is obtained, the PIN, the
// terminal's port and the ten gateways. It reloads the stored configuration
// each time it is shown; OK saves and hides, Apply saves and reloads, Cancel
// and the close box hide without saving. What it shows and checks is the
// configuration window model's; the window forwards every click and edit
// there and then shows the model's state.
#pragma once

#include <array>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/ConfigWindowModel.h"
#include "gui/wx/GuiDlgBase.h"
#include "gui/wx/HostLocalConfiguration.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class CColorEdit;
class CIpAddressCtrl;

// The window's control ids.
namespace settings_ids {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHeader = 1006;
inline constexpr int kSsi = 1008;
inline constexpr int kMnc = 1010;
inline constexpr int kMcc = 1012;
inline constexpr int kOmPortLabel = 1013;
inline constexpr int kOmPort = 1014;
inline constexpr int kPin = 1060;
inline constexpr int kMessage = 1061;
inline constexpr int kUserNumber = 1062;
inline constexpr int kPinPrompt = 1077;    // 1077 to 1079: PIN modes 0 to 2
inline constexpr int kUserPrompted = 1080; // 1080 to 1082: identity modes 0 to 2
inline constexpr int kSeparator1 = 1085;
inline constexpr int kSeparator2 = 1086;
inline constexpr int kIdentityLabel = 1087;
inline constexpr int kApply = 1112;

struct GatewayRowIds {
    int check;
    int label;
    int address;
    int addressText;
    int description;
};
inline constexpr std::array<GatewayRowIds, kLocalGatewayCount> kGatewayRows { {
    { 1001, 1015, 1017, 1050, 1016 },
    { 1002, 1018, 1020, 1051, 1019 },
    { 1003, 1021, 1023, 1052, 1022 },
    { 1004, 1024, 1026, 1053, 1025 },
    { 1005, 1027, 1029, 1054, 1028 },
    { 1033, 1030, 1032, 1055, 1031 },
    { 1037, 1034, 1036, 1056, 1035 },
    { 1041, 1038, 1040, 1057, 1039 },
    { 1045, 1042, 1044, 1058, 1043 },
    { 1049, 1046, 1048, 1059, 1047 },
} };
} // namespace settings_ids

class CSettingsDlg : public CGuiDlgBase {
public:
    // Reads the GUI access level and the configuration through the host.
    explicit CSettingsDlg(const GuiHostApi& host);

    bool Show(bool show = true) override;

    void ReloadConfiguration();
    void UpdateTitle();

protected:
    void OnConnectionState(ConnectionState state) override;

private:
    void CreateControls();
    // Shows every control as the model says.
    void ShowModel();

    void OnEnChangeField(ConfigField field);
    void OnBnClickedGateway(std::size_t n);
    void OnBnClickedPinMode();
    void OnBnClickedIdMode();
    void OnBnClickedOk();
    void OnBnClickedApply();

    const GuiHostApi& m_host;
    CHostLocalConfiguration m_store;
    CConfigWindowModel m_model;

    wxStaticText* m_header = nullptr;
    std::array<wxRadioButton*, 3> m_identityRadios {};
    std::array<wxRadioButton*, 3> m_pinRadios {};
    std::array<CColorEdit*, kConfigFieldCount> m_edits {};
    wxStaticText* m_identityLabel = nullptr;
    std::array<wxStaticText*, 2> m_separators {};
    struct GatewayRow {
        wxCheckBox* check = nullptr;
        CIpAddressCtrl* address = nullptr;
        CColorEdit* addressText = nullptr;
        CColorEdit* description = nullptr;
    };
    std::array<GatewayRow, kLocalGatewayCount> m_gateways {};
    wxTextCtrl* m_message = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_apply = nullptr;
    // Shown by the last Show call, whatever the toolkit says.
    bool m_visible = false;
};
