// What the organization dialog shows and checks, without the window: one
// organization of the register with its number, description, the ranges of
// profile numbers, SSIs, user numbers and IPv4 addresses (each can be
// barred) and whether it is published. OK and Apply store the controls into
// the working record only; no command is built from it, so the register is
// never changed from this dialog.
//
//   COrganizationDlgModel model(host, accessLevel);
//   model.Open(12, OrgDlgMode::Details);     // on the dialog's start
//   model.SetEditText(OrgEdit::SsiLow, "5"); // each edit, box and address
//   model.Message(); model.OkEnabled();      // then the window shows these
//   model.Ok();                              // true: close with OK
//   model.Close();                           // the window is gone
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/FieldLook.h"
#include "korvalden/KorvaldenApi.h"

enum class OrgDlgMode : std::uint32_t {
    Details = 0,
    Change = 1,
    AddCopy = 2,
};

// The eight edits, in the order of their ids 1102 to 1109.
enum class OrgEdit : std::uint8_t {
    Number,
    Description,
    ProfileLow,
    ProfileHigh,
    SsiLow,
    SsiHigh,
    UserNumberLow,
    UserNumberHigh,
};
inline constexpr std::size_t kOrgEditCount = 8;

// The four ranges, each with its "Barred" box.
enum class OrgRange : std::uint8_t {
    Profile,
    Ssi,
    UserNumber,
    IpAddress,
};
inline constexpr std::size_t kOrgRangeCount = 4;

struct OrgEditState {
    std::string text;
    std::size_t maxLength = 0;
    CFieldLook look;
};

struct OrgCheckState {
    bool checked = false;
    bool enabled = true;
};

// An address control (lowest 1119, highest 1120) and the read-only text
// shown in its place in details mode (1110, 1111).
struct OrgAddressState {
    std::optional<std::uint32_t> address; // none: blank, which reads as 0
    bool enabled = true;
    bool visible = true;
    std::string text;
    CFieldLook textLook;
    bool textVisible = false;
};

// Bits of the check flags.
inline constexpr std::uint32_t kOrgNumberInUse = 1u << 0;
inline constexpr std::uint32_t kOrgIpOutsideNetwork = 1u << 1;

class COrganizationDlgModel {
public:
    // At an access level other than 1 nothing can be changed.
    COrganizationDlgModel(const GuiHostApi& host, std::uint32_t accessLevel);

    // The dialog's start: the organization's record into the working record
    // and the controls.
    void Open(std::uint32_t number, OrgDlgMode mode);
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    // The operator's input; each runs the check its control runs.
    void SetEditText(OrgEdit edit, std::string_view text);
    void SetAddress(bool highest, std::optional<std::uint32_t> address);
    void SetBarred(OrgRange range, bool barred);
    void SetPublished(bool published) { m_published.checked = published; }

    // Valid: the controls into the working record; true for the close.
    bool Ok();
    // Valid: the controls into the working record and back.
    bool Apply();
    // A register change of an organization: the one shown is read again and
    // replaces what was typed.
    void OnRecordChanged(std::uint32_t number);

    bool Validate();
    // Both addresses inside the node's network, the host part neither all
    // zeros nor all ones; a failure leaves its text as the IP range message.
    bool CheckIpLimit(std::uint32_t address);

    OrgDlgMode Mode() const { return m_mode; }
    const std::string& Title() const { return m_title; }
    const OrgEditState& Edit(OrgEdit edit) const { return m_edits[Index(edit)]; }
    const OrgCheckState& Barred(OrgRange range) const { return m_barred[static_cast<std::size_t>(range)]; }
    const OrgCheckState& Published() const { return m_published; }
    const OrgAddressState& Address(bool highest) const { return m_addresses[highest ? 1 : 0]; }
    const std::string& Message() const { return m_message; }
    // OK and Apply.
    bool OkEnabled() const { return m_okEnabled; }
    std::uint32_t CheckFlags() const { return m_checkFlags; }
    const OrganizationRecord& WorkingRecord() const { return m_record; }

private:
    static std::size_t Index(OrgEdit edit) { return static_cast<std::size_t>(edit); }
    OrgEditState& EditOf(OrgEdit edit) { return m_edits[Index(edit)]; }
    void FillControls();
    void LockControls();
    void ReadControls();
    void OnEnChangeOrgNo();
    void OnIpLimitChanged();
    void EnableRange(OrgRange range, bool enabled);
    std::uint32_t AddressValue(bool highest) const;

    const GuiHostApi& m_host;
    std::uint32_t m_accessLevel;
    bool m_open = false;
    OrgDlgMode m_mode = OrgDlgMode::Details;
    std::uint32_t m_checkFlags = 0;
    std::string m_ipRangeMessage;
    OrganizationRecord m_record {};
    std::array<OrgEditState, kOrgEditCount> m_edits {};
    std::array<OrgCheckState, kOrgRangeCount> m_barred {};
    OrgCheckState m_published;
    std::array<OrgAddressState, 2> m_addresses {};
    std::string m_title;
    std::string m_message;
    bool m_okEnabled = true;
};
