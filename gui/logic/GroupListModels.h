// The two group list dialogs without the window: the group restriction of a
// profile (permitted groups with their PTT and SDS permission, and the scope
// the restriction applies to) and the include table of a group SSI. Each
// edits the caller's local copy of the record in place; the caller keeps the
// copy only when the dialog ends with OK.
//
//   CGroupIncludesModel model(localCopy, editable, records);
//   model.SetUserNumberText("1234");
//   if (const auto refused = model.Add(); !refused.empty()) ... // message box
//   model.Row(1).number; // "1234"
//
// Rows are the window's: the header is row 0, the sixteen entries rows 1 to 16.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/logic/RegisterRecordsView.h"
#include "korvalden/KorvaldenApi.h"

inline constexpr int kGroupListRows = 16;
inline constexpr std::size_t kGroupUserNumberLength = 7;

inline constexpr const char* kInvalidTypeText = "--- Invalid Type ---";
inline constexpr const char* kNotSetupText = "--- Not setup ---";
inline constexpr const char* kUserNumberRangeText = "The user number has to be between 1 and 9999999";

// The group restriction's entry bits: set means not allowed.
inline constexpr std::uint32_t kGroupPermissionNoPtt = 1u << 31;
inline constexpr std::uint32_t kGroupPermissionNoSds = 1u << 30;
inline constexpr std::uint32_t kGroupPermissionNumberMask = 0x00FFFFFFu;

struct GroupListRow {
    std::string position;
    std::string number;
    std::string type; // the include table's "SSI Type"
    std::string description;
    bool ptt = false; // the restriction's check boxes
    bool sds = false;
};

// "Mobile", "Group", "Voice GW", "Packet Data GW", "Application", "Dial-In",
// "Emergency" for kinds 1 to 7, else "Unknown".
const char* SsiKindText(std::uint8_t kind);
// Every text SsiKindText gives.
std::vector<const char*> SsiKindTexts();

// What Add did: refused with a message (the edit's text is then selected and
// focused), a row selected (an existing or a newly stored entry), or nothing
// (a full list without the number).
struct GroupAddResult {
    std::string message;
    int selectedRow = -1;
};

// What both dialogs share: the user-number edit, the rows and the selection.
class CGroupListModel {
public:
    bool Editable() const { return m_editable; }
    const GroupListRow& Row(int windowRow) const { return m_rows.at(static_cast<std::size_t>(windowRow - 1)); }
    const std::string& UserNumberText() const { return m_userNumberText; }
    // The edit takes at most 7 characters.
    void SetUserNumberText(std::string_view text);
    // A selected data row with a number puts it into the edit.
    void SelectRow(int windowRow);
    int SelectedRow() const { return m_selectedRow; }

    GroupAddResult Add();
    // Empties the row whose "No." text equals the edit's text exactly.
    bool Del();

protected:
    CGroupListModel(bool editable, const IRegisterRecords& records)
        : m_editable(editable)
        , m_records(records)
    {
    }
    virtual std::uint32_t EntryNumber(int index) const = 0;
    virtual void StoreNew(int index, std::uint32_t number) = 0;
    virtual void ClearEntry(int index) = 0;
    virtual void FillRow(int windowRow) = 0;
    void FillRows();
    // Resets the row to its position and, for a number, the number and the
    // description of the group that holds it. The kind of the SSI that
    // holds the number (0 when none does), or -1 for an empty entry.
    int FillEntryRow(int windowRow, std::uint32_t number);
    GroupListRow& RowOf(int windowRow) { return m_rows.at(static_cast<std::size_t>(windowRow - 1)); }

    bool m_editable;
    const IRegisterRecords& m_records;

private:
    std::array<GroupListRow, kGroupListRows> m_rows {};
    std::string m_userNumberText;
    int m_selectedRow = -1;
};

enum class GroupRestrictionScope : std::uint8_t {
    None = 0,
    DialIn = 1,
    All = 2,
};
// "None", "Dial-in subscribers", "All subscribers"; empty for the invalid 3.
const char* GroupRestrictionScopeText(std::uint32_t scope);
std::uint32_t GroupRestrictionScopeOf(const ProfileRecord& profile);

class CGroupRestrictionModel : public CGroupListModel {
public:
    CGroupRestrictionModel(ProfileRecord& profile, bool editable, const IRegisterRecords& records);

    // The combo's selection: 0 to 2, or -1 for a record scope that has no
    // entry (3), which the dialog leaves as it is until one is chosen.
    int ScopeIndex() const;
    // The hidden edit's text in details mode.
    std::string ScopeText() const { return GroupRestrictionScopeText(GroupRestrictionScopeOf(m_profile)); }
    // Index 1 or 2 becomes the scope, anything else 0.
    void SelectScope(int index);

    // The check boxes change only the rows until OK; not editable they stay.
    void SetPtt(int windowRow, bool checked);
    void SetSds(int windowRow, bool checked);
    // Editable: the boxes of every used entry into bits 31 and 30, then true
    // (the dialog ends with OK); not editable: false (it ends with Cancel).
    bool Ok();

private:
    std::uint32_t EntryNumber(int index) const override;
    void StoreNew(int index, std::uint32_t number) override;
    void ClearEntry(int index) override;
    void FillRow(int windowRow) override;

    ProfileRecord& m_profile;
};

class CGroupIncludesModel : public CGroupListModel {
public:
    CGroupIncludesModel(SsiRecord& ssi, bool editable, const IRegisterRecords& records);

    bool IncludesActive() const { return (m_ssi.flags & 1u) != 0; }
    // Not editable: nothing changes.
    void SetIncludesActive(bool active);

private:
    std::uint32_t EntryNumber(int index) const override;
    void StoreNew(int index, std::uint32_t number) override;
    void ClearEntry(int index) override;
    void FillRow(int windowRow) override;

    SsiRecord& m_ssi;
};
