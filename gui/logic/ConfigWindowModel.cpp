/*
 * Holds the configuration window's state apart from the window itself. Reload reads the stored
 * local configuration into the six checked edits, the identity and PIN modes and the gateway rows.
 * The setters change that state and then rerun ValidateInput, which recolours each checked edit
 * and sets Message and OkEnabled. Save writes the state back over m_loaded, the last copy read
 * from the store, so stored values this window never edits survive a save. ApplyAccessLevel runs
 * at the end of every Reload and, at level 0, turns every control read-only.
 */
#include "gui/logic/ConfigWindowModel.h"

#include "gui/logic/ConnectionState.h"
#include "textlib/Addresses.h"

namespace {

// Reload reads any stored PIN above this as PinMode::NoPin.
constexpr std::uint32_t kMaxPinCode = 999999999;

// One inclusive bounds check for CheckRange on one edit, and the message shown when it is the
// first check to fail.
struct RangeCheck {
    ConfigField field;
    std::int32_t min;
    std::int32_t max;
    const char* message;
};

// Only checked in UserNumber mode, as the three TSI checks are only in Tsi mode; ValidateInput
// runs the TSI checks in this order, so a bad MCC's message wins over a bad MNC's.
constexpr RangeCheck kUserNumberCheck { ConfigField::UserNumber, 1, 9999999, "User no. must be between 1 and 9999999" };
constexpr RangeCheck kTsiChecks[] = {
    { ConfigField::Mcc, 1, 1023, "MCC must be between 1 and 1023" },
    { ConfigField::Mnc, 1, 16383, "MNC must be between 1 and 16383" },
    { ConfigField::Ssi, 1, 16777215, "SSI must be between 1 and 16777215" },
};
constexpr RangeCheck kOmPortCheck { ConfigField::OmPort, 1024, 65535, "OM Port must be between 1024 and 65535" };
constexpr RangeCheck kPinCheck { ConfigField::Pin, 1, 999999999, "PIN code must be between 1 and 999999999" };

// Keeps at most length characters: "1234567890" cut at 9 gives "123456789", and a length past the
// end keeps the whole text.
std::string Cut(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, length));
}

// LeadingInt's result taken as unsigned: empty or non-numeric text gives 0, and "-1" gives
// 4294967295.
std::uint32_t FieldValue(const ConfigEdit& edit)
{
    return static_cast<std::uint32_t>(LeadingInt(edit.text));
}

} // namespace

// The order here (user number, OM port, PIN, then MCC, MNC, SSI) is not the order in which
// ValidateInput picks the first failure.
std::vector<const char*> CConfigWindowModel::Messages()
{
    std::vector<const char*> messages = { kUserNumberCheck.message, kOmPortCheck.message, kPinCheck.message };
    for (const RangeCheck& check : kTsiChecks)
        messages.push_back(check.message);
    return messages;
}

std::string ConfigWindowTitle(const KorvaldenApiUserInformation* user)
{
    return OwnIdentityWindowTitle(user, "Configuration");
}

// Each edit's length is the digit count of its check's upper bound: SSI 8 for 16777215, MNC 5 for
// 16383, MCC 4 for 1023, user number 7, OM port 5 for 65535, PIN 9. The gateway address text stays
// hidden until ApplyAccessLevel shows it at level 0.
CConfigWindowModel::CConfigWindowModel(ILocalConfiguration& store, std::uint32_t accessLevel)
    : m_store(store)
    , m_accessLevel(accessLevel)
{
    EditOf(ConfigField::Ssi).maxLength = 8;
    EditOf(ConfigField::Mnc).maxLength = 5;
    EditOf(ConfigField::Mcc).maxLength = 4;
    EditOf(ConfigField::UserNumber).maxLength = 7;
    EditOf(ConfigField::OmPort).maxLength = 5;
    EditOf(ConfigField::Pin).maxLength = 9;
    for (ConfigGatewayRow& row : m_gateways) {
        row.addressText.visible = false;
        row.addressText.maxLength = 15;
        row.description.maxLength = kGatewayDescriptionLength;
    }
}

// Revalidates after every change, so Message and OkEnabled follow each keystroke.
void CConfigWindowModel::SetFieldText(ConfigField field, std::string_view text)
{
    ConfigEdit& edit = EditOf(field);
    edit.text = Cut(text, edit.maxLength);
    ValidateInput();
}

// When the store cannot be read, every field keeps its state and only ApplyAccessLevel runs.
void CConfigWindowModel::Reload()
{
    LocalConfiguration values;
    if (m_store.GetLocalConfiguration(values)) {
        m_loaded = values;
        // A set prompt flag wins over the identity kind; only without it does the kind pick TSI
        // (nonzero) or user number.
        if (values.identityPrompt != 0)
            m_identityMode = IdentityMode::UserPrompted;
        else
            m_identityMode = values.identityKind != 0 ? IdentityMode::Tsi : IdentityMode::UserNumber;
        ShowConfiguration(values);
        // SetIdentityMode reads the store again and validates with the previous PIN mode; the
        // ValidateInput further down repeats the checks once the PIN mode is known.
        SetIdentityMode(m_identityMode);

        EditOf(ConfigField::OmPort).text = Cut(std::to_string(values.omPort), EditOf(ConfigField::OmPort).maxLength);

        ConfigEdit& pin = EditOf(ConfigField::Pin);
        // Stored 0 means prompt; anything above kMaxPinCode means no PIN (Save writes 0xFFFFFFFF
        // for it); otherwise, for example 1234, the text "1234" in Code mode.
        if (values.pin == 0) {
            m_pinMode = PinMode::Prompt;
            pin.text.clear();
        } else if (values.pin > kMaxPinCode) {
            m_pinMode = PinMode::NoPin;
            pin.text.clear();
        } else {
            m_pinMode = PinMode::Code;
            pin.text = Cut(std::to_string(values.pin), pin.maxLength);
        }
        // Only Code mode's PIN field can be edited.
        pin.look.SetEnabled(m_pinMode == PinMode::Code);
        ValidateInput();

        for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
            const LocalConfigurationGateway& gateway = values.gateways[n];
            ConfigGatewayRow& row = m_gateways[n];
            // An address of 0 marks an unused row, whose check, address and description are all
            // cleared.
            const bool used = gateway.ipv4 != 0;
            row.checked = used;
            row.address = used ? std::optional<std::uint32_t>(gateway.ipv4) : std::nullopt;
            row.addressEnabled = used;
            row.addressText.text = used ? std::string(FormatIpAddress(gateway.ipv4).View()) : std::string();
            row.description.text = used ? Cut(gateway.description, row.description.maxLength) : std::string();
            row.description.look.SetEnabled(used);
            // The address text is always read-only; it only appears in the address control's place
            // at level 0.
            row.addressText.look.SetReadOnly(true);
        }
    }
    ApplyAccessLevel();
}

// Writes all four identity edits whatever the mode, so hidden edits still hold the stored values
// that Save writes back.
void CConfigWindowModel::ShowConfiguration(const LocalConfiguration& values)
{
    m_identityLabel = values.identityKind != 0 ? "TSI:" : "User No.:";
    const auto show = [this](ConfigField field, std::uint32_t value) {
        EditOf(field).text = Cut(std::to_string(value), EditOf(field).maxLength);
    };
    show(ConfigField::Ssi, values.ssi);
    show(ConfigField::Mnc, values.mnc);
    show(ConfigField::Mcc, values.mcc);
    show(ConfigField::UserNumber, values.userNumber);
}

// Reads the store again so that UserPrompted shows the current stored identity; if the read fails,
// the previous m_loaded stays.
void CConfigWindowModel::SetIdentityMode(IdentityMode mode)
{
    m_identityMode = mode;
    LocalConfiguration values;
    if (m_store.GetLocalConfiguration(values))
        m_loaded = values;
    ShowIdentityMode();
    ValidateInput();
}

// showTsi picks which identity edits are visible and applies enabled only to the visible ones;
// hidden edits keep their enabled state.
void CConfigWindowModel::ShowIdentityMode()
{
    const auto showTsi = [this](bool tsi, bool enabled) {
        for (ConfigField field : { ConfigField::Mcc, ConfigField::Mnc, ConfigField::Ssi }) {
            EditOf(field).visible = tsi;
            if (tsi)
                EditOf(field).look.SetEnabled(enabled);
        }
        m_separatorsVisible = tsi;
        ConfigEdit& userNumber = EditOf(ConfigField::UserNumber);
        userNumber.visible = !tsi;
        if (!tsi)
            userNumber.look.SetEnabled(enabled);
        m_identityLabel = tsi ? "TSI:" : "User No.:";
    };
    switch (m_identityMode) {
    case IdentityMode::UserNumber:
        showTsi(false, true);
        break;
    case IdentityMode::Tsi:
        showTsi(true, true);
        break;
    // Refilling from m_loaded discards typed identity text, and the stored kind picks TSI or user
    // number, both disabled.
    case IdentityMode::UserPrompted:
        // The configured identity, shown but not editable.
        ShowConfiguration(m_loaded);
        showTsi(m_loaded.identityKind != 0, false);
        break;
    }
}

// The PIN text stays when leaving Code mode; Save only writes it back in Code mode.
void CConfigWindowModel::SetPinMode(PinMode mode)
{
    m_pinMode = mode;
    EditOf(ConfigField::Pin).look.SetEnabled(mode == PinMode::Code);
    ValidateInput();
}

// Each check sets its edit's look, and the first failing one sets the message, in the order
// identity, OM port, PIN. For example, OM port "1023" gives "OM Port must be between 1024 and
// 65535" and disables OK. UserPrompted has no identity check, and skipped edits keep whatever look
// they had.
void CConfigWindowModel::ValidateInput()
{
    std::string message;
    const auto check = [&](const RangeCheck& c) {
        ConfigEdit& edit = EditOf(c.field);
        const bool valid = CheckRange(edit.text, c.min, c.max);
        edit.look.SetValid(valid);
        // Only the first failure's message is kept.
        if (!valid && message.empty())
            message = c.message;
    };
    if (m_identityMode == IdentityMode::UserNumber)
        check(kUserNumberCheck);
    if (m_identityMode == IdentityMode::Tsi) {
        for (const RangeCheck& c : kTsiChecks)
            check(c);
    }
    check(kOmPortCheck);
    if (m_pinMode == PinMode::Code)
        check(kPinCheck);
    m_okEnabled = message.empty();
    m_message = message;
}

// at() throws std::out_of_range for n at or beyond kLocalGatewayCount. Unchecking keeps the
// address and description in the row, but Save writes an unchecked row as empty.
void CConfigWindowModel::SetGatewayChecked(std::size_t n, bool checked)
{
    ConfigGatewayRow& row = m_gateways.at(n);
    row.checked = checked;
    row.addressEnabled = checked;
    row.description.look.SetEnabled(checked);
}

// Stored as given; a checked row with no address saves as 0, which Reload reads as an unused row.
void CConfigWindowModel::SetGatewayAddress(std::size_t n, std::optional<std::uint32_t> address)
{
    m_gateways.at(n).address = address;
}

void CConfigWindowModel::SetGatewayDescription(std::size_t n, std::string_view text)
{
    ConfigEdit& description = m_gateways.at(n).description;
    description.text = Cut(text, description.maxLength);
}

// Starts from m_loaded, so stored fields this model does not edit keep their values. All five
// numeric edits are written whatever the mode, hidden ones included.
bool CConfigWindowModel::Save()
{
    LocalConfiguration values = m_loaded;
    values.ssi = FieldValue(Edit(ConfigField::Ssi));
    values.mnc = FieldValue(Edit(ConfigField::Mnc));
    values.mcc = FieldValue(Edit(ConfigField::Mcc));
    values.userNumber = FieldValue(Edit(ConfigField::UserNumber));
    values.omPort = FieldValue(Edit(ConfigField::OmPort));
    switch (m_pinMode) {
    case PinMode::Prompt:
        values.pin = 0;
        break;
    case PinMode::NoPin:
        values.pin = 0xFFFFFFFF;
        break;
    case PinMode::Code:
        values.pin = FieldValue(Edit(ConfigField::Pin));
        break;
    }
    switch (m_identityMode) {
    case IdentityMode::UserNumber:
        values.identityPrompt = 0;
        values.identityKind = 0;
        break;
    case IdentityMode::Tsi:
        values.identityPrompt = 0;
        values.identityKind = 1;
        break;
    case IdentityMode::UserPrompted:
        // The kind stays the configured one, which this mode shows.
        values.identityPrompt = 1;
        break;
    }
    for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
        const ConfigGatewayRow& row = m_gateways[n];
        LocalConfigurationGateway& gateway = values.gateways[n];
        // Unchecked rows and blank addresses both become 0 and an empty description.
        gateway.ipv4 = row.checked ? row.address.value_or(0) : 0;
        gateway.description = row.checked ? row.description.text : std::string();
    }
    // The model's state is the same whether the store accepts the values or not.
    return m_store.SetLocalConfiguration(values);
}

// Reloads even after a failed save, so the window shows what the store holds.
bool CConfigWindowModel::Apply()
{
    const bool saved = Save();
    Reload();
    return saved;
}

// Any nonzero level leaves every control as it is. At level 0 all edits become read-only, the
// radios and gateway checks are disabled, and each row's address text is shown in place of the
// address control.
void CConfigWindowModel::ApplyAccessLevel()
{
    if (m_accessLevel != 0)
        return;
    for (ConfigEdit& edit : m_edits)
        edit.look.SetReadOnly(true);
    m_radiosEnabled = false;
    for (ConfigGatewayRow& row : m_gateways) {
        row.checkEnabled = false;
        row.addressVisible = false;
        row.addressText.visible = true;
        row.description.look.SetReadOnly(true);
    }
}
