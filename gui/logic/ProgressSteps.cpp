/*
 * Runs the profile and SSI progress steps on the state shared in CProgressSteps. Start copies both
 * records, opens the dialog, and picks the first step by comparing the number, or the SSI and then
 * the kind. Each step records its text and sends lines through m_commands. The change step runs
 * once; a second BeginChangeStep closes with Ok. A refused add or delete sets m_stopped, so
 * CanStep blocks every later step. Open must come first, because IsOpen needs m_started.
 */
#include "gui/logic/ProgressSteps.h"

void CProgressSteps::Open()
{
    // Open resets every field, so one object can be reused for another run.
    m_result = ProgressResult::Running;
    m_started = true;
    m_stopped = false;
    m_changeStepDone = false;
    m_stepText.clear();
    m_failureText.clear();
}

void CProgressSteps::Cancel()
{
    if (IsOpen())
        m_result = ProgressResult::Cancelled;
}

void CProgressSteps::Stop(const char* failure)
{
    // Stop leaves the result Running: the dialog stays open with the failure shown.
    m_failureText = failure;
    m_stopped = true;
}

void CProgressSteps::ChangesSent(bool allQueued, const char* failure)
{
    // When some lines were not queued, the dialog stays open showing the failure. When nothing is
    // queued, no update will come, so it closes; otherwise it waits for the update.
    if (!allQueued)
        m_failureText = failure;
    else if (m_commands.LinesQueued() == 0)
        Close();
}

bool CProgressSteps::BeginChangeStep(const char* text)
{
    if (!CanStep())
        return false;
    if (m_changeStepDone) {
        Close();
        return false;
    }
    m_changeStepDone = true;
    m_stepText = text;
    return true;
}

void CProfileProgress::Start(const ProfileRecord& edited, const ProfileRecord& stored)
{
    m_edited = edited;
    m_stored = stored;
    Open();
    if (m_edited.number != m_stored.number)
        AddProfileStep();
    else
        ChangeProfileStep();
}

void CProfileProgress::ChangeProfileStep()
{
    if (!BeginChangeStep(kChangingProfileText))
        return;
    // The numbers differ only for a new profile, where the change step after the add sends every
    // field.
    const bool sendAll = m_edited.number != m_stored.number;
    ChangesSent(m_commands.SendProfileChanges(m_edited, m_stored, sendAll), kProfileChangeFailedText);
}

void CProfileProgress::AddProfileStep()
{
    if (!CanStep())
        return;
    m_stepText = kAddingProfileText;
    if (!m_commands.SendAddProfile(m_edited))
        Stop(kProfileAddFailedText);
}

void CSsiProgress::Start(const SsiRecord& edited, const SsiRecord& stored)
{
    m_edited = edited;
    m_stored = stored;
    Open();
    if (m_edited.ssi != m_stored.ssi) {
        AddSsiStep();
    } else if (m_edited.kind != m_stored.kind) {
        m_stepText = kDeletingSsiText;
        // A non-zero return from SendDeleteSubscriber is treated as a refusal.
        if (m_commands.SendDeleteSubscriber(m_edited.ssi) != 0)
            Stop(kSsiDeleteFailedText);
    } else {
        ChangeSsiStep();
    }
}

void CSsiProgress::ChangeSsiStep()
{
    if (!BeginChangeStep(kChangingSsiText))
        return;
    const bool sendAll = m_edited.ssi != m_stored.ssi || m_edited.kind != m_stored.kind;
    ChangesSent(m_commands.SendSubscriberChanges(m_edited, m_stored, sendAll), kSsiChangeFailedText);
}

void CSsiProgress::AddSsiStep()
{
    if (!CanStep())
        return;
    m_stepText = kAddingSsiText;
    if (!m_commands.SendAddSubscriber(m_edited))
        Stop(kSsiAddFailedText);
}
