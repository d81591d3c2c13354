// The configuration window's model over a fake configuration: what a reload
// shows per identity and PIN mode, the checks and their first message, what
// a save writes, and the read-only level.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/logic/ConfigWindowModel.h"

namespace {

// An in-memory ILocalConfiguration. A read copies values out only while available is true;
// otherwise it leaves the caller's struct alone and returns false. Each write is counted and
// replaces values.
class CFakeConfiguration : public ILocalConfiguration {
public:
    LocalConfiguration values;
    int sets = 0;
    bool available = true;

    bool GetLocalConfiguration(LocalConfiguration& out) override
    {
        if (available)
            out = values;
        return available;
    }
    bool SetLocalConfiguration(const LocalConfiguration& in) override
    {
        ++sets;
        values = in;
        return true;
    }
};

// identityKind 1 loads as TSI mode, as IdentityModesShowTheirFields checks. Gateways 0 and 3 get
// addresses and so load checked, the rest keep address 0 and load unchecked, and every row gets
// port 42380.
LocalConfiguration TsiConfiguration()
{
    LocalConfiguration c;
    c.ssi = 4711;
    c.mnc = 1;
    c.mcc = 262;
    c.omPort = 42382;
    c.pin = 123456;
    c.userNumber = 7654321;
    c.identityKind = 1;
    for (std::size_t n = 0; n < kLocalGatewayCount; ++n)
        c.gateways[n].port = 42380;
    c.gateways[0].ipv4 = 0xC0A80001;
    c.gateways[0].description = "Main";
    c.gateways[3].ipv4 = 0x0A000002;
    c.gateways[3].description = "Backup";
    return c;
}

class ConfigModel : public ::testing::Test {
protected:
    CFakeConfiguration store;
    // Access level 1, at which the fields stay editable. store is declared first, so it exists
    // before the model that is built on it.
    CConfigWindowModel model { store, 1 };

    // The values must be in the store before Reload, because Reload reads them from there.
    void Load(const LocalConfiguration& values)
    {
        store.values = values;
        model.Reload();
    }
    const ConfigEdit& Edit(ConfigField field) { return model.Edit(field); }
};

TEST_F(ConfigModel, PinModesFromTheConfiguredPin)
{
    const struct {
        std::uint32_t pin;
        PinMode mode;
        const char* text;
    } cases[] = {
        { 0, PinMode::Prompt, "" },
        { 0xFFFFFFFF, PinMode::NoPin, "" },
        { 1000000000, PinMode::NoPin, "" },
        { 999999999, PinMode::Code, "999999999" },
        { 1, PinMode::Code, "1" },
    };
    // 0 prompts for the PIN, and 0xFFFFFFFF or anything above 999999999 means no PIN. 1 to
    // 999999999 is a code, and only a code is shown in the field.
    for (const auto& c : cases) {
        LocalConfiguration values = TsiConfiguration();
        values.pin = c.pin;
        Load(values);
        EXPECT_EQ(model.GetPinMode(), c.mode) << c.pin;
        EXPECT_EQ(Edit(ConfigField::Pin).text, c.text) << "the PIN field holds the PIN only in code mode";
        EXPECT_EQ(Edit(ConfigField::Pin).look.IsEnabled(), c.mode == PinMode::Code);
        // OK stays enabled in every mode, since the empty PIN field is checked only in code mode.
        EXPECT_TRUE(model.OkEnabled());
    }
}

TEST_F(ConfigModel, IdentityModesShowTheirFields)
{
    Load(TsiConfiguration());
    EXPECT_EQ(model.GetIdentityMode(), IdentityMode::Tsi);
    EXPECT_EQ(model.IdentityLabel(), "TSI:");
    EXPECT_TRUE(Edit(ConfigField::Mcc).visible && Edit(ConfigField::Mnc).visible && Edit(ConfigField::Ssi).visible);
    EXPECT_TRUE(model.SeparatorsVisible());
    EXPECT_FALSE(Edit(ConfigField::UserNumber).visible);
    EXPECT_EQ(Edit(ConfigField::Mcc).text, "262");
    EXPECT_EQ(Edit(ConfigField::Mnc).text, "1");
    EXPECT_EQ(Edit(ConfigField::Ssi).text, "4711");
    EXPECT_EQ(Edit(ConfigField::OmPort).text, "42382");

    // Switching the mode alone, with no reload, hides the TSI fields and shows the user number
    // field.
    model.SetIdentityMode(IdentityMode::UserNumber);
    EXPECT_EQ(model.IdentityLabel(), "User No.:");
    EXPECT_FALSE(Edit(ConfigField::Mcc).visible || Edit(ConfigField::Mnc).visible || Edit(ConfigField::Ssi).visible);
    EXPECT_FALSE(model.SeparatorsVisible());
    EXPECT_TRUE(Edit(ConfigField::UserNumber).visible);
    EXPECT_TRUE(Edit(ConfigField::UserNumber).look.IsEnabled());

    LocalConfiguration prompted = TsiConfiguration();
    // With the prompt set, the configured identity is shown but greyed, and identityKind decides
    // which field shows.
    prompted.identityPrompt = 1;
    Load(prompted);
    EXPECT_EQ(model.GetIdentityMode(), IdentityMode::UserPrompted);
    EXPECT_TRUE(Edit(ConfigField::Ssi).visible) << "the configured TSI, shown";
    EXPECT_FALSE(Edit(ConfigField::Ssi).look.IsEnabled()) << "and not editable";
    EXPECT_EQ(Edit(ConfigField::Ssi).look.Background(), FieldColour::ButtonFace);
    EXPECT_FALSE(Edit(ConfigField::UserNumber).visible);

    prompted.identityKind = 0;
    Load(prompted);
    EXPECT_TRUE(Edit(ConfigField::UserNumber).visible);
    EXPECT_FALSE(Edit(ConfigField::UserNumber).look.IsEnabled());
    EXPECT_EQ(Edit(ConfigField::UserNumber).text, "7654321");
    EXPECT_FALSE(Edit(ConfigField::Ssi).visible);
}

TEST_F(ConfigModel, ChecksGiveTheFirstMessageAndColourEveryTestedField)
{
    Load(TsiConfiguration());
    // Both MCC and MNC fail, but the message names only MCC, the first check; each failing field
    // is still coloured.
    model.SetFieldText(ConfigField::Mcc, "0");
    model.SetFieldText(ConfigField::Mnc, "0");
    EXPECT_EQ(model.Message(), "MCC must be between 1 and 1023");
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_EQ(Edit(ConfigField::Mcc).look.Background(), FieldColour::Invalid);
    EXPECT_EQ(Edit(ConfigField::Mnc).look.Background(), FieldColour::Invalid);
    EXPECT_EQ(Edit(ConfigField::Ssi).look.Background(), FieldColour::Window);

    // Fixing MCC moves the message on to the next failing check and restores MCC's colour.
    model.SetFieldText(ConfigField::Mcc, "1023");
    EXPECT_EQ(model.Message(), "MNC must be between 1 and 16383");
    EXPECT_EQ(Edit(ConfigField::Mcc).look.Background(), FieldColour::Window) << "valid again at once";
    model.SetFieldText(ConfigField::Mnc, "16383");
    model.SetFieldText(ConfigField::Ssi, "16777216");
    EXPECT_EQ(model.Message(), "SSI must be between 1 and 16777215");
    model.SetFieldText(ConfigField::Ssi, "16777215");
    EXPECT_EQ(model.Message(), "");
    EXPECT_TRUE(model.OkEnabled());

    const struct {
        const char* port;
        const char* message;
    } ports[] = {
        { "1023", "OM Port must be between 1024 and 65535" },
        { "1024", "" },
        { "65535", "" },
        { "", "OM Port must be between 1024 and 65535" },
    };
    // Both ends of the port range pass and an empty text fails. OK is enabled exactly when the
    // message is empty.
    for (const auto& c : ports) {
        model.SetFieldText(ConfigField::OmPort, c.port);
        EXPECT_EQ(model.Message(), c.message) << c.port;
        EXPECT_EQ(model.OkEnabled(), *c.message == '\0');
    }
    // Six characters are cut to five, leaving 65535, which is a valid port.
    model.SetFieldText(ConfigField::OmPort, "655350");
    EXPECT_EQ(Edit(ConfigField::OmPort).text, "65535") << "the edit takes five characters";

    model.SetPinMode(PinMode::Code);
    model.SetFieldText(ConfigField::Pin, "");
    EXPECT_EQ(model.Message(), "PIN code must be between 1 and 999999999");
    model.SetPinMode(PinMode::NoPin);
    EXPECT_EQ(model.Message(), "");

    // The user number is checked before the port, so with both invalid, its message wins.
    model.SetIdentityMode(IdentityMode::UserNumber);
    model.SetFieldText(ConfigField::UserNumber, "0");
    model.SetFieldText(ConfigField::OmPort, "1");
    EXPECT_EQ(model.Message(), "User no. must be between 1 and 9999999") << "the identity's message comes first";
    // MCC 0 no longer counts once the TSI fields are hidden.
    model.SetFieldText(ConfigField::Mcc, "0");
    model.SetFieldText(ConfigField::UserNumber, "9999999");
    EXPECT_EQ(model.Message(), "OM Port must be between 1024 and 65535") << "hidden TSI fields are not tested";
    // MCC still holds 0, yet OK ends up enabled: in prompted mode the identity fields are not
    // checked.
    model.SetIdentityMode(IdentityMode::UserPrompted);
    model.SetFieldText(ConfigField::OmPort, "2000");
    EXPECT_TRUE(model.OkEnabled());
}

TEST_F(ConfigModel, SaveWritesEveryFieldByMode)
{
    Load(TsiConfiguration());
    model.SetIdentityMode(IdentityMode::UserNumber);
    model.SetFieldText(ConfigField::UserNumber, "1234567");
    model.SetPinMode(PinMode::NoPin);
    model.SetFieldText(ConfigField::OmPort, "5000");
    // Ok saves, as the store's values below show.
    ASSERT_TRUE(model.Ok());
    const LocalConfiguration& saved = store.values;
    // User number mode writes no prompt and kind 0, keeps the hidden TSI values, and NoPin writes
    // 0xFFFFFFFF.
    EXPECT_EQ(saved.identityPrompt, 0);
    EXPECT_EQ(saved.identityKind, 0);
    EXPECT_EQ(saved.userNumber, 1234567u);
    EXPECT_EQ(saved.ssi, 4711u) << "the hidden TSI values are saved too";
    EXPECT_EQ(saved.mnc, 1u);
    EXPECT_EQ(saved.mcc, 262u);
    EXPECT_EQ(saved.pin, 0xFFFFFFFFu);
    EXPECT_EQ(saved.omPort, 5000u);

    model.SetPinMode(PinMode::Code);
    // Leading zeros are dropped, so 0042 is stored as 42, and the user number from the previous
    // save stays.
    model.SetFieldText(ConfigField::Pin, "0042");
    model.SetIdentityMode(IdentityMode::Tsi);
    ASSERT_TRUE(model.Save());
    EXPECT_EQ(store.values.pin, 42u);
    EXPECT_EQ(store.values.identityKind, 1);
    EXPECT_EQ(store.values.userNumber, 1234567u);

    // Prompt mode writes PIN 0, and the prompted identity keeps kind 1 from the TSI save just
    // before it.
    model.SetPinMode(PinMode::Prompt);
    model.SetIdentityMode(IdentityMode::UserPrompted);
    ASSERT_TRUE(model.Save());
    EXPECT_EQ(store.values.pin, 0u);
    EXPECT_EQ(store.values.identityPrompt, 1);
    EXPECT_EQ(store.values.identityKind, 1) << "the prompted identity keeps the configured kind";
}

TEST_F(ConfigModel, GatewayRows)
{
    Load(TsiConfiguration());
    const ConfigGatewayRow& used = model.Gateway(0);
    EXPECT_TRUE(used.checked);
    EXPECT_EQ(used.address, 0xC0A80001u);
    EXPECT_TRUE(used.addressEnabled);
    EXPECT_EQ(used.addressText.text, "192.168.0.1");
    EXPECT_TRUE(used.addressText.look.IsReadOnly());
    EXPECT_FALSE(used.addressText.visible);
    EXPECT_EQ(used.description.text, "Main");
    // A row with address 0 loads unchecked, with no address and its controls disabled.
    const ConfigGatewayRow& unused = model.Gateway(1);
    EXPECT_FALSE(unused.checked);
    EXPECT_FALSE(unused.address.has_value()) << "a blank address control";
    EXPECT_FALSE(unused.addressEnabled);
    EXPECT_FALSE(unused.description.look.IsEnabled());

    model.SetGatewayChecked(3, false);
    EXPECT_FALSE(model.Gateway(3).addressEnabled);
    EXPECT_FALSE(model.Gateway(3).description.look.IsEnabled());
    model.SetGatewayChecked(5, true);
    EXPECT_TRUE(model.Gateway(5).addressEnabled);
    // Descriptions are cut to 24 characters.
    model.SetGatewayDescription(5, "A description longer than twenty-four");
    EXPECT_EQ(model.Gateway(5).description.text, "A description longer tha");
    // Row 6 gets an address and a description, then is unchecked before the save.
    model.SetGatewayChecked(6, true);
    model.SetGatewayAddress(6, 0x01020304);
    model.SetGatewayDescription(6, "Six");
    model.SetGatewayChecked(6, false);
    ASSERT_TRUE(model.Save());

    // An unchecked row is saved with address 0 and no description, whatever was typed. A checked
    // row with a blank address saves 0 but keeps its description, and ports are left as they were.
    const auto& g = store.values.gateways;
    EXPECT_EQ(g[0].ipv4, 0xC0A80001u);
    EXPECT_EQ(g[3].ipv4, 0u) << "unchecked: not used";
    EXPECT_EQ(g[3].description, "");
    EXPECT_EQ(g[5].ipv4, 0u) << "checked with a blank address: not used";
    EXPECT_EQ(g[5].description, "A description longer tha");
    EXPECT_EQ(g[6].ipv4, 0u);
    EXPECT_EQ(g[6].description, "");
    EXPECT_EQ(g[0].port, 42380u);
}

TEST_F(ConfigModel, ApplySavesAndShowsWhatIsStoredNow)
{
    Load(TsiConfiguration());
    model.SetFieldText(ConfigField::OmPort, "2000");
    store.values.gateways[9].ipv4 = 0x7F000001; // changed meanwhile through another path
    ASSERT_TRUE(model.Apply());
    // Apply writes once, and the window's own rows win, so gateway 9 goes back to 0; only a Reload
    // shows the store's newer values.
    EXPECT_EQ(store.sets, 1);
    EXPECT_EQ(store.values.omPort, 2000u);
    EXPECT_EQ(store.values.gateways[9].ipv4, 0u) << "the window's rows are saved, as shown before";

    store.values.gateways[9].ipv4 = 0x7F000001;
    store.values.gateways[9].description = "Local";
    model.Reload();
    EXPECT_TRUE(model.Gateway(9).checked);
    EXPECT_EQ(model.Gateway(9).addressText.text, "127.0.0.1");
    EXPECT_EQ(model.Gateway(9).description.text, "Local");
}

TEST_F(ConfigModel, AccessLevelZeroIsReadOnly)
{
    // Built on the same store at level 0; the Reload below reads the values set on the next line.
    CConfigWindowModel readOnly(store, 0);
    store.values = TsiConfiguration();
    readOnly.Reload();
    // At level 0 every edit is read-only in the button face colour, and the mode radios are
    // disabled. Each gateway row shows the address text instead of the address control, with its
    // check disabled.
    for (ConfigField field : { ConfigField::Ssi, ConfigField::Mnc, ConfigField::Mcc, ConfigField::UserNumber,
             ConfigField::OmPort, ConfigField::Pin }) {
        EXPECT_TRUE(readOnly.Edit(field).look.IsReadOnly());
        EXPECT_EQ(readOnly.Edit(field).look.Background(), FieldColour::ButtonFace);
    }
    EXPECT_FALSE(readOnly.RadiosEnabled());
    for (std::size_t n = 0; n < kLocalGatewayCount; ++n) {
        const ConfigGatewayRow& row = readOnly.Gateway(n);
        EXPECT_FALSE(row.checkEnabled);
        EXPECT_FALSE(row.addressVisible);
        EXPECT_TRUE(row.addressText.visible);
        EXPECT_TRUE(row.description.look.IsReadOnly());
    }

    // The fixture's level-1 model on the same values, for contrast.
    Load(TsiConfiguration());
    EXPECT_TRUE(model.RadiosEnabled()) << "level 1 changes nothing";
    EXPECT_FALSE(model.Edit(ConfigField::Ssi).look.IsReadOnly());
    EXPECT_TRUE(model.Gateway(0).addressVisible);
}

TEST_F(ConfigModel, WithoutAConfigurationOnlyTheAccessLevelApplies)
{
    // The read fails, so no values reach the model, but level 0 still disables the radios.
    store.available = false;
    CConfigWindowModel readOnly(store, 0);
    readOnly.Reload();
    EXPECT_FALSE(readOnly.RadiosEnabled());
    EXPECT_EQ(readOnly.Edit(ConfigField::OmPort).text, "");
}

TEST(ConfigTitle, UserNumberOrSsi)
{
    // Without user information the title is bare. With it, the SSI is shown until the long user
    // number is marked dialled, and then its digits are shown instead.
    EXPECT_EQ(ConfigWindowTitle(nullptr), "Configuration");
    KorvaldenApiUserInformation user {};
    user.ownSsi = 4711;
    EXPECT_EQ(ConfigWindowTitle(&user), "SSI: 4711 - Configuration");
    user.longUserNumber.kind = TETRA_ADDRESS_DIALLED;
    user.longUserNumber.u.dialled.count = 7;
    std::memcpy(user.longUserNumber.u.dialled.digits, "1234567", 7);
    EXPECT_EQ(ConfigWindowTitle(&user), "1234567 - Configuration");
    // A count beyond the buffer is read as at most 24 digits.
    user.longUserNumber.u.dialled.count = 200; // never beyond the 24 characters
    std::memset(user.longUserNumber.u.dialled.digits, '9', 24);
    EXPECT_EQ(ConfigWindowTitle(&user), std::string(24, '9') + " - Configuration");
}

} // namespace
