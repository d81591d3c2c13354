/*
 * Runs a parent-modal "Progress" dialog over a CProgressSteps sequence, with one subclass for
 * profiles and one for SSIs. HostCommandSink turns each command line into a host SendCommand call.
 * Run stores a start callback, which OnInitDialog runs once when the dialog comes up; each later
 * step method advances the steps while IsStepping holds, and every step ends in ShowSteps.
 * ShowSteps updates the texts, shows any failure and closes with wxID_OK once the result is Ok.
 * Any other close cancels the steps, and Run maps the final result to wxID_OK or wxID_CANCEL.
 */
#include "gui/wx/ProgressDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"

using namespace progress_ids;

// The line is copied into a std::string to get a NUL-terminated c_str, and the host's result is
// returned as an int.
CommandSink HostCommandSink()
{
    return [](std::string_view line) {
        const std::string text(line);
        return static_cast<int>(Host().SendCommand(text.c_str()));
    };
}

// The subclasses pass their own m_progress, which is not yet constructed here, so this constructor
// must only store the reference and not use it.
COmProgressDlgBase::COmProgressDlgBase(wxWindow* parent, wxWindowID id, CProgressSteps& steps)
    : TParentModal<wxDialog>(parent, id, "Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
    , m_steps(steps)
{
    SetIcons(WindowIcons(WindowIcon::Other));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, kUpdating, "Updating:"), 0, wxRIGHT, 8);
    // Wide enough for the longest step text, so the dialog keeps its size.
    m_stepText = new wxStaticText(this, kStepText, kChangingProfileText);
    // Sized to the longer text, then cleared, so it starts blank at that width.
    m_stepText->SetMinSize(m_stepText->GetBestSize());
    m_stepText->SetLabel(wxString());
    row->Add(m_stepText, 1);
    sizer->Add(row, 0, wxALL | wxEXPAND, 12);
    m_failureText = new wxStaticText(this, kFailureText, kSsiChangeFailedText);
    m_failureText->SetMinSize(m_failureText->GetBestSize());
    m_failureText->SetLabel(wxString());
    // Its room is kept while hidden, so a failure shows without a resize.
    sizer->Add(m_failureText, 0, wxLEFT | wxRIGHT | wxEXPAND | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 12);
    sizer->Add(new wxButton(this, kCancel, "Cancel"), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 12);
    SetSizerAndFit(sizer);
    m_failureText->Hide();
    // Escape sends kCancel, so it goes through OnCancel and cancels the steps.
    SetEscapeId(kCancel);
    Bind(wxEVT_INIT_DIALOG, &COmProgressDlgBase::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &COmProgressDlgBase::OnCancel, this, kCancel);
}

wxString COmProgressDlgBase::StepText() const
{
    return m_stepText->GetLabel();
}

wxString COmProgressDlgBase::FailureText() const
{
    return m_failureText->IsShown() ? m_failureText->GetLabel() : wxString();
}

void COmProgressDlgBase::EndModal(int code)
{
    // However it ends (Cancel, the close box, a stop), no later step runs.
    if (code != wxID_OK)
        m_steps.Cancel();
    TParentModal<wxDialog>::EndModal(code);
}

// Clearing the labels lets the same dialog be run again from a blank state.
int COmProgressDlgBase::Run(std::function<void()> start)
{
    m_start = std::move(start);
    m_stepText->SetLabel(wxString());
    m_failureText->SetLabel(wxString());
    m_failureText->Hide();
    CentreOnParent();
    RunParentModal(*this, GetParent());
    // Cleared in case the dialog never got its init event and the callback never ran.
    m_start = nullptr;
    // A loop ended without the dialog (a lost display) leaves no step running.
    m_steps.Cancel();
    // Any result other than Ok gives wxID_CANCEL, a failure included.
    return m_steps.Result() == ProgressResult::Ok ? wxID_OK : wxID_CANCEL;
}

void COmProgressDlgBase::OnInitDialog(wxInitDialogEvent& event)
{
    // Skip lets the default init handling still run.
    event.Skip();
    if (m_start) {
        // Moved out before the call, so the callback runs at most once even if init comes again.
        auto start = std::move(m_start);
        m_start = nullptr;
        start();
    }
}

void COmProgressDlgBase::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// The failure text, once shown, stays up; only a result of Ok closes the dialog from here.
void COmProgressDlgBase::ShowSteps()
{
    if (IsBeingDeleted())
        return;
    m_stepText->SetLabel(wxString::FromUTF8(m_steps.StepText()));
    if (m_steps.FailureShown()) {
        m_failureText->SetLabel(wxString::FromUTF8(m_steps.FailureText()));
        m_failureText->Show();
    }
    if (m_steps.Result() == ProgressResult::Ok)
        EndModal(wxID_OK);
}

// The base gets a reference to m_progress before m_progress is built; it only stores it.
COmProgressProfDlg::COmProgressProfDlg(wxWindow* parent, CommandSink sink)
    : COmProgressDlgBase(parent, kProgressProfDlgId, m_progress)
    , m_commands(std::move(sink))
    , m_progress(m_commands)
{
}

int COmProgressProfDlg::RunModal(const ProfileRecord& edited, const ProfileRecord& stored)
{
    // The records are captured by value, so they outlive this call until the callback runs at
    // dialog init.
    return Run([this, edited, stored] {
        m_progress.Start(edited, stored);
        ShowSteps();
    });
}

void COmProgressProfDlg::ChangeProfileStep()
{
    // A step that comes in while nothing is stepping is ignored.
    if (!IsStepping())
        return;
    m_progress.ChangeProfileStep();
    ShowSteps();
}

void COmProgressProfDlg::AddProfileStep()
{
    if (!IsStepping())
        return;
    m_progress.AddProfileStep();
    ShowSteps();
}

COmProgressSsiDlg::COmProgressSsiDlg(wxWindow* parent, CommandSink sink)
    : COmProgressDlgBase(parent, kProgressSsiDlgId, m_progress)
    , m_commands(std::move(sink))
    , m_progress(m_commands)
{
}

int COmProgressSsiDlg::RunModal(const SsiRecord& edited, const SsiRecord& stored)
{
    return Run([this, edited, stored] {
        m_progress.Start(edited, stored);
        ShowSteps();
    });
}

void COmProgressSsiDlg::ChangeSsiStep()
{
    if (!IsStepping())
        return;
    m_progress.ChangeSsiStep();
    ShowSteps();
}

void COmProgressSsiDlg::AddSsiStep()
{
    if (!IsStepping())
        return;
    m_progress.AddSsiStep();
    ShowSteps();
}
