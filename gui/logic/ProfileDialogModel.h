// The profile dialog without the window: one profile of the register shown,
// changed, or added as a copy. The window forwards every edit and click here
// and then shows the state below; the Setup buttons run their sub-dialogs on
// LocalCopy() and hand an OK'd copy back through SetupReturned().
//
//   CProfileDialogModel model(records, accessLevel, sender);
//   model.SetEditable(true);
//   model.Open(7, RecordDialogMode::Change, ownSsi);
//   model.SetText(ProfileEditId::GroupTimeout, "12");
//   if (model.Apply()) ...          // the sender ran the progress dialog
//
// The working record is what the controls are filled from and read into;
// the loaded record is the profile as it was read, which OK and Apply
// compare against (a second Apply compares against the same one).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/logic/FieldLook.h"
#include "gui/logic/RecordDialogs.h"
#include "gui/logic/RegisterRecordsView.h"
#include "korvalden/KorvaldenApi.h"

// The edits, by their control ids.
enum class ProfileEditId : int {
    Number = 1128,
    Description = 1103,
    HomeOrganization = 1136,
    HomeOrganizationText = 1141,
    AssociatedOrgs = 1447,
    ServiceRestrictions = 1446,
    GroupRestrictions = 1445,
    CellRestrictions = 1444,
    SubscriberClass = 1443,
    ShortNumber = 1427,
    Dispatcher = 1134,
    PttTimeout = 1424,
    GroupTimeout = 1413,
    CallDuration = 1379,
    PttDuration = 1378,
    LateEntry = 1431,
    VoiceGateway1 = 1130,
    VoiceGateway2 = 1131,
    PacketGateway1 = 1132,
    PacketGateway2 = 1133,
    DnsText = 1310,
    CallDiallingText = 1428,
    GroupTalkerText = 1429,
    SecurityModeText = 1419,
    EncryptionText = 1420,
    CallPriorityText = 1421,
    Message = 1061,
};

// The check boxes in front of the dispatcher and node edits.
enum class ProfileCheckId : int {
    VoiceGateway1 = 1321,
    VoiceGateway2 = 1322,
    PacketGateway1 = 1323,
    PacketGateway2 = 1324,
    Dispatcher = 1325,
};

enum class ProfileComboId : int {
    CallDialling = 1422,
    GroupTalker = 1423,
    SecurityMode = 1364,
    Encryption = 1367,
    CallPriority = 1411,
};

// The four radio pairs, by the id of their first radio; selection 0 is the
// first radio ("Disabled", "Infinite", "Mobile controlled"), 1 the value.
enum class ProfileRadioId : int {
    PttTimeout = 1241,
    CallDuration = 1239,
    PttDuration = 1081,
    LateEntry = 1243,
};

enum class ProfileSpinId : int {
    PttTimeout = 1425,
    GroupTimeout = 1414,
    CallDuration = 1417,
    PttDuration = 1418,
    LateEntry = 1432,
};

// The six Setup buttons.
enum class ProfileSetup : int {
    AssociatedOrgs = 1231,
    ServiceRestrictions = 1235,
    GroupRestrictions = 1438,
    CellRestrictions = 1228,
    SubscriberClass = 1233,
    ShortNumber = 1234,
};

struct ProfileEdit {
    std::string text;
    std::size_t maxLength = 0; // 0: no limit
    bool digitsOnly = false;
    CFieldLook look;
    bool visible = true;
};

struct ProfileCheck {
    bool checked = false;
    bool enabled = true;
};

struct ProfileCombo {
    std::vector<std::string> entries;
    int selection = -1; // -1: a stored index without an entry
    bool enabled = true;
    bool visible = true;
};

struct ProfileRadioPair {
    int selection = 0;
    bool enabled = true;
};

struct ProfileSpin {
    int low = 0;
    int high = 0;
    int position = 0;
    bool enabled = true;
};

// The texts of the checks, in their order.
inline constexpr const char* kProfileInUseText = "Profile no. already in use by another profile";
inline constexpr const char* kNoProfilesHereText = "You are not allowed to add profiles in this organization";
inline constexpr const char* kHomeOrgRangeText = "Home organization no. must be between 0 and 999";
inline constexpr const char* kHomeOrgListedText
    = "Home organization no. may not be listed in associated organizations list";
inline constexpr const char* kHomeOrgNotSetupText = "The specified home organization is not setup";
inline constexpr const char* kDispatcherRangeText = "Dispatcher user no. must be between 1 and 9999999";
inline constexpr const char* kPttTimeoutRangeText
    = "Individual PTT call inactivity timeout must be between 0.1 and 25.0 minutes";
inline constexpr const char* kGroupTimeoutRangeText = "Group timeout must be between 0 and 20 seconds";
inline constexpr const char* kCallDurationRangeText = "Max call duration must be between 1 and 250 minutes";
inline constexpr const char* kPttDurationRangeText = "Max PTT duration must be between 2 and 250 seconds";
inline constexpr const char* kLateEntryRangeText = "Late entry timer must be between 5 and 60 seconds";
// The command lines carry the description; a control character would end
// or break the line.
inline constexpr const char* kDescriptionControlText = "Description may not contain control characters";

// The individual PTT timeout's text in tenths of a minute: digits with at
// most one "." and one digit after it, 1 to 250 tenths; none otherwise.
std::optional<std::uint32_t> ParsePttTimeout(std::string_view text);
// "%.1f" of tenths / 10, without the locale's decimal sign.
std::string FormatPttTimeout(std::uint32_t tenths);

// Sends the working record against the loaded one (the progress dialog);
// true when it ended with OK.
using ProfileSender = std::function<bool(const ProfileRecord& edited, const ProfileRecord& loaded)>;

class CProfileDialogModel {
public:
    CProfileDialogModel(const IRegisterRecords& records, std::uint32_t accessLevel, ProfileSender sender);

    // Set by the owner before Open; false opens the details look.
    void SetEditable(bool editable) { m_editable = editable; }
    bool Editable() const { return m_editable; }
    // Reads the profile (a missing one opens as a cleared record holding
    // only its number) and fills the controls.
    void Open(std::uint32_t number, RecordDialogMode mode, std::uint32_t ownSsi);

    const std::string& Title() const { return m_title; }
    const ProfileEdit& Edit(ProfileEditId id) const { return m_edits.at(id); }
    const ProfileCheck& Check(ProfileCheckId id) const { return m_checks.at(id); }
    const ProfileCombo& Combo(ProfileComboId id) const { return m_combos.at(id); }
    const ProfileRadioPair& Radio(ProfileRadioId id) const { return m_radios.at(id); }
    const ProfileSpin& Spin(ProfileSpinId id) const { return m_spins.at(id); }
    std::optional<std::uint32_t> DnsAddress() const { return m_dnsAddress; }
    bool DnsEnabled() const { return m_dnsEnabled; }
    bool DnsVisible() const { return m_dnsVisible; }
    bool SetupEnabled() const { return true; }
    const std::string& Message() const { return Edit(ProfileEditId::Message).text; }
    bool OkEnabled() const { return m_okEnabled; }
    // "Refresh", or "Refresh *" in bold once the register changed the
    // shown profile.
    bool RefreshMarked() const { return m_refreshMarked; }
    std::string RefreshText() const { return m_refreshMarked ? "Refresh *" : "Refresh"; }

    const ProfileRecord& Working() const { return m_working; }
    const ProfileRecord& Loaded() const { return m_loaded; }

    // An edit's new text, cut at its limit; runs the edit's change handler.
    void SetText(ProfileEditId id, std::string_view text);
    void SetChecked(ProfileCheckId id, bool checked);
    void SelectCombo(ProfileComboId id, int index);
    void SelectRadio(ProfileRadioId id, int selection);
    // A spin's arrow: +1 up, -1 down.
    void StepSpin(ProfileSpinId id, int step);
    void SetDnsAddress(std::optional<std::uint32_t> address);

    // The record a Setup button's sub-dialog works on, and its OK'd copy.
    ProfileRecord LocalCopy() const { return m_working; }
    void SetupReturned(ProfileSetup setup, const ProfileRecord& copy);

    // True when every check passes; shows the first failing one's message.
    bool Validate();
    void ReadControls();
    // OK: true when the dialog closes (every check passed and the send
    // ended with OK); a failed send keeps the dialog and its edits.
    bool Ok();
    // Apply: true when the send ended with OK; the dialog stays.
    bool Apply();
    // Reloads the profile now in the number edit when the register has it.
    bool Refresh();
    // The register changed or removed a profile: true when it is the shown
    // one (Refresh is marked, and the progress dialog takes its next step).
    bool OnProfileChanged(std::uint32_t number);
    bool OnProfileRemoved(std::uint32_t number) { return OnProfileChanged(number); }
    bool MarkRefreshCurrent();
    // The window closed.
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

private:
    struct Range {
        std::int32_t low;
        std::int32_t high;
    };
    ProfileEdit& EditOf(ProfileEditId id) { return m_edits.at(id); }
    void Define();
    void FillControls();
    void ShowAllReadOnly();
    void LockControls();
    void ApplyMode();
    void ShowSummaries();
    void ShowValidationResult(const std::string& message, bool valid);
    void OnEnChangeProfileNo();
    void OnEnChangeHomeOrg();
    void OnEnChangePttTimeout();
    void ShowRadioPair(ProfileRadioId id);
    void ShowValueEdit(ProfileCheckId id);
    bool Send();
    Range OwnProfileRange() const;
    bool MayChange() const { return m_editable && m_accessLevel == 1; }
    std::uint32_t Value(ProfileEditId id) const;

    const IRegisterRecords& m_records;
    std::uint32_t m_accessLevel;
    ProfileSender m_sender;
    bool m_editable = false;
    bool m_open = false;
    RecordDialogMode m_mode = RecordDialogMode::Change;
    std::uint32_t m_ownSsi = 0;
    ProfileRecord m_working {};
    ProfileRecord m_loaded {};
    bool m_numberInUse = false;
    bool m_homeNotSetup = false;
    bool m_pttTextInvalid = false;
    std::string m_title;
    std::map<ProfileEditId, ProfileEdit> m_edits;
    std::map<ProfileCheckId, ProfileCheck> m_checks;
    std::map<ProfileComboId, ProfileCombo> m_combos;
    std::map<ProfileRadioId, ProfileRadioPair> m_radios;
    std::map<ProfileSpinId, ProfileSpin> m_spins;
    std::optional<std::uint32_t> m_dnsAddress;
    bool m_dnsEnabled = true;
    bool m_dnsVisible = true;
    bool m_okEnabled = false;
    bool m_refreshMarked = false;
};

// The summary texts of the Setup buttons.
std::string ProfileSetupSummary(ProfileSetup setup, const ProfileRecord& profile);
