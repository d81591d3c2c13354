// The profile dialog: one profile of the register shown, changed, or added
// as a copy. The profile page owns it for its whole life; its window exists
// only while DoModalFor runs. What it shows and checks is the profile dialog
// model's; the window forwards each edit and click there and paints the
// model's state. OK and Apply hand the edited record and the record as it
// was read to the progress dialog, which sends the differences.
#pragma once

#include <memory>

#include "gui/logic/CommandBuilders.h"
#include "gui/logic/ProfileDialogModel.h"

class wxWindow;
class CChangeProfileWindow;

namespace profile_dialog_ids {
inline constexpr int kRefresh = 1095;
inline constexpr int kApply = 1112;
inline constexpr int kDnsAddress = 1229;
// The value radios beside the first radio of each pair.
inline constexpr int kPttTimeoutValue = 1242;
inline constexpr int kCallDurationValue = 1240;
inline constexpr int kPttDurationValue = 1082;
inline constexpr int kLateEntryValue = 1244;
} // namespace profile_dialog_ids

class CChangeProfileDlg final : public IProfileDialog {
public:
    // records and sink: the host's register and command path when none
    // are given.
    explicit CChangeProfileDlg(
        wxWindow* owner, const IRegisterRecords* records = nullptr, CommandSink sink = CommandSink());
    ~CChangeProfileDlg() override;

    // The modal result: kDialogOk or kDialogCancel.
    int DoModalFor(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi) override;
    // Set before each opening: whether the operator may change the profile.
    void SetEditable(bool editable) override { m_model.SetEditable(editable); }
    // The register changed or removed a profile; the shown one marks Refresh
    // and steps a running progress dialog.
    void OnProfileChanged(std::uint32_t number) override;
    void OnProfileRemoved(std::uint32_t number) override;
    // The own subscriber's permission changed: the shown profile is stale.
    void MarkRefreshCurrent() override;

    const CProfileDialogModel& Model() const { return m_model; }
    const IRegisterRecords& Records() const { return m_records; }

private:
    friend class CChangeProfileWindow;
    bool SendChanges(const ProfileRecord& edited, const ProfileRecord& loaded);

    wxWindow* m_owner;
    const IRegisterRecords& m_records;
    CommandSink m_sink;
    CProfileDialogModel m_model;
    CChangeProfileWindow* m_window = nullptr;
};
