// "Group Restriction": the groups a profile's subscribers may use, each with
// its PTT and SDS permission, and the scope the restriction applies to, on
// the caller's copy of the profile. The permission boxes reach the copy only
// at OK; the caller keeps the copy only when the dialog ends with OK.
#pragma once

#include "gui/wx/GroupListDlg.h"

class wxChoice;

class CGrpTBProfileDlg : public TGroupListDlg<CGroupRestrictionModel> {
public:
    CGrpTBProfileDlg(wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records = nullptr);

private:
    void FillRow(int windowRow) override;
    void OnCheckClick(int windowRow, int column, bool checked);
    void FillScopeCombo();

    wxChoice* m_scope = nullptr;
    wxTextCtrl* m_scopeText = nullptr;
};
