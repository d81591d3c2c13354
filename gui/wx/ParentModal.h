// Dialogs that are modal to their parent window only. wxDialog::ShowModal
// blocks every window of the GUI, so a dialog of the configuration window
// would freeze the subscriber window too; here only the parent is disabled
// and a nested event loop runs until the dialog ends, with timers and the
// other window going on. A stop of the GUI ends every such loop, innermost
// first, as Cancel.
//
//   TParentModal<CMyDialog> dialog(parent, ...);
//   if (RunParentModal(dialog, parent) == wxID_OK) ...
//
// Message boxes go the same way, on the toolkit's generic dialog: the
// native one runs a loop of its own that EndModal cannot end, so a stop with
// one open would hang.
#pragma once

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
// After msgdlg.h, which it builds on.
#include <wx/generic/msgdlgg.h>

class CParentModal {
public:
    virtual ~CParentModal() = default;

protected:
    friend int RunParentModalLoop(wxDialog& dialog, CParentModal& modal, wxWindow* parent);
    void EndParentModal(wxDialog& dialog, int code);
    bool InParentModal() const { return m_loop != nullptr; }

private:
    // Ends the loop, or keeps it from running when it has not begun yet (the
    // dialog may end while it is being shown).
    void ExitLoop(int code);

    wxGUIEventLoop* m_loop = nullptr;
    bool m_running = false;
    bool m_ended = false;
};

// A dialog class run by RunParentModal: EndModal (OK, Cancel, Escape, the
// close box, a message box's buttons) ends its loop.
template <class Base> class TParentModal : public Base, public CParentModal {
public:
    using Base::Base;
    bool IsModal() const override { return InParentModal(); }
    void EndModal(int code) override { EndParentModal(*this, code); }
};

int RunParentModalLoop(wxDialog& dialog, CParentModal& modal, wxWindow* parent);

// Shows the dialog, disables only the parent (may be null) and returns the
// dialog's code once it ends; wxID_CANCEL at once while the GUI stops.
template <class Dialog> int RunParentModal(Dialog& dialog, wxWindow* parent)
{
    return RunParentModalLoop(dialog, dialog, parent);
}

// A message box modal to its parent: the code of the button pressed.
int GuiMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);

// The number of parent-modal loops running, innermost last.
std::size_t ParentModalDepth();
// Ends every running loop as Cancel, innermost first, and refuses new ones
// until AllowParentModal.
void EndAllParentModal();
void AllowParentModal();
