// What the configuration window shows and does, without the window: the
// window forwards its clicks and edits here and then paints every control
// from the state below.
//
//   CConfigWindowModel model(host, accessLevel);
//   model.Reload();                 // on every showing
//   model.SetFieldText(ConfigField::OmPort, "1023");
//   model.Message();                // "OM Port must be between 1024 and 65535"
//   model.Apply();                  // only while OkEnabled()
//
// The PIN stays in the PIN field of PIN mode 2 and nowhere else: no title,
// message or other field carries it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/logic/FieldLook.h"
#include "gui/logic/LocalConfiguration.h"
#include "korvalden/KorvaldenApi.h"

enum class IdentityMode : std::uint8_t {
    UserPrompted = 0,
    UserNumber = 1,
    Tsi = 2,
};

enum class PinMode : std::uint8_t {
    Prompt = 0,
    NoPin = 1,
    Code = 2,
};

// The six checked edits.
enum class ConfigField : std::uint8_t {
    Ssi,
    Mnc,
    Mcc,
    UserNumber,
    OmPort,
    Pin,
};
inline constexpr std::size_t kConfigFieldCount = 6;

struct ConfigEdit {
    std::string text;
    std::size_t maxLength = 0; // the edit takes no more characters
    CFieldLook look;
    bool visible = true;
};

struct ConfigGatewayRow {
    bool checked = false;
    bool checkEnabled = true;
    std::optional<std::uint32_t> address; // none: the address control is blank
    bool addressEnabled = true;
    bool addressVisible = true;
    ConfigEdit addressText; // read-only, shown in the address's place at level 0
    ConfigEdit description;
};

// "<long user number or SSI: n> - Configuration", or "Configuration" alone
// without user information (null).
std::string ConfigWindowTitle(const KorvaldenApiUserInformation* user);

class CConfigWindowModel {
public:
    // At access level 0 the window is read-only.
    CConfigWindowModel(ILocalConfiguration& store, std::uint32_t accessLevel);

    IdentityMode GetIdentityMode() const { return m_identityMode; }
    PinMode GetPinMode() const { return m_pinMode; }
    bool RadiosEnabled() const { return m_radiosEnabled; }
    const ConfigEdit& Edit(ConfigField field) const { return m_edits[Index(field)]; }
    const ConfigGatewayRow& Gateway(std::size_t n) const { return m_gateways.at(n); }
    // "User No.:" or "TSI:".
    const std::string& IdentityLabel() const { return m_identityLabel; }
    // The two ":" between MCC, MNC and SSI.
    bool SeparatorsVisible() const { return m_separatorsVisible; }
    // The first failing check's message, or empty.
    const std::string& Message() const { return m_message; }
    // Every message Message() may give.
    static std::vector<const char*> Messages();
    // OK and Apply.
    bool OkEnabled() const { return m_okEnabled; }

    void Reload();
    void SetIdentityMode(IdentityMode mode);
    void SetPinMode(PinMode mode);
    // An edit's text, cut at its length as the edit does.
    void SetFieldText(ConfigField field, std::string_view text);
    void SetGatewayChecked(std::size_t n, bool checked);
    void SetGatewayAddress(std::size_t n, std::optional<std::uint32_t> address);
    void SetGatewayDescription(std::size_t n, std::string_view text);

    bool Save();
    // OK saves (the window then hides); Apply saves and reloads.
    bool Ok() { return Save(); }
    bool Apply();

private:
    static std::size_t Index(ConfigField field) { return static_cast<std::size_t>(field); }
    ConfigEdit& EditOf(ConfigField field) { return m_edits[Index(field)]; }
    void ShowConfiguration(const LocalConfiguration& values);
    void ShowIdentityMode();
    void ValidateInput();
    void ApplyAccessLevel();

    ILocalConfiguration& m_store;
    std::uint32_t m_accessLevel;
    LocalConfiguration m_loaded;
    IdentityMode m_identityMode = IdentityMode::UserPrompted;
    PinMode m_pinMode = PinMode::Prompt;
    bool m_radiosEnabled = true;
    std::array<ConfigEdit, kConfigFieldCount> m_edits {};
    std::array<ConfigGatewayRow, kLocalGatewayCount> m_gateways {};
    std::string m_identityLabel = "User no./TSI:";
    bool m_separatorsVisible = true;
    std::string m_message;
    bool m_okEnabled = true;
};
