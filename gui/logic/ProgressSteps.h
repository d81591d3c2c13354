// The steps of the progress dialogs that turn an edited profile or SSI into
// register change lines. Each step sends its lines and waits: the record
// dialog passes on the register update of the record being changed as the
// next step (a change as the change step, a removal as the add step), and the
// step after the change step closes the dialog with OK.
//
//   Profile: change → close; new: add → change with send-all → close.
//   SSI: change → close; new: add → change with send-all → close;
//        kind changed: delete → add → change with send-all → close.
//
// A refused add or delete line shows its failure text and steps no further;
// Cancel closes at any step, and lines already queued stay queued.
#pragma once

#include <cstdint>
#include <string>

#include "gui/logic/CommandBuilders.h"
#include "korvalden/KorvaldenApi.h"

enum class ProgressResult : std::uint8_t {
    Running,
    Ok,
    Cancelled,
};

class CProgressSteps {
public:
    bool IsOpen() const { return m_result == ProgressResult::Running && m_started; }
    ProgressResult Result() const { return m_result; }
    const std::string& StepText() const { return m_stepText; }
    // Empty and hidden until a step fails.
    const std::string& FailureText() const { return m_failureText; }
    bool FailureShown() const { return !m_failureText.empty(); }

    // Cancel, the close box, or the window going away.
    void Cancel();

protected:
    explicit CProgressSteps(CCommandBuilders& commands)
        : m_commands(commands)
    {
    }

    void Open();
    void Close() { m_result = ProgressResult::Ok; }
    // A refused step: its text shows and no later step runs.
    void Stop(const char* failure);
    // The change step's lines went out: a failure shows; with nothing queued
    // no update will come, so the dialog closes at once.
    void ChangesSent(bool allQueued, const char* failure);
    bool CanStep() const { return IsOpen() && !m_stopped; }
    // The change step runs once: the second time (the update its lines
    // brought) it closes the dialog. True when the step is to run now; its
    // text then shows.
    bool BeginChangeStep(const char* text);

    CCommandBuilders& m_commands;
    bool m_changeStepDone = false;
    std::string m_stepText;

private:
    std::string m_failureText;
    ProgressResult m_result = ProgressResult::Running;
    bool m_started = false;
    bool m_stopped = false;
};

class CProfileProgress : public CProgressSteps {
public:
    explicit CProfileProgress(CCommandBuilders& commands)
        : CProgressSteps(commands)
    {
    }

    // Runs the dialog's first step: the ADD line of a new or copied profile
    // (the numbers differ), else the change step.
    void Start(const ProfileRecord& edited, const ProfileRecord& stored);
    void ChangeProfileStep();
    void AddProfileStep();

private:
    ProfileRecord m_edited {};
    ProfileRecord m_stored {};
};

class CSsiProgress : public CProgressSteps {
public:
    explicit CSsiProgress(CCommandBuilders& commands)
        : CProgressSteps(commands)
    {
    }

    // Same SSI and kind: the change step; same SSI, another kind: the delete
    // line; another SSI (new or copied): the ADD line.
    void Start(const SsiRecord& edited, const SsiRecord& stored);
    void ChangeSsiStep();
    void AddSsiStep();

private:
    SsiRecord m_edited {};
    SsiRecord m_stored {};
};

inline constexpr const char* kAddingProfileText = "Adding profile...";
inline constexpr const char* kChangingProfileText = "Changing existing profile...";
inline constexpr const char* kDeletingSsiText = "Deleting SSI...";
inline constexpr const char* kAddingSsiText = "Adding SSI...";
inline constexpr const char* kChangingSsiText = "Changing existing SSI...";
inline constexpr const char* kProfileChangeFailedText = "Couldn't change some profile settings.";
inline constexpr const char* kSsiChangeFailedText = "Couldn't change some subscriber settings.";
inline constexpr const char* kProfileAddFailedText = "Couldn't add profile.";
inline constexpr const char* kSsiDeleteFailedText = "Couldn't delete SSI.";
inline constexpr const char* kSsiAddFailedText = "Couldn't add SSI.";
