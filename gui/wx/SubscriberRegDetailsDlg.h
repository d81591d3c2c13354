// The registration details dialog: read-only, the registration of one SSI as
// the register holds it, with the groups the radio reported. The SSI page
// keeps one, opens it for the selected SSI and hands it every registration
// update, so an open dialog follows the register. What it shows is the
// registration details model's.
//
//   CSubscriberRegDetailsDlg dialog(page);
//   dialog.RunModal(1234);
//   dialog.OnRegistrationChanged(1234);  // each registration update
#pragma once

#include <wx/dialog.h>

#include <array>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/RegDetailsModel.h"
#include "gui/wx/ParentModal.h"

class CGridCtrlNusk;
class CColorEdit;

namespace reg_details_ids {
inline constexpr int kClose = 1;
inline constexpr int kSsi = 1081;
// 1083 to 1092: user number, description, status, node, time, group
// scanning, encryption, MS class, SCCH information, energy economy group.
inline constexpr int kUserNumber = 1083;
inline constexpr int kGroups = 1093;
} // namespace reg_details_ids

class CSubscriberRegDetailsDlg : public TParentModal<wxDialog> {
public:
    explicit CSubscriberRegDetailsDlg(wxWindow* parent);
    CSubscriberRegDetailsDlg(wxWindow* parent, const GuiHostApi& host);

    int RunModal(std::uint32_t ssi);
    void OnRegistrationChanged(std::uint32_t ssi);

    const CRegDetailsModel& Model() const { return m_model; }
    // The window's width, fixed, and its least height.
    wxSize FixedSize() const { return m_fixedSize; }

private:
    void CreateControls();
    void ShowModel();
    void FillGroups();

    CRegDetailsModel m_model;
    std::array<CColorEdit*, kRegFieldCount> m_fields {};
    CGridCtrlNusk* m_grid = nullptr;
    wxColour m_cellColour;
    wxSize m_fixedSize { -1, -1 };
    std::uint32_t m_groupsShown = 0;
};
