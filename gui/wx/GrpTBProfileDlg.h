// "Group Restriction": the groups a profile's subscribers may use, each with
// its PTT and SDS permission, and the scope the restriction applies to, on
// the caller's copy of the profile. The permission boxes reach the copy only
// at OK; the caller keeps the copy only when the dialog ends with OK.
#pragma once

#include <wx/dialog.h>

#include "gui/logic/GroupListModels.h"

class wxChoice;
class wxTextCtrl;
class CGridCtrlNusk;

class CGrpTBProfileDlg : public wxDialog {
public:
    CGrpTBProfileDlg(wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records = nullptr);

    const CGroupRestrictionModel& Model() const { return m_model; }

private:
    void OnGridSelChanged(int windowRow);
    void OnCheckClick(int windowRow, int column, bool checked);
    void OnBnClickedAdd();
    void OnBnClickedDel();
    void OnCbnSelChangeScope();
    void OnOK();
    void FillScopeCombo();
    void UpdateColors();
    void FillRow(int windowRow);

    CGroupRestrictionModel m_model;
    CGridCtrlNusk* m_grid = nullptr;
    wxTextCtrl* m_userNumber = nullptr;
    wxChoice* m_scope = nullptr;
    wxTextCtrl* m_scopeText = nullptr;
};
