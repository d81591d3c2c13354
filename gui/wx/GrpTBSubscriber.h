// "Group Includes": the include table of a group SSI and whether it is
// active, on the caller's copy of the record, which the caller keeps only
// when the dialog ends with OK.
//
//   SsiRecord copy = edited;
//   TParentModal<CGrpTBSubscriber> dialog(page, &copy, editable);
//   if (RunParentModal(dialog, page) == wxID_OK)
//       edited = copy;
#pragma once

#include "gui/wx/GroupListDlg.h"

class wxCheckBox;

class CGrpTBSubscriber : public TGroupListDlg<CGroupIncludesModel> {
public:
    // records: where the listed subscribers are looked up; the host's
    // register when none is given.
    CGrpTBSubscriber(wxWindow* parent, SsiRecord* record, bool editable, const IRegisterRecords* records = nullptr);

private:
    void FillRow(int windowRow) override;

    wxCheckBox* m_enable = nullptr;
};
