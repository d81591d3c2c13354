// Tabbed pages: a notebook whose pages are panels of their own. Enter and
// Escape never close a page nor reach the window around the notebook (a
// grid on the page still gets them); Ctrl+Tab and Ctrl+F6 go to the window
// that holds the notebook. A page erases no background of its own: the
// notebook shows through it.
#pragma once

#include <wx/notebook.h>
#include <wx/panel.h>

#include <vector>

class CCustomTabDialog : public wxPanel {
public:
    CCustomTabDialog() = default;
    ~CCustomTabDialog() override = default;

    // Creates the page on the notebook; the title is its tab's text.
    bool CreatePage(wxWindow* notebook, const wxString& title, wxWindowID id = wxID_ANY);

    // A subclass that shows more with its page (the focus on a control)
    // runs this first.
    virtual void ShowPage();
    void HidePage();
    bool IsActive() const { return m_active; }
    wxString GetTitle() const { return m_title; }
    // The colour of cells that do not apply: the menu colour, no visual
    // theme being active here.
    wxColour ShadeColour() const { return m_shade; }
    // The bold header font; a static text 1006 of the page already has it.
    const wxFont& HeaderFont() const { return m_headerFont; }

    // Once the page's controls are made (the notebook calls it when the
    // page is added): the header look.
    void OnInitDialog();

private:
    void OnCharHook(wxKeyEvent& event);

    wxString m_title;
    wxFont m_headerFont;
    wxColour m_shade;
    bool m_active = false;
};

class CCustomTabCtrl : public wxNotebook {
public:
    CCustomTabCtrl(
        wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // A subclass creates its pages here (AddTabPage), in tab order; call it
    // once the subclass is constructed.
    virtual void InitPages() { }
    // Adds a page created on this notebook as the next tab.
    void AddTabPage(CCustomTabDialog* page);
    // The selected tab becomes the shown page; its index, or -1.
    int ShowCurrentPage();
    int CurrentPage() const { return m_current; }
    CCustomTabDialog* TabPage(std::size_t index) const { return index < m_pages.size() ? m_pages[index] : nullptr; }
    std::size_t TabPageCount() const { return m_pages.size(); }

private:
    int ShowPageAt(int index);

    std::vector<CCustomTabDialog*> m_pages;
    int m_current = -1;
};
