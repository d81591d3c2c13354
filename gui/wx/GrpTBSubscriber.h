// "Group Includes": the include table of a group SSI and whether it is
// active, on the caller's copy of the record, which the caller keeps only
// when the dialog ends with OK.
//
//   SsiRecord copy = edited;
//   TParentModal<CGrpTBSubscriber> dialog(page, &copy, editable);
//   if (RunParentModal(dialog, page) == wxID_OK)
//       edited = copy;
#pragma once

#include <wx/dialog.h>

#include "gui/logic/GroupListModels.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class CGridCtrlNusk;

namespace group_list_ids {
inline constexpr int kUserNumberLabel = 1177;
inline constexpr int kUserNumber = 1433;
inline constexpr int kAdd = 1434;
inline constexpr int kDel = 1435;
inline constexpr int kScopeText = 1083;
inline constexpr int kScope = 1441;
inline constexpr int kPermittedLabel = 1480;
inline constexpr int kEnableIncludes = 1325;
} // namespace group_list_ids

class CGrpTBSubscriber : public wxDialog {
public:
    // records: where the listed subscribers are looked up; the host's
    // register when none is given.
    CGrpTBSubscriber(wxWindow* parent, SsiRecord* record, bool editable, const IRegisterRecords* records = nullptr);

    const CGroupIncludesModel& Model() const { return m_model; }

private:
    void OnGridSelChanged(int windowRow);
    void OnBnClickedAdd();
    void OnBnClickedDel();
    void OnBnClickedEnableIncludes();
    void UpdateColors();
    void FillRow(int windowRow);

    CGroupIncludesModel m_model;
    CGridCtrlNusk* m_grid = nullptr;
    wxTextCtrl* m_userNumber = nullptr;
    wxCheckBox* m_enable = nullptr;
};
