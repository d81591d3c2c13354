// "Associated Organizations": up to sixteen organizations a profile serves
// besides its home organization, and whether the list is active, on the
// caller's copy of the profile (kept by the caller only on OK).
#pragma once

#include <wx/dialog.h>

#include "gui/logic/ProfileSetupModels.h"

class wxCheckBox;
class wxTextCtrl;
class CGridCtrlNusk;

namespace associated_org_ids {
inline constexpr int kOrganization = 1102;
inline constexpr int kOrganizationLabel = 1113;
inline constexpr int kAdd = 1333;
inline constexpr int kDel = 1334;
inline constexpr int kActive = 1325;
} // namespace associated_org_ids

class CProfileAssOrgsDlg : public wxDialog {
public:
    CProfileAssOrgsDlg(
        wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records = nullptr);

    const CAssociatedOrgsModel& Model() const { return m_model; }

private:
    void FillGrid();
    void FillRow(int windowRow);
    void OnGridSelChanged(int windowRow);
    void OnBnClickedAdd();
    void OnBnClickedDel();

    CAssociatedOrgsModel m_model;
    CGridCtrlNusk* m_grid = nullptr;
    wxTextCtrl* m_edit = nullptr;
    wxCheckBox* m_active = nullptr;
};
