/*
 * Keeps the organization dialog's controls and working record. Open reads the record through the
 * host, and FillControls spreads it over the edits, Barred boxes and address controls, then locks
 * them by access level and mode. Each input setter updates its control and runs Validate again.
 * Validate marks each edit valid or not, keeps the first failing message and decides whether OK
 * and Apply are enabled. Two check flags carry results between calls: the number-in-use flag, set
 * when the number changes in add/copy mode, and the outside-network flag, set when an IP limit
 * changes. Ok and Apply validate once more before ReadControls writes the controls back into the
 * working record.
 */
#include "gui/logic/OrganizationDlgModel.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "textlib/Addresses.h"

namespace {

// The description room of the record and of the description edit; longer text is cut to it both
// when shown and when stored.
constexpr std::size_t kDescriptionRoom = 24;

struct RangeEdits {
    OrgEdit low;
    OrgEdit high;
};
// The edits of the first three ranges; the IP range has address controls.
constexpr RangeEdits kRangeEdits[3] = {
    { OrgEdit::ProfileLow, OrgEdit::ProfileHigh },
    { OrgEdit::SsiLow, OrgEdit::SsiHigh },
    { OrgEdit::UserNumberLow, OrgEdit::UserNumberHigh },
};

// Maximum text lengths in OrgEdit order: number 3, description 24, profile limits 4, SSI limits 8,
// user number limits 7.
constexpr std::size_t kMaxLengths[kOrgEditCount] = { 3, 24, 4, 4, 8, 8, 7, 7 };

std::string Decimal(std::uint32_t value)
{
    return std::to_string(value);
}

// The leading integer of the text, as an unsigned value; this is how every edit is read into the
// record.
std::uint32_t Value(const std::string& text)
{
    return static_cast<std::uint32_t>(LeadingInt(text));
}

struct Octets {
    std::uint8_t a, b, c, d;
};
// The first octet comes from the most significant byte, e.g. 0x0A010205 gives 10, 1, 2, 5.
Octets OctetsOf(std::uint32_t address)
{
    return { static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address) };
}

// A zeroed record whose description declares room for 24 characters, which FillControls and
// ReadControls depend on.
OrganizationRecord EmptyRecord()
{
    OrganizationRecord record {};
    record.description.capacity = kDescriptionRoom;
    return record;
}

} // namespace

COrganizationDlgModel::COrganizationDlgModel(const GuiHostApi& host, std::uint32_t accessLevel)
    : m_host(host)
    , m_accessLevel(accessLevel)
    , m_record(EmptyRecord())
{
    // Each edit's limit is set once here; SetEditText cuts every later text to it.
    for (std::size_t k = 0; k < kOrgEditCount; ++k)
        m_edits[k].maxLength = kMaxLengths[k];
}

// Clears the check flags and the IP range message so nothing from an earlier opening can fail the
// new check.
void COrganizationDlgModel::Open(std::uint32_t number, OrgDlgMode mode)
{
    m_mode = mode;
    m_checkFlags = 0;
    m_ipRangeMessage.clear();
    OrganizationRecord record = EmptyRecord();
    // A non-zero result means no record: the dialog then starts again from the empty record with
    // the requested number, dropping whatever the failed call left in it.
    if (m_host.GetOrganizationRecord(number, &record) != 0) {
        record = EmptyRecord();
        record.number = static_cast<std::uint16_t>(number);
    }
    m_record = record;
    // A fresh window: every control as its template makes it.
    for (OrgEditState& edit : m_edits)
        edit.look = CFieldLook();
    for (OrgCheckState& box : m_barred)
        box = OrgCheckState();
    m_published = OrgCheckState();
    for (OrgAddressState& address : m_addresses)
        address = OrgAddressState();
    m_okEnabled = true;
    m_open = true;
    FillControls();
}

void COrganizationDlgModel::FillControls()
{
    EditOf(OrgEdit::Number).text = Decimal(m_record.number);
    // The stored length is capped at 24, so a corrupt length cannot read past the description.
    const std::size_t length = std::min<std::size_t>(m_record.description.length, kDescriptionRoom);
    EditOf(OrgEdit::Description).text.assign(m_record.description.text, length);
    // Setting the number is a change of it, which the add/copy mode checks.
    OnEnChangeOrgNo();

    const std::uint32_t limits[3][2] = {
        { m_record.profileLow, m_record.profileHigh },
        { m_record.ssiLow, m_record.ssiHigh },
        { m_record.userNumberLow, m_record.userNumberHigh },
    };
    for (std::size_t r = 0; r < 3; ++r) {
        // A high limit of 0 means the range is barred. For example profileLow 5 with profileHigh 0
        // shows both edits blank, ticks Barred and disables the edits.
        const bool barred = limits[r][1] == 0;
        EditOf(kRangeEdits[r].low).text = barred ? std::string() : Decimal(limits[r][0]);
        EditOf(kRangeEdits[r].high).text = barred ? std::string() : Decimal(limits[r][1]);
        m_barred[r].checked = barred;
        EnableRange(static_cast<OrgRange>(r), !barred);
    }
    // The IP range is barred the same way, by ipHostHigh 0; a barred range blanks both address
    // controls and their texts.
    const bool ipBarred = m_record.ipHostHigh == 0;
    const std::uint32_t ips[2] = { m_record.ipHostLow, m_record.ipHostHigh };
    for (std::size_t k = 0; k < 2; ++k) {
        OrgAddressState& address = m_addresses[k];
        if (ipBarred) {
            address.address.reset();
            address.text.clear();
        } else {
            address.address = ips[k];
            address.text = std::string(FormatIpAddress(ips[k]).View());
        }
    }
    m_barred[static_cast<std::size_t>(OrgRange::IpAddress)].checked = ipBarred;
    EnableRange(OrgRange::IpAddress, !ipBarred);
    // Bit 31 of the flags set means not published, so the box is ticked when the bit is clear.
    m_published.checked = (m_record.flags & 0x80000000u) == 0;

    // Validate runs before the lock and the mode switch, so the message is shown even in details
    // mode; the switch then sets the final OK state.
    Validate();
    LockControls();
    for (OrgAddressState& address : m_addresses)
        address.textLook.SetReadOnly(true);

    switch (m_mode) {
    // Details hides the address controls and shows their formatted texts instead, since those
    // texts are always read-only.
    case OrgDlgMode::Details:
        m_okEnabled = false;
        for (OrgEditState& edit : m_edits)
            edit.look.SetReadOnly(true);
        for (OrgAddressState& address : m_addresses) {
            address.enabled = false;
            address.visible = false;
            address.textVisible = true;
        }
        for (OrgCheckState& box : m_barred)
            box.enabled = false;
        m_published.enabled = false;
        m_title = "Organization Details";
        break;
    case OrgDlgMode::Change:
        EditOf(OrgEdit::Number).look.SetReadOnly(true);
        m_title = "Change Organization";
        break;
    case OrgDlgMode::AddCopy:
        m_title = "Add/Copy Organization";
        break;
    }
}

// Only access level 1 may edit; any other level disables OK and turns every control read-only or
// off, whatever the mode.
void COrganizationDlgModel::LockControls()
{
    if (m_accessLevel == 1)
        return;
    m_okEnabled = false;
    for (OrgEditState& edit : m_edits)
        edit.look.SetReadOnly(true);
    for (OrgAddressState& address : m_addresses) {
        address.enabled = false;
        address.visible = false;
        address.textLook.SetReadOnly(true);
        address.textVisible = true;
    }
    for (OrgCheckState& box : m_barred)
        box.enabled = false;
    m_published.enabled = false;
}

// The IP range enables its two address controls; the other ranges enable their low and high edits
// through kRangeEdits.
void COrganizationDlgModel::EnableRange(OrgRange range, bool enabled)
{
    if (range == OrgRange::IpAddress) {
        for (OrgAddressState& address : m_addresses)
            address.enabled = enabled;
        return;
    }
    const RangeEdits& edits = kRangeEdits[static_cast<std::size_t>(range)];
    EditOf(edits.low).look.SetEnabled(enabled);
    EditOf(edits.high).look.SetEnabled(enabled);
}

void COrganizationDlgModel::SetEditText(OrgEdit edit, std::string_view text)
{
    OrgEditState& state = EditOf(edit);
    // The text is cut to the edit's maximum, e.g. "123456789" typed into the SSI low edit keeps
    // "12345678".
    state.text.assign(text.substr(0, state.maxLength));
    if (edit == OrgEdit::Number)
        OnEnChangeOrgNo();
    // The description has no check of its own; it is read with the record.
    if (edit != OrgEdit::Description)
        Validate();
}

void COrganizationDlgModel::OnEnChangeOrgNo()
{
    // Only a new organization's number must be free; in Change the number is read-only and in
    // Details nothing is checked.
    if (m_mode != OrgDlgMode::AddCopy)
        return;
    OrganizationRecord found {};
    // A result of 0 means a record with that number exists.
    if (m_host.GetOrganizationRecord(Value(EditOf(OrgEdit::Number).text), &found) == 0)
        m_checkFlags |= kOrgNumberInUse;
    else
        m_checkFlags &= ~kOrgNumberInUse;
}

void COrganizationDlgModel::SetAddress(bool highest, std::optional<std::uint32_t> address)
{
    // Index 0 is the lowest limit, index 1 the highest; an empty optional means a blank control.
    m_addresses[highest ? 1 : 0].address = address;
    OnIpLimitChanged();
}

std::uint32_t COrganizationDlgModel::AddressValue(bool highest) const
{
    return m_addresses[highest ? 1 : 0].address.value_or(0);
}

// The outside-network flag changes only while the highest limit is set. A zero lowest limit counts
// as outside, and because of the && the highest limit is checked only when the lowest passes, so
// the IP range message names the first limit that failed.
void COrganizationDlgModel::OnIpLimitChanged()
{
    const std::uint32_t low = AddressValue(false);
    const std::uint32_t high = AddressValue(true);
    if (high != 0) {
        if (low != 0 && CheckIpLimit(low) && CheckIpLimit(high))
            m_checkFlags &= ~kOrgIpOutsideNetwork;
        else
            m_checkFlags |= kOrgIpOutsideNetwork;
    }
    Validate();
}

bool COrganizationDlgModel::CheckIpLimit(std::uint32_t address)
{
    const std::uint32_t bits = m_host.GetNetworkPrefixBits();
    // A prefix of 0 (no node information yet) or 32 leaves no host part, so
    // every address is refused.
    const std::uint32_t mask = 0xFFFFFFFFu << ((32u - bits) % 32u);
    const auto base = static_cast<std::uint32_t>(m_host.GetNetworkBaseAddress());
    const std::uint32_t first = base & mask;
    const std::uint32_t last = base | ~mask;
    bool valid = true;
    // Each of the four octets must lie between the matching octets of the network's first and last
    // address.
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const std::uint32_t octet = (address >> shift) & 0xFF;
        if (octet < ((first >> shift) & 0xFF) || octet > ((last >> shift) & 0xFF))
            valid = false;
    }
    const std::uint32_t host = address & ~mask;
    if (host == 0 || host == ~mask)
        valid = false;
    if (valid)
        return true;
    const Octets from = OctetsOf(first);
    const Octets to = OctetsOf(last);
    char text[96];
    std::snprintf(text, sizeof text, "Valid IP Addresses range from %u.%u.%u.%u to %u.%u.%u.%u", from.a, from.b, from.c,
        static_cast<std::uint8_t>(from.d + 1), to.a, to.b, to.c, static_cast<std::uint8_t>(to.d - 1));
    m_ipRangeMessage = text;
    return false;
}

// Barring disables the range's controls but keeps their texts; Validate skips a barred range and
// ReadControls stores it as empty.
void COrganizationDlgModel::SetBarred(OrgRange range, bool barred)
{
    m_barred[static_cast<std::size_t>(range)].checked = barred;
    EnableRange(range, !barred);
    Validate();
}

// Every check runs even after a failure so that each edit gets its valid look; only the first
// failing message is kept and shown.
bool COrganizationDlgModel::Validate()
{
    std::string message;
    bool valid = true;
    const auto fail = [&](const char* text) {
        if (valid)
            message = text;
        valid = false;
    };
    const auto check = [&](OrgEdit edit, std::int32_t min, std::int32_t max, const char* text) {
        OrgEditState& state = EditOf(edit);
        const bool ok = CheckRange(state.text, min, max);
        state.look.SetValid(ok);
        if (!ok)
            fail(text);
        return ok;
    };

    check(OrgEdit::Number, 0, 999, "Organization no. must be between 0 and 999");
    if ((m_checkFlags & kOrgNumberInUse) != 0) {
        EditOf(OrgEdit::Number).look.SetValid(false);
        fail("Organization no. in use by other organization");
    }

    struct RangeCheck {
        std::int32_t min;
        std::int32_t max;
        const char* lowText;
        const char* highText;
        const char* orderText;
    };
    static constexpr RangeCheck kChecks[3] = {
        { 0, 9999, "Min. profile no. must be between 0 and 9999", "Max. profile no. must be between 0 and 9999",
            "Min. profile no. must be smaller or equal to max. profile no." },
        { 1, 16777215, "Min. SSI must be between 1 and 16777215", "Max. SSI must be between 1 and 16777215",
            "Min. SSI must be smaller or equal to max. SSI" },
        { 1, 9999999, "Min. user no must be between 1 and 9999999", "Max. user no must be between 1 and 9999999",
            "Min. user no. must be smaller or equal to max. user no." },
    };
    for (std::size_t r = 0; r < 3; ++r) {
        const RangeEdits& edits = kRangeEdits[r];
        // A barred range is always valid and its edits lose any invalid look.
        if (m_barred[r].checked) {
            EditOf(edits.low).look.SetValid(true);
            EditOf(edits.high).look.SetValid(true);
            continue;
        }
        const RangeCheck& c = kChecks[r];
        const bool lowOk = check(edits.low, c.min, c.max, c.lowText);
        const bool highOk = check(edits.high, c.min, c.max, c.highText);
        // The order is compared only when both limits are in range, so one edit never gets two
        // messages, e.g. low 20 and high 10 gives the order message.
        if (lowOk && highOk && LeadingInt(EditOf(edits.low).text) > LeadingInt(EditOf(edits.high).text))
            fail(c.orderText);
    }

    if (!m_barred[static_cast<std::size_t>(OrgRange::IpAddress)].checked) {
        const std::uint32_t low = AddressValue(false);
        const std::uint32_t high = AddressValue(true);
        if (low == 0)
            fail("You must specify an IP address minimum limit value.");
        if (high == 0)
            fail("You must specify an IP address maximum limit value.");
        if (low > high)
            fail("IP address min must be smaller or equal to IP address max");
        if ((m_checkFlags & kOrgIpOutsideNetwork) != 0)
            fail(m_ipRangeMessage.c_str());
    }

    // A failure disables OK and Apply; success enables them again except in details mode. The
    // access lock is left to LockControls, which FillControls runs after this.
    m_message = message;
    if (!valid)
        m_okEnabled = false;
    else if (m_mode != OrgDlgMode::Details)
        m_okEnabled = true;
    return valid;
}

void COrganizationDlgModel::ReadControls()
{
    m_record.number = static_cast<std::uint16_t>(Value(EditOf(OrgEdit::Number).text));
    const std::string& description = EditOf(OrgEdit::Description).text;
    const std::size_t length = std::min(description.size(), kDescriptionRoom);
    // The whole description buffer is zeroed first, so a shorter new text leaves no trace of the
    // old one.
    std::fill(std::begin(m_record.description.text), std::end(m_record.description.text), '\0');
    std::copy_n(description.data(), length, m_record.description.text);
    m_record.description.length = static_cast<std::uint16_t>(length);

    // A barred range is stored as its empty pair (the SSI range as 1 to 0),
    // an open one from its two limits.
    const auto store = [this](OrgRange range, auto& low, auto& high, std::uint32_t barredLow, std::uint32_t lowValue,
                           std::uint32_t highValue) {
        using Limit = std::remove_reference_t<decltype(low)>;
        const bool barred = Barred(range).checked;
        low = static_cast<Limit>(barred ? barredLow : lowValue);
        high = static_cast<Limit>(barred ? 0 : highValue);
    };
    const auto value = [this](OrgEdit edit) { return Value(EditOf(edit).text); };
    store(OrgRange::Profile, m_record.profileLow, m_record.profileHigh, 0, value(OrgEdit::ProfileLow),
        value(OrgEdit::ProfileHigh));
    store(OrgRange::Ssi, m_record.ssiLow, m_record.ssiHigh, 1, value(OrgEdit::SsiLow), value(OrgEdit::SsiHigh));
    store(OrgRange::UserNumber, m_record.userNumberLow, m_record.userNumberHigh, 0, value(OrgEdit::UserNumberLow),
        value(OrgEdit::UserNumberHigh));
    store(OrgRange::IpAddress, m_record.ipHostLow, m_record.ipHostHigh, 0, AddressValue(false), AddressValue(true));
    if (m_published.checked)
        m_record.flags &= ~0x80000000u;
    else
        m_record.flags |= 0x80000000u;
}

bool COrganizationDlgModel::Ok()
{
    if (!Validate())
        return false;
    ReadControls();
    return true;
}

// Writes the controls into the working record and refills them from it, which shows the stored
// form: "0012" in the SSI low edit shows as "12" and a barred range's edits become blank.
bool COrganizationDlgModel::Apply()
{
    if (!Validate())
        return false;
    ReadControls();
    FillControls();
    return true;
}

// Only a change to the organization this open dialog shows, judged by the number edit's value, is
// taken; if reading it fails, the controls keep what was typed.
void COrganizationDlgModel::OnRecordChanged(std::uint32_t number)
{
    if (!m_open || Value(EditOf(OrgEdit::Number).text) != number)
        return;
    OrganizationRecord record = EmptyRecord();
    if (m_host.GetOrganizationRecord(number, &record) != 0)
        return;
    m_record = record;
    FillControls();
}
