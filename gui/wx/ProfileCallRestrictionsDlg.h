// "Service Restrictions": the barred services of a profile's mobile, dial-in
// and application subscribers, one page each, and whether the restrictions
// are active, on the caller's copy of the profile. The pages' boxes reach
// the copy at OK; the caller keeps the copy only on OK.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "gui/logic/ProfileRestrictionModels.h"
#include "gui/wx/CustomTab.h"

class wxCheckBox;
class CGridCtrlNusk;

namespace service_restriction_ids {
inline constexpr int kActive = 1444;
inline constexpr int kTabs = 1061;
} // namespace service_restriction_ids

// A page of one subscriber kind: a row per restricted service, its "Allow"
// box checked while the service's bit is clear.
class CProfileServRestrGridTabDialog : public CCustomTabDialog {
public:
    explicit CProfileServRestrGridTabDialog(ServicePage page)
        : m_page(page)
    {
    }

    // Creates the page and its grid on the tab control.
    bool CreateOn(wxWindow* tabs);
    // The boxes from the model's masks; not editable: locked, in button face.
    void SetMask(bool editable, const CServiceRestrictionsModel& model);
    // The boxes as they stand into the model's masks.
    void GetMask(CServiceRestrictionsModel& model) const;
    void SetGridEditable(bool editable);

    ServicePage Page() const { return m_page; }
    CGridCtrlNusk* Grid() const { return m_grid; }

private:
    ServicePage m_page;
    CGridCtrlNusk* m_grid = nullptr;
};

class CProfileServRestrTabCtrl : public CCustomTabCtrl {
public:
    CProfileServRestrTabCtrl(wxWindow* parent, wxWindowID id);

    // "Mobile", "Dial-In" and "Application", the first one shown.
    void InitPages() override;
    void SetMasks(bool editable, const CServiceRestrictionsModel& model);
    void GetMasks(CServiceRestrictionsModel& model) const;
    CProfileServRestrGridTabDialog* ServicePageOf(ServicePage page) const
    {
        return m_servicePages.at(static_cast<std::size_t>(page));
    }

private:
    std::array<CProfileServRestrGridTabDialog*, kServicePageCount> m_servicePages {};
};

class CProfileCallRestrictionsDlg : public wxDialog {
public:
    CProfileCallRestrictionsDlg(wxWindow* parent, ProfileRecord* record, bool editable);

    const CServiceRestrictionsModel& Model() const { return m_model; }
    // The grid of a page, for the tests that look at the pages.
    CGridCtrlNusk* PageGrid(ServicePage page) const { return m_tabs->ServicePageOf(page)->Grid(); }

private:
    void ShowData();
    void OnBnClickedActive();
    void OnBnClickedOk();

    CServiceRestrictionsModel m_model;
    CProfileServRestrTabCtrl* m_tabs = nullptr;
    wxCheckBox* m_active = nullptr;
    wxWindow* m_ok = nullptr;
};
