#include "gui/wx/ParentModal.h"

#include <algorithm>
#include <vector>

namespace {

struct CModalFrame {
    wxDialog* dialog;
    CParentModal* modal;
};

// GUI thread only.
std::vector<CModalFrame> g_frames;
bool g_refused = false;

class CMessageBox : public TParentModal<wxGenericMessageDialog> {
public:
    CMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
        : TParentModal<wxGenericMessageDialog>(parent, text, caption, style)
    {
        // The generic dialog builds its controls in ShowModal, which this
        // one never calls.
        DoCreateMsgdialog();
    }
};

} // namespace

void CParentModal::ExitLoop(int code)
{
    m_ended = true;
    // Not necessarily the innermost loop: each nested loop ends once the
    // loops inside it have.
    if (m_running && m_loop != nullptr)
        m_loop->ScheduleExit(code);
}

void CParentModal::EndParentModal(wxDialog& dialog, int code)
{
    if (m_loop == nullptr)
        return;
    dialog.SetReturnCode(code);
    ExitLoop(code);
    // Not modal any more before it hides: hiding a modal dialog ends it.
    m_loop = nullptr;
    dialog.Hide();
}

int RunParentModalLoop(wxDialog& dialog, CParentModal& modal, wxWindow* parent)
{
    if (g_refused || modal.m_loop != nullptr)
        return wxID_CANCEL;
    const bool parentEnabled = parent != nullptr && parent->IsEnabled();
    if (parentEnabled)
        parent->Disable();
    wxGUIEventLoop loop;
    modal.m_loop = &loop;
    modal.m_ended = false;
    g_frames.push_back({ &dialog, &modal });
    dialog.SetReturnCode(wxID_CANCEL);
    dialog.Show();
    dialog.Raise();
    if (!modal.m_ended) {
        modal.m_running = true;
        loop.Run();
        modal.m_running = false;
    }
    g_frames.erase(std::remove_if(g_frames.begin(), g_frames.end(),
                       [&](const CModalFrame& frame) { return frame.modal == &modal; }),
        g_frames.end());
    modal.m_loop = nullptr;
    if (parentEnabled)
        parent->Enable();
    return dialog.GetReturnCode();
}

int GuiMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
{
    CMessageBox box(parent, text, caption, style);
    return RunParentModal(box, parent);
}

std::size_t ParentModalDepth()
{
    return g_frames.size();
}

void EndAllParentModal()
{
    g_refused = true;
    // A copy: ending a dialog may run code that looks at the frames.
    const std::vector<CModalFrame> frames = g_frames;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        frame->dialog->EndModal(wxID_CANCEL);
}

void AllowParentModal()
{
    g_refused = false;
}
