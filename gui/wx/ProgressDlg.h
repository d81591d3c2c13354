// The small dialogs that turn an edited profile or SSI into queued register
// change lines, step by step. The record dialog keeps one as a member, runs
// it, and passes on each register update of the record being changed as the
// next step; the step after the change step ends the dialog with OK. It runs
// modal to its parent only, so the subscriber window's update timer keeps
// delivering the updates that step it.
//
//   COmProgressSsiDlg progress(recordDialog);
//   ... progress.RunModal(edited, stored) == wxID_OK
//   // on an update of the SSI, while progress.IsStepping():
//   //   put: progress.ChangeSsiStep(); delete: progress.AddSsiStep();
//
// Cancel, Escape, the close box and a stop of the GUI end it with Cancel;
// lines already queued stay queued.
#pragma once

#include <wx/dialog.h>

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/ProgressSteps.h"
#include "gui/wx/ParentModal.h"

class wxStaticText;

namespace progress_ids {
inline constexpr int kCancel = 2;
inline constexpr int kUpdating = 1088;
inline constexpr int kStepText = 1089;
inline constexpr int kFailureText = 1090;
} // namespace progress_ids

// The lines go to the gateway through the host table's command path.
CommandSink HostCommandSink();

class COmProgressDlgBase : public TParentModal<wxDialog> {
public:
    // True from the dialog's start until its end.
    bool IsStepping() const { return m_steps.IsOpen(); }
    wxString StepText() const;
    wxString FailureText() const;

    void EndModal(int code) override;

protected:
    COmProgressDlgBase(wxWindow* parent, wxWindowID id, CProgressSteps& steps);

    // Runs the dialog; start runs the first step once it is shown.
    int Run(std::function<void()> start);
    // Shows the steps' texts and ends the dialog once they are done.
    void ShowSteps();

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnCancel(wxCommandEvent& event);

    CProgressSteps& m_steps;
    std::function<void()> m_start;
    wxStaticText* m_stepText = nullptr;
    wxStaticText* m_failureText = nullptr;
};

class COmProgressProfDlg : public COmProgressDlgBase {
public:
    explicit COmProgressProfDlg(wxWindow* parent, CommandSink sink = HostCommandSink());

    int RunModal(const ProfileRecord& edited, const ProfileRecord& stored);
    void ChangeProfileStep();
    void AddProfileStep();

private:
    CCommandBuilders m_commands;
    CProfileProgress m_progress;
};

class COmProgressSsiDlg : public COmProgressDlgBase {
public:
    explicit COmProgressSsiDlg(wxWindow* parent, CommandSink sink = HostCommandSink());

    int RunModal(const SsiRecord& edited, const SsiRecord& stored);
    void ChangeSsiStep();
    void AddSsiStep();

private:
    CCommandBuilders m_commands;
    CSsiProgress m_progress;
};
