// The subscriber window: the register in three tabbed pages, kept current
// by two 200 ms timers while the window exists, shown or hidden. Its
// decisions are the window model's (gui/logic/SubscriberWindowModel.h);
// this is the toolkit's side: controls, timers and the record dialogs.
#pragma once

#include <wx/timer.h>

#include <array>
#include <memory>

#include "gui/logic/RegisterPages.h"
#include "gui/logic/SubscriberWindowModel.h"
#include "gui/wx/CustomTab.h"
#include "gui/wx/GuiDlgBase.h"
#include "gui/wx/RecordDialogFactory.h"

class CMasterTabDlgCustom;
class wxStaticText;
class CColorEdit;

// The register browser's tabs: one page each for organizations, profiles
// and SSIs, in this order.
class CMasterTabCtrl : public CCustomTabCtrl {
public:
    CMasterTabCtrl(wxWindow* parent, CRegisterBrowser& browser);

    void InitPages() override;
    CMasterTabDlgCustom* Page(std::size_t index) const { return m_pages.at(index); }
    // Paints every page from its model.
    void SyncPages();
    // The current page's grid in screen coordinates; empty when there is none.
    wxRect GetCurrentGridRect() const;

private:
    CRegisterBrowser& m_browser;
    std::array<CMasterTabDlgCustom*, kRegisterPageCount> m_pages {};
};

class CSubscriberDlg : public CGuiDlgBase, private ISubscriberWindowView, private IPagePrompts {
public:
    CSubscriberDlg();
    ~CSubscriberDlg() override;

    CRegisterBrowser& Browser() { return m_browser; }
    CMasterTabCtrl* Tabs() const { return m_tabs; }

protected:
    void OnConnectionState(ConnectionState state) override;

private:
    // ISubscriberWindowView
    void SetTitle(const std::string& title) override;
    void SetStatusText(const std::string& text) override;
    void ShowStatus(bool shown) override;
    std::string CounterText(std::size_t counter) const override;
    void SetCounterText(std::size_t counter, const std::string& text) override;
    void StartTimer(SubscriberTimer timer) override;
    void StopTimer(SubscriberTimer timer) override;
    // IPagePrompts
    bool AskYesNo(const std::string& text) override;
    void Inform(const std::string& text) override;

    void OnTimer(wxTimerEvent& event);
    // The current page's grid paints all of its area itself.
    void OnEraseBkgnd(wxEraseEvent& event);

    CRegisterBrowser m_browser;
    CSubscriberWindowModel m_model;
    CRecordDialogSet m_dialogs;
    CMasterTabCtrl* m_tabs = nullptr;
    CColorEdit* m_status = nullptr;
    std::array<wxStaticText*, kRegisterPageCount> m_counters {};
    wxTimer m_downloadTimer;
    wxTimer m_updateTimer;
};
