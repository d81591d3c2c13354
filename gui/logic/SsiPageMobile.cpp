/*
 * Adds the mobile-specific fields to the shared page model and moves them between the controls and
 * the SSI record. The IP address, TEI and SIM are held in the record as a number and as byte
 * strings, and are shown as dotted or hex text. The two security check boxes map to bits 6 and 7
 * of the security flags. Together with the profile's security mode and whether a security set
 * exists, they decide the two state texts. A change of IP address is looked up at once through the
 * host, which flags an address held by another SSI. Validate turns that flag and the
 * organization's address range into messages. The clear and renew buttons send their commands at
 * once through the command builder.
 */
#include "gui/logic/SsiPageMobile.h"

#include <cstdio>

#include "gui/logic/SsiControlIds.h"
#include "textlib/WindowStrings.h"

using namespace ssi_ids;

namespace {

constexpr std::uint8_t kEncryptionDisabledBit = 1u << 6;
constexpr std::uint8_t kAuthenticationDisabledBit = 1u << 7;

std::string UpperHex(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// An empty string counts as valid, so an empty TEI or SIM passes.
bool IsHexText(const std::string& text)
{
    for (char c : UpperHex(text))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

template <std::size_t N> bool AllZero(const std::uint8_t (&bytes)[N])
{
    for (std::uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Padded on the left to the identity's digits, the last pair of digits in
// the first byte.
template <std::size_t N> void PackHex(std::uint8_t (&bytes)[N], const std::string& text)
{
    // Example with N = 8: "1a2" becomes thirteen zeros followed by "1A2", sixteen digits, before
    // packing. Text longer than 2*N is passed on without padding.
    std::string digits = UpperHex(text);
    if (digits.size() < 2 * N)
        digits.insert(0, 2 * N - digits.size(), '0');
    HexStringToBytes(bytes, static_cast<std::int32_t>(N), digits, true);
}

} // namespace

std::uint32_t NetworkMask(std::uint32_t prefixBits)
{
    // A zero prefix is handled on its own because shifting a 32-bit value by 32 is undefined.
    // Example: 24 gives 0xFFFFFFFF << 8 = 0xFFFFFF00, shown as 255.255.255.0.
    if (prefixBits == 0)
        return 0;
    if (prefixBits >= 32)
        return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - prefixBits);
}

std::string SecuritySetText(std::uint32_t packed)
{
    char text[48];
    // The fields from the top bits down are six bits of year after 2000, four of month, five of
    // day, five of hour, six of minute and six of second; the hour is printed without padding.
    std::snprintf(text, sizeof(text), "20%02u-%02u-%02u %u:%02u:%02u", packed >> 26, (packed >> 22) & 0xFu,
        (packed >> 17) & 0x1Fu, (packed >> 12) & 0x1Fu, (packed >> 6) & 0x3Fu, packed & 0x3Fu);
    return text;
}

CSsiMobilePage::CSsiMobilePage(const GuiHostApi& host, std::uint32_t accessLevel)
    : CSsiPageModel(host, accessLevel, kPageFlagUserNumberInUse)
    , m_commands([&host](std::string_view line) {
        const std::string text(line);
        return host.SendCommand(text.c_str());
    })
{
    AddControl(kIpAddress, SsiControlKind::Address);
    AddEdit(kIpText, 0, false, true);
    // The plain-text IP field is hidden at first; SetPageEditable shows it in place of the address
    // control when the page is not editable.
    SetShown(kIpText, false);
    AddEdit(kIpMask, 0, false, true);
    AddTsiControls();
    AddEdit(kTei, 15);
    AddEdit(kSim, 20);
    AddEdit(kSecuritySetText, 0, false, true);
    AddControl(kSecurityClear, SsiControlKind::Button);
    AddControl(kSecurityRenew, SsiControlKind::Button);
    AddControl(kAuthenticationDisable, SsiControlKind::Check);
    AddControl(kEncryptionDisable, SsiControlKind::Check);
    AddEdit(kAuthenticationState, 0, false, true);
    AddEdit(kEncryptionState, 0, false, true);
    AddCallTransferControls();
    NotifyOnChange({ kTei, kSim, kTransferNumber, kTransferTime, kDescription });
}

void CSsiMobilePage::FillControls()
{
    m_flags = 0;
    FillCommon();
    Mutable(kIpMask).text = IpAddressToString(NetworkMask(m_host.GetNetworkPrefixBits()), false);
    if (m_record->ipHost != 0) {
        Mutable(kIpAddress).address = std::uint32_t { m_record->ipHost };
        Mutable(kIpText).text = IpAddressToString(m_record->ipHost, false);
    } else {
        Mutable(kIpAddress).address.reset();
        Mutable(kIpText).text.clear();
    }
    std::string hex;
    BytesToHexString(hex, m_record->tei, sizeof(m_record->tei));
    SetLimit(kTei, 15);
    // An all-zero TEI shows as empty; otherwise the first hex digit of the byte string is dropped,
    // so the text shows one digit fewer than the bytes hold.
    SetEditText(kTei, AllZero(m_record->tei) ? std::string() : hex.substr(1));
    hex.clear();
    BytesToHexString(hex, m_record->simIdentity, sizeof(m_record->simIdentity));
    SetLimit(kSim, 20);
    SetEditText(kSim, AllZero(m_record->simIdentity) ? std::string() : hex);
    Mutable(kSecuritySetText).text = m_record->securitySet != 0 ? SecuritySetText(m_record->securitySetTime) : "None";
    Mutable(kAuthenticationDisable).checked = (m_record->securityFlags & kAuthenticationDisabledBit) != 0;
    Mutable(kEncryptionDisable).checked = (m_record->securityFlags & kEncryptionDisabledBit) != 0;
    RefreshSecurityTexts();
    FillTsi();
    FillCallTransfer();
    ApplyAccessLevel();
    SetEditable();
}

void CSsiMobilePage::StoreControls()
{
    StoreCommon();
    m_record->ipHost = Control(kIpAddress).address.value_or(0);
    PackHex(m_record->tei, Control(kTei).text);
    PackHex(m_record->simIdentity, Control(kSim).text);
    // Both bits are cleared first so that an unchecked box clears its bit; the other security bits
    // are kept.
    std::uint8_t flags = m_record->securityFlags & ~(kAuthenticationDisabledBit | kEncryptionDisabledBit);
    if (Control(kAuthenticationDisable).checked)
        flags |= kAuthenticationDisabledBit;
    if (Control(kEncryptionDisable).checked)
        flags |= kEncryptionDisabledBit;
    m_record->securityFlags = flags;
    StoreTsi();
    StoreCallTransfer();
}

bool CSsiMobilePage::Validate(std::string& message)
{
    if (!m_active)
        return true;
    bool ok = true;
    ValidateCommon(ok, message);

    const std::uint32_t address = Control(kIpAddress).address.value_or(0);
    // The in-use message is set only while no earlier check has failed; when one has, a changed
    // non-zero address goes on to the range check below instead.
    if ((m_flags & kPageFlagIpInUse) != 0 && ok) {
        Fail(ok, message, "IP Address already in use by another subscriber");
    } else if (address != 0 && address != m_oldRecord.ipHost) {
        OrganizationRecord organization {};
        if (!GetOrganization(&organization))
            organization = OrganizationRecord {};
        // These two replace any earlier message.
        if (organization.ipHostHigh == 0) {
            message = "You are not allowed to add IP addresses in this organization";
            ok = false;
        } else if (address < organization.ipHostLow || address > organization.ipHostHigh) {
            message = "Invalid IP Address. Valid range is " + IpAddressToString(organization.ipHostLow, false) + " to "
                + IpAddressToString(organization.ipHostHigh, false);
            ok = false;
        }
    }

    ValidateTsi(ok, message);
    const bool teiValid = IsHexText(Control(kTei).text);
    SetValid(kTei, teiValid);
    if (!teiValid)
        Fail(ok, message, "TEI contains illegal characters");
    const bool simValid = IsHexText(Control(kSim).text);
    SetValid(kSim, simValid);
    if (!simValid)
        Fail(ok, message, "SIM contains illegal characters");
    ValidateTransferNumber(ok, message);
    ValidateTransferTime(ok, message);
    ValidateText(kDescription, "Description", ok, message);
    return ok;
}

void CSsiMobilePage::SetPageEditable(bool editable)
{
    SetCommonEditable(editable);
    for (int id : { kTei, kSim })
        SetFieldEditable(id, editable);
    SetTsiEditable(editable);
    SetEnabled(kIpAddress, editable);
    // The address control and its plain-text twin swap places: editable pages show the control,
    // read-only ones show the text.
    SetShown(kIpAddress, editable);
    SetShown(kIpText, !editable);
    for (int id : { kSecurityClear, kSecurityRenew, kAuthenticationDisable, kEncryptionDisable })
        SetEnabled(id, editable);
    SetCallTransferEditable(editable);
}

void CSsiMobilePage::SetEditable()
{
    for (int id : { kIpText, kIpMask, kSecuritySetText, kAuthenticationState, kEncryptionState })
        SetReadOnly(id, true);
    SetPageEditable(m_editMode);
    // A copy starts with the source's IP address and user number, so both are flagged as taken
    // until the operator changes them, and the clear and renew buttons are turned off.
    if (m_editMode && m_mode == SsiPageMode::AddCopy) {
        SetEnabled(kSecurityClear, false);
        SetEnabled(kSecurityRenew, false);
        if (m_record->ipHost != 0)
            m_flags |= kPageFlagIpInUse;
        MarkCopiedUserNumber();
    }
}

void CSsiMobilePage::ApplyAccessLevel()
{
    if (m_accessLevel == 1)
        return;
    SetPageEditable(false);
    SetReadOnly(kIpMask, true);
}

void CSsiMobilePage::OnClickRouted(int id)
{
    if (id == kIpAddress)
        OnIpAddressChanged();
    else if (id == kAuthenticationDisable || id == kEncryptionDisable)
        RefreshSecurityTexts();
}

void CSsiMobilePage::OnIpAddressChanged()
{
    SsiRecord holder {};
    // An empty address is looked up as 0. In Change mode, a holder with this record's own SSI does
    // not count; modes other than Change and AddCopy leave the flag as it is.
    const bool found = m_host.GetSsiRecordByIpAddr(Control(kIpAddress).address.value_or(0), &holder) == 0;
    if (m_mode == SsiPageMode::Change)
        m_flags = found && holder.ssi != m_record->ssi ? (m_flags | kPageFlagIpInUse) : (m_flags & ~kPageFlagIpInUse);
    else if (m_mode == SsiPageMode::AddCopy)
        m_flags = found ? (m_flags | kPageFlagIpInUse) : (m_flags & ~kPageFlagIpInUse);
    NotifyOwnerChanged();
}

void CSsiMobilePage::RefreshSecurityTexts()
{
    const bool noProfile = (m_flags & kPageFlagNoProfile) != 0;
    // Without a profile, the encryption text is worked out as in mode 0, giving Off, while the
    // authentication text stays empty.
    const unsigned mode = noProfile ? 0 : m_profile.securityMode;
    const bool hasSet = m_record != nullptr && m_record->securitySet != 0;
    const bool authenticationOff = Control(kAuthenticationDisable).checked;
    const bool encryptionOff = Control(kEncryptionDisable).checked;
    std::string authentication;
    if (!noProfile) {
        switch (mode) {
        case 0:
            authentication = "Off";
            break;
        case 1:
            authentication = hasSet && !authenticationOff ? "On" : "Off";
            break;
        case 2:
        case 4:
            authentication = "On";
            break;
        case 3:
            // Example: mode 3 with a security set, the authentication box checked and the
            // encryption box clear gives authentication On. It turns Off only when both boxes are
            // checked or no set exists.
            authentication = !hasSet || (authenticationOff && encryptionOff) ? "Off" : "On";
            break;
        default:
            authentication = "Unknown";
            break;
        }
    }
    std::string encryption;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        encryption = "Off";
        break;
    case 3:
        encryption = hasSet && !encryptionOff ? "On" : "Off";
        break;
    case 4:
        encryption = "On";
        break;
    default:
        encryption = "Unknown";
        break;
    }
    Mutable(kAuthenticationState).text = authentication;
    Mutable(kEncryptionState).text = encryption;
}

std::string CSsiMobilePage::OnButtonClicked(int id)
{
    const SsiControl* button = Find(id);
    // Disabled buttons do nothing, so no command is sent while the page is read-only or copied. A
    // non-zero result from the builder becomes the returned message; an empty string means
    // success.
    if (button == nullptr || !button->enabled || m_record == nullptr)
        return {};
    if (id == kSecurityClear && m_commands.SendSecuritySetClear(m_record->ssi) != 0)
        return "The security set could not be cleared.";
    if (id == kSecurityRenew && m_commands.SendSecuritySetRenew(m_record->ssi) != 0)
        return "The security set could not be renewed.";
    return {};
}
