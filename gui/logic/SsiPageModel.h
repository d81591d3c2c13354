// One type page of the SSI details dialog, without the window: its controls
// as plain state keyed by their ids, filled from and stored into the
// dialog's edited SsiRecord, and the page's checks. The window forwards each
// edit, click and focus change here and then paints every control from
// Controls(); a change the dialog must check again reaches it through the
// owner callback (the window message of a changed field).
//
//   CSsiMobilePage page(host, accessLevel);
//   page.SetOwnerChanged([&] { dialog.ValidateAll(); });
//   page.CreatePage(ownSsi, &edited, mode);
//   page.Activate();                       // fills the controls
//   page.OnEditChanged(ssi_ids::kUserNumber, "1234567");
//   std::string message;
//   page.Validate(message);
//
// The pages share the fields of every SSI (description, profile, user
// number, blocked) and the behaviours of the profile, user-number and TSI
// fields; each page adds its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/FieldLook.h"
#include "korvalden/KorvaldenApi.h"

enum class SsiControlKind : std::uint8_t {
    Edit, // a checked edit: text, limit and look
    Radio,
    Check,
    List, // a drop-down list
    Button,
    Spin,
    Address, // the IPv4 address control
    Static,  // a separator that only shows or hides
};

struct SsiControl {
    int id = 0;
    SsiControlKind kind = SsiControlKind::Edit;
    std::string text;          // an edit's text
    std::size_t maxLength = 0; // characters typing takes
    bool digitsOnly = false;
    bool password = false;
    CFieldLook look; // an edit's colour, read-only and enabled state
    bool shown = true;
    bool enabled = true;                  // every kind but edits, whose look holds it
    bool checked = false;                 // radios and check boxes
    int selection = -1;                   // lists
    std::optional<std::uint32_t> address; // none while the address control is blank
    int spinMin = 0;
    int spinMax = 100;
};

enum class SsiPageMode : std::uint32_t {
    Change = 0,
    AddCopy = 1,
};

// Page flag bits; which bit marks a user number in use differs by page.
inline constexpr std::uint32_t kPageFlagIpInUse = 1u << 0;
inline constexpr std::uint32_t kPageFlagNoProfile = 1u << 1;
inline constexpr std::uint32_t kPageFlagUserNumberInUse = 1u << 2;

// The six call transfer modes, in list order.
inline constexpr const char* kCallTransferModes[]
    = { "None", "Not Reachable", "No Answer", "Busy", "Unconditional", "Number Change" };
inline constexpr std::size_t kCallTransferModeCount = 6;

inline constexpr const char* kSsiHomeSubscriberText = "Home Subscriber";
inline constexpr const char* kSsiNotSetupText = "[Not setup]";
inline constexpr const char* kSsiAllOrganizationsText = "[All Organizations]";

class CSsiPageModel {
public:
    virtual ~CSsiPageModel() = default;
    CSsiPageModel(const CSsiPageModel&) = delete;
    CSsiPageModel& operator=(const CSsiPageModel&) = delete;

    // Stores mode, own SSI and the record the page works on (the dialog's
    // edited record), and takes a copy of it as the page's old record.
    void CreatePage(std::uint32_t ownSsi, SsiRecord* record, SsiPageMode mode);
    // The owner read the SSI again.
    void RenewOldRecord();
    virtual void StoreControls() = 0;
    // An inactive page is valid; otherwise every check runs, each failing
    // one marks its field, and the first failing check's message stands
    // (the message is set only when the page fails).
    virtual bool Validate(std::string& message) = 0;
    virtual void SetEditable() = 0;
    void SetEditMode(bool editMode) { m_editMode = editMode; }
    virtual void FillControls() = 0;
    // Read-only presentation when the GUI access level is not 1.
    virtual void ApplyAccessLevel() = 0;
    // The own SSI's profile's home organization; false when any of the
    // three reads fails.
    bool GetOrganization(OrganizationRecord* out) const;

    void Activate();
    void Deactivate() { m_active = false; }
    bool IsActive() const { return m_active; }
    bool EditMode() const { return m_editMode; }
    SsiPageMode Mode() const { return m_mode; }
    std::uint32_t Flags() const { return m_flags; }
    const SsiRecord& OldRecord() const { return m_oldRecord; }

    // The owner's check of all fields, run whenever a field changed.
    void SetOwnerChanged(std::function<void()> changed) { m_ownerChanged = std::move(changed); }

    // What the window reports. An edit's text arrives as typed (the control
    // holds its limit).
    void OnEditChanged(int id, std::string_view text);
    void OnRadioClicked(int id);
    void OnCheckClicked(int id, bool checked);
    void OnListSelected(int id, int selection);
    void OnAddressChanged(int id, std::optional<std::uint32_t> address);
    // Focus came into a control, or left one for another (0 for none).
    void OnFocusEntered(int id);
    void OnFocusLeft(int id, int newFocus);
    // A button; the text of a message box to show, or empty.
    virtual std::string OnButtonClicked(int id);

    const std::vector<SsiControl>& Controls() const { return m_controls; }
    // Null for an id the page does not have.
    const SsiControl* Find(int id) const;
    const SsiControl& Control(int id) const;
    // The radios of the group the radio belongs to, first to last; null for
    // another control.
    const std::vector<int>* RadioGroup(int id) const;
    // The control that should take the focus now, once; 0 for none.
    int TakeFocusRequest();

protected:
    CSsiPageModel(const GuiHostApi& host, std::uint32_t accessLevel, std::uint32_t userInUseBit);

    SsiControl& Mutable(int id);
    void AddEdit(int id, std::size_t maxLength, bool digitsOnly = false, bool alwaysReadOnly = false);
    void AddControl(int id, SsiControlKind kind);
    // Radios of one group, first to last: the group's index is the checked one's.
    void AddRadioGroup(std::initializer_list<int> ids);
    void NotifyOwnerChanged();
    void RequestFocus(int id) { m_focusRequest = id; }

    // The page's message map: what a changed edit, a clicked radio or check
    // box runs beyond storing the new state. The base routes the profile,
    // user number and TSI fields to their handlers and the edits named by
    // NotifyOnChange to the owner.
    virtual void OnEditRouted(int id);
    virtual void OnClickRouted(int id) { (void)id; }
    void NotifyOnChange(std::initializer_list<int> ids) { m_notifyIds.insert(m_notifyIds.end(), ids); }

    // Sets an edit's text the way the program does, which runs its handler.
    void SetEditText(int id, std::string text);
    void SetLimit(int id, std::size_t maxLength) { Mutable(id).maxLength = maxLength; }
    void SetReadOnly(int id, bool readOnly);
    void SetFieldEditable(int id, bool editable);
    void SetEnabled(int id, bool enabled);
    void SetShown(int id, bool shown) { Mutable(id).shown = shown; }
    bool IsEmpty(int id) const { return Control(id).text.empty(); }
    // The edit's number as atoi reads it (empty is 0), kept to 32 bits.
    std::uint32_t Number(int id) const;
    void SetValid(int id, bool valid);
    // CheckRange on the edit, colouring it by the result.
    bool CheckRange(int id, std::int32_t min, std::int32_t max);
    int RadioIndex(std::initializer_list<int> group) const;
    void SetRadioIndex(std::initializer_list<int> group, int index);

    // Every page: profile number, user number, description and blocked.
    void FillCommon();
    void StoreCommon();
    // Checks 1 to 3: profile range, profile exists, user number.
    void ValidateCommon(bool& ok, std::string& message);
    // No control characters in the description (nor in another text the
    // page sends as a command line's last field).
    void ValidateText(int id, const char* what, bool& ok, std::string& message);
    void SetCommonEditable(bool editable);
    // After SetEditable in add/copy mode: a copy keeps the source's user
    // number, which the source holds.
    void MarkCopiedUserNumber();

    // The profile field's handler: the profile and its organization texts.
    void OnProfileChanged();
    virtual void RefreshSecurityTexts() { }
    void OnUserNumberChanged();

    // TSI fields (mobile, group, application).
    void AddTsiControls();
    void FillTsi();
    void StoreTsi();
    void ValidateTsi(bool& ok, std::string& message);
    void ShowTsiHome(bool home);
    void SetTsiEditable(bool editable);
    bool RouteTsiEdit(int id);

    // Call transfer (mobile, application, dial-in).
    void AddCallTransferControls();
    void FillCallTransfer();
    void StoreCallTransfer();
    void SetCallTransferEditable(bool editable);
    // The transfer number (all but the group page) and time checks.
    void ValidateTransferNumber(bool& ok, std::string& message);
    void ValidateTransferTime(bool& ok, std::string& message);

    // Fails the page with the message unless an earlier check failed.
    static void Fail(bool& ok, std::string& message, std::string text);

    const GuiHostApi& m_host;
    const std::uint32_t m_accessLevel;
    SsiRecord* m_record = nullptr;
    SsiRecord m_oldRecord {};
    ProfileRecord m_profile {};
    std::uint32_t m_flags = 0;
    std::uint32_t m_ownSsi = 0;
    SsiPageMode m_mode = SsiPageMode::Change;
    bool m_editMode = false;
    bool m_active = false;

private:
    const std::uint32_t m_userInUseBit;
    std::vector<SsiControl> m_controls;
    std::vector<std::vector<int>> m_radioGroups;
    std::vector<int> m_notifyIds;
    std::function<void()> m_ownerChanged;
    int m_focusRequest = 0;
};

// The SSI lines of the terminal's language end in texts: a control
// character would end or split the line.
bool HasControlCharacter(std::string_view text);
// The text of a register record's bounded text, within its room.
template <typename Text> std::string RecordText(const Text& field)
{
    std::size_t length = field.length;
    if (length > sizeof(field.text))
        length = sizeof(field.text);
    return std::string(field.text, length);
}
template <typename Text> void SetRecordText(Text& field, std::string_view text)
{
    const std::size_t length = text.size() < sizeof(field.text) ? text.size() : sizeof(field.text);
    field.capacity = static_cast<std::uint16_t>(sizeof(field.text));
    field.length = static_cast<std::uint16_t>(length);
    for (std::size_t i = 0; i < sizeof(field.text); ++i)
        field.text[i] = i < length ? text[i] : '\0';
}
