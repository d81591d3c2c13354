// The associated organizations, subscriber class and short-number dialogs of
// a profile without the window, each on the caller's local copy of the
// profile (kept by the caller only on OK).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gui/logic/RegisterRecordsView.h"
#include "korvalden/KorvaldenApi.h"

inline constexpr const char* kHomeOrgNotAllowedText
    = "You are not allowed to add the profiles home organization to the associated organizations list";
inline constexpr const char* kAssociatedOrgRangeText
    = "The associated organizations number has to be between 1 and 999";
inline constexpr const char* kOrgNotSetupText = "[Not setup]";

struct AssociatedOrgRow {
    std::string position;
    std::string organization;
    std::string description;
};

class CAssociatedOrgsModel {
public:
    static constexpr int kSlots = 16;
    static constexpr std::size_t kEditLength = 3;

    CAssociatedOrgsModel(ProfileRecord& profile, bool editable, const IRegisterRecords& records);

    bool Editable() const { return m_editable; }
    const AssociatedOrgRow& Row(int windowRow) const { return m_rows.at(static_cast<std::size_t>(windowRow - 1)); }
    bool Active() const;
    void SetActive(bool active);
    const std::string& EditText() const { return m_editText; }
    void SetEditText(std::string_view text);
    // A selected row with an organization puts it into the edit.
    void SelectRow(int windowRow);

    struct AddResult {
        std::string message; // a message box; the edit's text is then selected
        int selectedRow = -1;
    };
    AddResult Add();
    // Empties the row whose "Org." text equals the edit's text exactly.
    bool Del();
    bool Ok() const { return m_editable; }

private:
    void FillRow(int slot);

    ProfileRecord& m_profile;
    bool m_editable;
    const IRegisterRecords& m_records;
    std::array<AssociatedOrgRow, kSlots> m_rows {};
    std::string m_editText;
};

// "Class 1 - Highly Preferred" ... "Class 16" for rows 1 to 16.
std::string SubscriberClassText(int windowRow);

class CSubscriberClassModel {
public:
    static constexpr int kClasses = 16;

    CSubscriberClassModel(ProfileRecord& profile, bool editable);

    bool Editable() const { return m_editable; }
    // Class k is bit 16 - k of the mask.
    bool Checked(int windowRow) const;
    void SetChecked(int windowRow, bool checked);
    void SetAll();
    void ClearAll();
    // "Profile controlled" when the mask is not 0, else "Mobile controlled".
    const char* ControlText() const;
    bool Ok() const { return m_editable; }

private:
    ProfileRecord& m_profile;
    bool m_editable;
};

// The prefix followed by one "x" a digit; no "x" for a length below 1.
std::string FormatShortNumber(std::uint32_t prefix, std::uint32_t length);

class CShortNumberModel {
public:
    static constexpr std::size_t kPrefixLength = 6;
    static constexpr std::size_t kLengthLength = 1;
    static constexpr int kSpinLowest = 1;
    static constexpr int kSpinHighest = 6;

    CShortNumberModel(ProfileRecord& profile, bool editable);

    bool Editable() const { return m_editable; }
    bool Enabled() const { return m_enabled; }
    const std::string& PrefixText() const { return m_prefixText; }
    const std::string& LengthText() const { return m_lengthText; }
    // The pattern, or "Off".
    const std::string& Pattern() const { return m_pattern; }
    std::uint32_t Prefix() const { return m_profile.shortNumberFormat & 0x00FFFFFFu; }
    std::uint32_t Length() const { return m_profile.shortNumberFormat >> 24; }

    void SetEnabled(bool enabled);
    // The edit's new text; the model may rewrite it (PrefixText()).
    void SetPrefixText(std::string_view text);
    void SetLengthText(std::string_view text);

    // The new value when its pattern stays under 8 characters, else the
    // fallback; false when the new value was refused.
    bool SetPrefix(std::uint32_t prefix, std::uint32_t fallback);
    bool SetLength(std::uint32_t length, std::uint32_t fallback);

private:
    void StorePrefix(std::uint32_t prefix);
    void StoreLength(std::uint32_t length);
    void OnEnChangePrefix();
    void OnEnChangeLength();
    void UpdateFormatText();

    ProfileRecord& m_profile;
    bool m_editable;
    bool m_enabled = false;
    std::string m_prefixText;
    std::string m_lengthText;
    std::string m_pattern;
};
