// The organization dialog: one organization of the register, shown in
// details, change or add/copy mode. What it shows and checks is the
// organization dialog model's; the dialog forwards every edit, box and
// address there and then shows the model's state. OK and Apply keep the
// controls in the model's working record only: the register is never
// changed from here.
//
//   CChangeOrganizationDlg dialog(page);       // lives as long as the page
//   if (dialog.DoModalFor(12, 0) == wxID_OK) ...
//   dialog.OnRecordChanged(12);                // each organization update
#pragma once

#include <wx/dialog.h>

#include <array>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/OrganizationDlgModel.h"
#include "gui/wx/ParentModal.h"

class wxButton;
class wxCheckBox;
class CColorEdit;
class CIpAddressCtrl;

namespace organization_ids {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kMessage = 1061;
inline constexpr int kNumber = 1102; // 1102 to 1109: the eight edits in their order
inline constexpr int kIpLowText = 1110;
inline constexpr int kIpHighText = 1111;
inline constexpr int kApply = 1112;
inline constexpr int kIpLow = 1119;
inline constexpr int kIpHigh = 1120;
inline constexpr int kBarredProfile = 1121; // 1121 to 1124: profile, SSI, user number, IP
inline constexpr int kPublished = 1126;
} // namespace organization_ids

class CChangeOrganizationDlg : public TParentModal<wxDialog> {
public:
    // On the host table of the running GUI and its access level.
    explicit CChangeOrganizationDlg(wxWindow* parent);
    CChangeOrganizationDlg(wxWindow* parent, const GuiHostApi& host, std::uint32_t accessLevel);

    // Mode 0 details, 1 change, 2 add/copy; wxID_OK or wxID_CANCEL.
    int DoModalFor(std::uint32_t number, std::uint32_t mode);
    void OnRecordChanged(std::uint32_t number);

    const COrganizationDlgModel& Model() const { return m_model; }

private:
    void CreateControls();
    // Every control from the model; texts only where they differ, so that
    // typing keeps its caret.
    void ShowModel();
    void OnOk();
    void OnApply();

    COrganizationDlgModel m_model;
    std::array<CColorEdit*, kOrgEditCount> m_edits {};
    std::array<CIpAddressCtrl*, 2> m_addresses {};
    std::array<CColorEdit*, 2> m_addressTexts {};
    std::array<wxCheckBox*, kOrgRangeCount> m_barred {};
    wxCheckBox* m_published = nullptr;
    CColorEdit* m_message = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_apply = nullptr;
    bool m_showing = false;
};
