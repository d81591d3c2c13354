/*
 * Adapts two wx dialogs to the SSI details logic. CreateSsiProgress returns an ISsiProgress that
 * builds a fresh COmProgressSsiDlg over the current parent for each RunModal.
 * RunGroupIncludesDialog runs the group includes dialog modally over the given parent.
 */
#include "gui/wx/SsiDialogSeams.h"

#include <string>

#include "gui/wx/GrpTBSubscriber.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/ProgressDlg.h"

namespace {

// The progress dialog is made for each send, over the details window of
// that moment; the register's updates step it while it runs.
class CSsiProgressDialog : public ISsiProgress {
public:
    CSsiProgressDialog(const GuiHostApi& host, std::function<wxWindow*()> parent)
        : m_host(host)
        , m_parent(std::move(parent))
    {
    }

    bool RunModal(const SsiRecord& edited, const SsiRecord& old) override
    {
        // One run at a time: a RunModal while another is open returns false without showing a
        // dialog.
        if (m_running != nullptr)
            return false;
        const GuiHostApi& host = m_host;
        // Each line is copied into a std::string so SendCommand gets a NUL-terminated text; the
        // host's result becomes the dialog's int.
        COmProgressSsiDlg dialog(m_parent(), [&host](std::string_view line) {
            const std::string text(line);
            return static_cast<int>(host.SendCommand(text.c_str()));
        });
        // m_running points at the stack dialog only during RunModal, so step calls outside a run
        // do nothing.
        m_running = &dialog;
        const int result = dialog.RunModal(edited, old);
        m_running = nullptr;
        return result == wxID_OK;
    }
    void ChangeSsiStep() override
    {
        if (m_running != nullptr && m_running->IsStepping())
            m_running->ChangeSsiStep();
    }
    void AddSsiStep() override
    {
        if (m_running != nullptr && m_running->IsStepping())
            m_running->AddSsiStep();
    }

private:
    const GuiHostApi& m_host;
    std::function<wxWindow*()> m_parent;
    COmProgressSsiDlg* m_running = nullptr;
};

} // namespace

std::unique_ptr<ISsiProgress> CreateSsiProgress(const GuiHostApi& host, std::function<wxWindow*()> parent)
{
    return std::make_unique<CSsiProgressDialog>(host, std::move(parent));
}

bool RunGroupIncludesDialog(wxWindow* parent, SsiRecord& record, bool editMode)
{
    TParentModal<CGrpTBSubscriber> dialog(parent, &record, editMode);
    return RunParentModal(dialog, parent) == wxID_OK;
}
