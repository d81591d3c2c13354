// "Radio Cell Restrictions": which of the nodes 1 to 255 a profile's
// subscribers may use, and whether the restriction is active, on the
// caller's copy of the profile (kept by the caller only on OK).
#pragma once

#include <wx/dialog.h>

#include "gui/logic/ProfileRestrictionModels.h"

class wxCheckBox;
class CGridCtrlNusk;

namespace profile_restriction_ids {
inline constexpr int kActive = 1325;
inline constexpr int kActiveNodes = 1230;
} // namespace profile_restriction_ids

class CProfileRestrictions : public wxDialog {
public:
    CProfileRestrictions(wxWindow* parent, ProfileRecord* record, bool editable);

    const CCellRestrictionsModel& Model() const { return m_model; }

private:
    void OnGridClick(int windowRow, int column, bool checked);
    void OnBnClickedActive();
    void ShowData();
    void FillGrid();

    CCellRestrictionsModel m_model;
    CGridCtrlNusk* m_grid = nullptr;
    wxCheckBox* m_active = nullptr;
    wxWindow* m_ok = nullptr;
};
