// "Service Restrictions": the barred services of a profile's mobile, dial-in
// and application subscribers, one page each, and whether the restrictions
// are active, on the caller's copy of the profile. The pages' boxes reach
// the copy at OK; the caller keeps the copy only on OK.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "gui/logic/ProfileRestrictionModels.h"

class wxCheckBox;
class wxNotebook;
class CListGrid;

namespace service_restriction_ids {
inline constexpr int kActive = 1444;
inline constexpr int kTabs = 1061;
} // namespace service_restriction_ids

class CProfileCallRestrictionsDlg : public wxDialog {
public:
    CProfileCallRestrictionsDlg(wxWindow* parent, ProfileRecord* record, bool editable);

    const CServiceRestrictionsModel& Model() const { return m_model; }
    // The grid of a page, for the tests that look at the pages.
    CListGrid* PageGrid(ServicePage page) const { return m_grids.at(static_cast<std::size_t>(page)); }

private:
    void InitPages();
    void ShowData();
    void OnBnClickedActive();
    void OnBnClickedOk();

    CServiceRestrictionsModel m_model;
    wxNotebook* m_tabs = nullptr;
    std::array<CListGrid*, kServicePageCount> m_grids {};
    wxCheckBox* m_active = nullptr;
    wxWindow* m_ok = nullptr;
};
