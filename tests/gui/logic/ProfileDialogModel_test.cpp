// The profile dialog's model: what it shows for a record, the checks in
// their order, what it reads back, the three looks, Refresh and the marks,
// and the sends of OK and Apply.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "FakeRegister.h"
#include "gui/logic/ProfileDialogModel.h"

using namespace guitest;

namespace {

// The console SSI registered in SetUp; through its profile 10 and that profile's home organization
// 3 the model gets the allowed profile range 10 to 40.
constexpr std::uint32_t kOwnSsi = 5001;

// One call of the send callback: the edited record and the record loaded when the dialog opened.
struct Sent {
    ProfileRecord edited;
    ProfileRecord loaded;
};

class ProfileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Organization 3's profile range 10 to 40 is the range every number message quotes.
        OrganizationRecord& own = records.AddOrganization(3, "Own organization");
        own.profileLow = 10;
        own.profileHigh = 40;
        // Organization 4 exists only so the home-organization cases can list a real organization.
        records.AddOrganization(4, "Neighbours");
        ProfileRecord& home = records.AddProfile(10, "Operators");
        home.homeOrganization = 3;
        // Links kOwnSsi to profile 10, which belongs to organization 3, completing the chain the
        // range lookup follows.
        records.AddSsi(kOwnSsi, SSI_KIND_APPLICATION, 77, "Console").profile = 10;
        // The profile most tests open. Timeout 5, late entry 255 (shown as Disabled) and priority
        // 3 (shown as "03 Low priority") are the values they check.
        ProfileRecord& shown = records.AddProfile(12, "Field crews");
        shown.homeOrganization = 3;
        shown.groupInactivityTimeout = 5;
        shown.lateEntryTimer = 255;
        shown.callPriority = 3;
    }

    // Builds a model whose send callback records each call in sent and returns sendResult. The
    // lambda captures this, so the fixture must outlive the model.
    CProfileDialogModel Model(bool editable = true, std::uint32_t level = 1)
    {
        CProfileDialogModel model(records, level, [this](const ProfileRecord& edited, const ProfileRecord& loaded) {
            sent.push_back({ edited, loaded });
            return sendResult;
        });
        model.SetEditable(editable);
        return model;
    }

    CFakeRegister records;
    std::vector<Sent> sent;
    // Tests set this to false to make the send report failure.
    bool sendResult = true;
};

// PTT timeouts are typed in seconds with at most one decimal and held in tenths from 1 to 250. "0"
// is 0 tenths and "25.1" is 251, both out of range; "1.25" has two decimals, and a lone dot, a
// comma, a sign or an empty text are rejected.
TEST_F(ProfileDialog, PttTimeoutTexts)
{
    struct Case {
        const char* text;
        int tenths; // -1: invalid
    };
    const Case cases[] = {
        { "0.1", 1 },
        { "25.0", 250 },
        { ".5", 5 },
        { "25", 250 },
        { "3.", 30 },
        { "0", -1 },
        { "25.1", -1 },
        { "1.25", -1 },
        { "1..2", -1 },
        { "1,5", -1 },
        { "", -1 },
        { ".", -1 },
        { "-1", -1 },
        { "99999999999", -1 },
    };
    for (const Case& c : cases) {
        const auto tenths = ParsePttTimeout(c.text);
        // Invalid parses map to -1 so a single comparison covers both outcomes.
        EXPECT_EQ(tenths.has_value() ? static_cast<int>(*tenths) : -1, c.tenths) << c.text;
    }
    // Formatting always writes one decimal, so 5 tenths gives "0.5" and 250 gives "25.0".
    EXPECT_EQ(FormatPttTimeout(5), "0.5");
    EXPECT_EQ(FormatPttTimeout(250), "25.0");
}

TEST_F(ProfileDialog, ShowsTheRecord)
{
    ProfileRecord& profile = records.profiles[12];
    // Gateway 2 set to 17 shows checked with its number; gateway 1, left at 0, shows unchecked,
    // empty and disabled.
    profile.voiceGateway2 = 17;
    profile.dispatcherUserNumber = 1234567;
    profile.dnsServer = 0x0A000102;
    // The PTT timeout is kept in this field in tenths: 15 selects the value radio and shows "1.5"
    // with the spin at 15.
    profile.individualInactivityTimeout = 15;
    // A maximum call duration of 0 selects the first radio and leaves the edit empty and disabled.
    profile.maxCallDuration = 0;
    profile.maxPttDuration = 60;
    // The low part is the number shown and the top byte the count of x digits after it, so (3 <<
    // 24) | 42 shows as "42xxx".
    profile.shortNumberFormat = (3u << 24) | 42;
    profile.flags = 0x1 | 0x4 | 0x20;
    profile.cellMap[0] = 1;
    // A class mask of 0 is summarised as "MS controlled"; the setup test shows 0x8000 as "Profile
    // controlled".
    profile.subscriberClassMask = 0;
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);

    EXPECT_EQ(model.Title(), "Change Profile");
    EXPECT_EQ(model.Edit(ProfileEditId::Number).text, "12");
    EXPECT_TRUE(model.Edit(ProfileEditId::Number).look.IsReadOnly());
    EXPECT_EQ(model.Edit(ProfileEditId::Description).text, "Field crews");
    EXPECT_EQ(model.Edit(ProfileEditId::HomeOrganization).text, "3");
    EXPECT_EQ(model.Edit(ProfileEditId::HomeOrganizationText).text, "Own organization");
    EXPECT_EQ(model.Edit(ProfileEditId::ShortNumber).text, "42xxx");
    EXPECT_EQ(model.Edit(ProfileEditId::AssociatedOrgs).text, "Yes");
    EXPECT_EQ(model.Edit(ProfileEditId::ServiceRestrictions).text, "No");
    EXPECT_EQ(model.Edit(ProfileEditId::GroupRestrictions).text, "All subscribers");
    EXPECT_EQ(model.Edit(ProfileEditId::CellRestrictions).text, "Yes");
    EXPECT_EQ(model.Edit(ProfileEditId::SubscriberClass).text, "MS controlled");
    EXPECT_FALSE(model.Check(ProfileCheckId::VoiceGateway1).checked);
    EXPECT_FALSE(model.Edit(ProfileEditId::VoiceGateway1).look.IsEnabled());
    EXPECT_EQ(model.Edit(ProfileEditId::VoiceGateway1).text, "");
    EXPECT_TRUE(model.Check(ProfileCheckId::VoiceGateway2).checked);
    EXPECT_EQ(model.Edit(ProfileEditId::VoiceGateway2).text, "17");
    EXPECT_EQ(model.Edit(ProfileEditId::Dispatcher).text, "1234567");
    EXPECT_EQ(model.DnsAddress(), 0x0A000102u);
    EXPECT_EQ(model.Edit(ProfileEditId::DnsText).text, "10.0.1.2");
    EXPECT_EQ(model.Combo(ProfileComboId::CallDialling).selection, 0);
    EXPECT_EQ(model.Combo(ProfileComboId::GroupTalker).selection, 0);
    EXPECT_EQ(model.Edit(ProfileEditId::CallPriorityText).text, "03 Low priority");
    EXPECT_EQ(model.Radio(ProfileRadioId::PttTimeout).selection, 1);
    EXPECT_EQ(model.Edit(ProfileEditId::PttTimeout).text, "1.5");
    EXPECT_EQ(model.Spin(ProfileSpinId::PttTimeout).position, 15);
    EXPECT_EQ(model.Radio(ProfileRadioId::CallDuration).selection, 0);
    EXPECT_EQ(model.Edit(ProfileEditId::CallDuration).text, "");
    EXPECT_FALSE(model.Edit(ProfileEditId::CallDuration).look.IsEnabled());
    EXPECT_FALSE(model.Spin(ProfileSpinId::CallDuration).enabled);
    EXPECT_EQ(model.Edit(ProfileEditId::PttDuration).text, "60");
    // The PTT duration spin starts at 2, matching the ptt-duration case in which 1 is rejected.
    EXPECT_EQ(model.Spin(ProfileSpinId::PttDuration).low, 2);
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "5");
    EXPECT_EQ(model.Spin(ProfileSpinId::LateEntry).high, 60);
    // When editable, the combo shows and its read-only text is hidden; the Details look reverses
    // this.
    EXPECT_TRUE(model.Combo(ProfileComboId::SecurityMode).visible);
    EXPECT_FALSE(model.Edit(ProfileEditId::SecurityModeText).visible);
    EXPECT_TRUE(model.Edit(ProfileEditId::Message).look.IsReadOnly());
    EXPECT_EQ(model.Message(), "");
    EXPECT_TRUE(model.OkEnabled());
    EXPECT_EQ(model.RefreshText(), "Refresh");
}

TEST_F(ProfileDialog, ComboTextsAndLateEntry)
{
    struct Case {
        std::uint8_t priority;
        const char* text;
    };
    // Priority 0 is "Mobile controlled", 1 to 5 are low, 6 to 11 high and 12 to 14 pre-emptive,
    // zero-padded to two digits; 15 is outside the 15 combo entries and shows an empty text.
    const Case cases[] = { { 0, "Mobile controlled" }, { 5, "05 Low priority" }, { 6, "06 High priority" },
        { 11, "11 High priority" }, { 12, "12 Pre-emptive priority" }, { 14, "14 Pre-emptive priority" }, { 15, "" } };
    for (const Case& c : cases) {
        records.profiles[12].callPriority = c.priority;
        CProfileDialogModel model = Model();
        model.Open(12, RecordDialogMode::Change, kOwnSsi);
        EXPECT_EQ(model.Edit(ProfileEditId::CallPriorityText).text, c.text) << int(c.priority);
        EXPECT_EQ(model.Combo(ProfileComboId::CallPriority).entries.size(), 15u);
    }
    // Key stream generator 15 is the last of the 16 encryption entries.
    records.profiles[12].keyStreamGenerator = 15;
    records.profiles[12].flags = 0x2;
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    EXPECT_EQ(model.Combo(ProfileComboId::Encryption).entries.size(), 16u);
    EXPECT_EQ(model.Edit(ProfileEditId::EncryptionText).text, "15: Reserved");
    EXPECT_EQ(model.Edit(ProfileEditId::CallDiallingText).text, "User No. only");
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTalkerText).text, "SSI (for MS compatibility)");

    // Late entry 255 is "Disabled"; the value radio with an empty edit is
    // invalid until 5 to 60 is typed.
    EXPECT_EQ(model.Radio(ProfileRadioId::LateEntry).selection, 0);
    // Late entry 255 selects Disabled, so the value edit stays empty.
    EXPECT_EQ(model.Edit(ProfileEditId::LateEntry).text, "");
    model.SelectRadio(ProfileRadioId::LateEntry, 1);
    EXPECT_TRUE(model.Edit(ProfileEditId::LateEntry).look.IsEnabled());
    EXPECT_EQ(model.Message(), kLateEntryRangeText);
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_EQ(model.Edit(ProfileEditId::LateEntry).look.Background(), FieldColour::Invalid);
    // 4 is below the lower bound of 5, so OK stays disabled.
    model.SetText(ProfileEditId::LateEntry, "4");
    EXPECT_FALSE(model.OkEnabled());
    model.SetText(ProfileEditId::LateEntry, "30");
    EXPECT_TRUE(model.OkEnabled());
    EXPECT_EQ(model.Edit(ProfileEditId::LateEntry).look.Background(), FieldColour::Window);
    model.SelectRadio(ProfileRadioId::LateEntry, 0);
    // With Disabled selected, reading the controls stores 255 whatever the edit holds.
    model.ReadControls();
    EXPECT_EQ(model.Working().lateEntryTimer, 255);
}

// Each case breaks the fields it names on an otherwise valid add/copy of
// profile 12 with number 13; the first message in the check order shows.
TEST_F(ProfileDialog, ChecksInOrderFirstMessageShown)
{
    using Step = std::function<void(CProfileDialogModel&)>;
    // Each helper wraps one user action as a Step; the captured text is a string literal and so
    // outlives every case.
    const auto text = [](ProfileEditId id, const char* value) {
        return Step([id, value](CProfileDialogModel& m) { m.SetText(id, value); });
    };
    const auto box = [](ProfileCheckId id) { return Step([id](CProfileDialogModel& m) { m.SetChecked(id, true); }); };
    const auto radio = [](ProfileRadioId id) { return Step([id](CProfileDialogModel& m) { m.SelectRadio(id, 1); }); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* message;
        ProfileEditId coloured;
    };
    // Cases with two broken fields fix which check reports first: the number before the
    // dispatcher, the PTT timeout before the group timeout, and packet gateway 2 before the
    // description. Ranges shown here are group timeout at most 20, call duration at most 250, PTT
    // duration at least 2 and late entry at most 60.
    const Case cases[] = {
        { "in use", { text(ProfileEditId::Number, "12") }, kProfileInUseText, ProfileEditId::Number },
        { "out of range", { text(ProfileEditId::Number, "41") }, "Profile no. must be between 10 and 40",
            ProfileEditId::Number },
        { "empty number", { text(ProfileEditId::Number, "") }, "Profile no. must be between 10 and 40",
            ProfileEditId::Number },
        { "number before home organization", { text(ProfileEditId::Number, "9"), box(ProfileCheckId::Dispatcher) },
            "Profile no. must be between 10 and 40", ProfileEditId::Number },
        { "dispatcher empty", { box(ProfileCheckId::Dispatcher) }, kDispatcherRangeText, ProfileEditId::Dispatcher },
        { "ptt before group timeout",
            { radio(ProfileRadioId::PttTimeout), text(ProfileEditId::PttTimeout, "1.25"),
                text(ProfileEditId::GroupTimeout, "21") },
            kPttTimeoutRangeText, ProfileEditId::PttTimeout },
        { "group timeout", { text(ProfileEditId::GroupTimeout, "21") }, kGroupTimeoutRangeText,
            ProfileEditId::GroupTimeout },
        { "call duration", { radio(ProfileRadioId::CallDuration), text(ProfileEditId::CallDuration, "251") },
            kCallDurationRangeText, ProfileEditId::CallDuration },
        { "ptt duration", { radio(ProfileRadioId::PttDuration), text(ProfileEditId::PttDuration, "1") },
            kPttDurationRangeText, ProfileEditId::PttDuration },
        { "late entry", { radio(ProfileRadioId::LateEntry), text(ProfileEditId::LateEntry, "61") }, kLateEntryRangeText,
            ProfileEditId::LateEntry },
        { "voice gw 1", { box(ProfileCheckId::VoiceGateway1), text(ProfileEditId::VoiceGateway1, "0") },
            "Voice GW 1 node no. must be between 1 and 999", ProfileEditId::VoiceGateway1 },
        { "voice gw 2", { box(ProfileCheckId::VoiceGateway2) }, "Voice GW 2 node no. must be between 1 and 999",
            ProfileEditId::VoiceGateway2 },
        { "pd gw 1", { box(ProfileCheckId::PacketGateway1) }, "PD GW 1 node no. must be between 1 and 999",
            ProfileEditId::PacketGateway1 },
        { "pd gw 2 before description",
            { box(ProfileCheckId::PacketGateway2), text(ProfileEditId::Description, "a\rb") },
            "PD GW 2 node no. must be between 1 and 999", ProfileEditId::PacketGateway2 },
        { "description control character", { text(ProfileEditId::Description, "Crew\n2") }, kDescriptionControlText,
            ProfileEditId::Description },
    };
    for (const Case& c : cases) {
        CProfileDialogModel model = Model();
        // AddCopy of 12 opens on a number in use, so 13 is typed to give a valid starting point.
        model.Open(12, RecordDialogMode::AddCopy, kOwnSsi);
        model.SetText(ProfileEditId::Number, "13");
        ASSERT_TRUE(model.OkEnabled()) << c.name << ": " << model.Message();
        for (const Step& step : c.steps)
            step(model);
        EXPECT_EQ(model.Message(), c.message) << c.name;
        EXPECT_FALSE(model.OkEnabled()) << c.name;
        EXPECT_EQ(model.Edit(c.coloured).look.Background(), FieldColour::Invalid) << c.name;
        // A failing check makes Apply return false without calling the callback.
        EXPECT_FALSE(model.Apply()) << c.name;
        EXPECT_TRUE(sent.empty()) << c.name << ": invalid input is never sent";
    }
}

TEST_F(ProfileDialog, HomeOrganizationChecks)
{
    struct Case {
        const char* name;
        std::uint16_t home;
        bool listed;
        const char* shown;
        const char* message;
    };
    const Case cases[] = {
        { "all organizations", 0, true, "[All Organizations]", "" },
        { "listed", 4, true, "Neighbours", kHomeOrgListedText },
        { "not set up", 99, false, "[Not setup]", kHomeOrgNotSetupText },
        { "not set up and listed", 99, true, "[Not setup]", kHomeOrgListedText },
    };
    // The record is edited in place for each case, and slot 5 of the associated list is rewritten
    // each time, so no case inherits the previous listing.
    for (const Case& c : cases) {
        ProfileRecord& profile = records.profiles[12];
        profile.homeOrganization = c.home;
        // Home 0 shows "[All Organizations]" without a message even when slot 5 holds 0. A home
        // that is listed outranks a home that is not set up: for 99, the listed case shows the
        // listed message.
        profile.associatedOrganizations[5] = c.listed ? c.home : 0;
        CProfileDialogModel model = Model();
        model.Open(12, RecordDialogMode::Change, kOwnSsi);
        EXPECT_EQ(model.Edit(ProfileEditId::HomeOrganizationText).text, c.shown) << c.name;
        EXPECT_EQ(model.Message(), c.message) << c.name;
        // The home-organization edit is read-only, so it is ButtonFace unless its check fails.
        EXPECT_EQ(model.Edit(ProfileEditId::HomeOrganization).look.Background(),
            *c.message != 0 ? FieldColour::Invalid : FieldColour::ButtonFace)
            << c.name;
    }
    // With the home organization listed and the profile number out of
    // range, the number's message shows.
    CProfileDialogModel model = Model();
    // The record still carries home 99 listed from the last case, yet 500 produces the number's
    // message, which shows the number check runs before the home-organization checks.
    model.Open(12, RecordDialogMode::AddCopy, kOwnSsi);
    model.SetText(ProfileEditId::Number, "500");
    EXPECT_EQ(model.Message(), "Profile no. must be between 10 and 40");
}

TEST_F(ProfileDialog, AddCopyOpensOnTheSourcesNumberInUse)
{
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::AddCopy, kOwnSsi);
    EXPECT_EQ(model.Title(), "Add/Copy Profile");
    EXPECT_FALSE(model.Edit(ProfileEditId::Number).look.IsReadOnly());
    EXPECT_EQ(model.Message(), kProfileInUseText);
    EXPECT_FALSE(model.OkEnabled());
    model.SetText(ProfileEditId::Number, "20");
    EXPECT_EQ(model.Message(), "");
    EXPECT_TRUE(model.OkEnabled());
    model.SetText(ProfileEditId::Description, "Copy of crews");
    ASSERT_TRUE(model.Ok());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].edited.number, 20);
    // The edited and loaded numbers differ, which the callback can use to tell an add from a
    // change.
    EXPECT_EQ(sent[0].loaded.number, 12) << "the numbers differ: the progress adds";
    // The description is compared using its stored length, not a terminating zero.
    EXPECT_EQ(std::string(sent[0].edited.description.text, sent[0].edited.description.length), "Copy of crews");
}

TEST_F(ProfileDialog, OwnOrganizationWithoutProfilesOrUnreadable)
{
    records.organizations[3].profileHigh = 0;
    CProfileDialogModel model = Model();
    // A highest profile of 0 leaves organization 3 with no profiles, so every number, even 13,
    // gets the same message.
    model.Open(12, RecordDialogMode::AddCopy, kOwnSsi);
    for (const char* number : { "13", "0", "9999" }) {
        model.SetText(ProfileEditId::Number, number);
        EXPECT_EQ(model.Message(), kNoProfilesHereText) << number;
    }
    // The own SSI missing: no range at all, so nothing may be added.
    records.organizations[3].profileHigh = 40;
    // SSI 9999 is not registered, so no organization and no range is found.
    CProfileDialogModel orphan = Model();
    orphan.Open(12, RecordDialogMode::AddCopy, 9999);
    for (const char* number : { "13", "500", "9999" }) {
        orphan.SetText(ProfileEditId::Number, number);
        EXPECT_EQ(orphan.Message(), kNoProfilesHereText) << number;
        EXPECT_FALSE(orphan.OkEnabled());
    }
    // Ok fails without sending, as no number can pass.
    EXPECT_FALSE(orphan.Ok());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ProfileDialog, FullRecordReadsBackAndOtherBytesStay)
{
    // A fixed seed keeps the random fill the same on every run. Random bytes in every field the
    // dialog does not own reveal any write outside its own fields.
    std::mt19937 random(20090219);
    ProfileRecord profile;
    // Filling the record through a byte view, and comparing it with memcmp later, both assume a
    // trivially copyable record.
    auto* bytes = reinterpret_cast<unsigned char*>(&profile);
    for (std::size_t n = 0; n < sizeof profile; ++n)
        bytes[n] = static_cast<unsigned char>(random());
    profile.inUse = 1;
    profile.number = 12;
    // 24 characters, exactly the description's capacity.
    SetRecordText(profile.description, "Full record 24 character");
    profile.dispatcherUserNumber = 9999999;
    profile.dnsServer = 0xC0A80001;
    profile.homeOrganization = 3;
    for (std::uint16_t& org : profile.associatedOrganizations)
        org = org % 2 == 0 ? 0 : static_cast<std::uint16_t>(500 + org % 400);
    profile.securityMode = 4;
    profile.keyStreamGenerator = 15;
    profile.callPriority = 14;
    profile.groupInactivityTimeout = 20;
    profile.maxCallDuration = 250;
    profile.maxPttDuration = 2;
    profile.lateEntryTimer = 60;
    profile.individualInactivityTimeout = 250;
    profile.voiceGateway1 = 1;
    profile.voiceGateway2 = 999;
    profile.packetDataGateway1 = 0;
    profile.packetDataGateway2 = 42;
    records.profiles[12] = profile;

    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    ASSERT_EQ(model.Message(), "");
    ASSERT_TRUE(model.Apply());
    ASSERT_EQ(sent.size(), 1u);
    // An untouched Apply sends the record byte for byte, including its random bytes.
    EXPECT_EQ(std::memcmp(&sent[0].edited, &profile, sizeof profile), 0) << "every byte as it was";
    EXPECT_EQ(std::memcmp(&sent[0].loaded, &profile, sizeof profile), 0);

    // Every field the dialog owns, changed, reaches the record; no other byte moves.
    model.SetText(ProfileEditId::Description, "Short");
    // Every changed control is listed with its expected stored value below: unchecked gateways
    // store 0, the first duration and late-entry radios store 0 and 255, a blank DNS stores 0, and
    // ".5" is stored as 5 tenths.
    model.SetChecked(ProfileCheckId::VoiceGateway1, false);
    model.SetChecked(ProfileCheckId::PacketGateway1, true);
    model.SetText(ProfileEditId::PacketGateway1, "7");
    model.SetText(ProfileEditId::Dispatcher, "1");
    model.SetDnsAddress(std::nullopt);
    model.SelectCombo(ProfileComboId::CallDialling, 1);
    model.SelectCombo(ProfileComboId::GroupTalker, 0);
    model.SelectCombo(ProfileComboId::SecurityMode, 0);
    model.SelectCombo(ProfileComboId::Encryption, 3);
    model.SelectCombo(ProfileComboId::CallPriority, 6);
    model.SetText(ProfileEditId::GroupTimeout, "0");
    model.SetText(ProfileEditId::PttTimeout, ".5");
    model.SelectRadio(ProfileRadioId::CallDuration, 0);
    model.SetText(ProfileEditId::PttDuration, "250");
    model.SelectRadio(ProfileRadioId::LateEntry, 0);
    ASSERT_TRUE(model.Apply()) << model.Message();
    ProfileRecord expected = profile;
    expected.description.length = 5;
    std::memcpy(expected.description.text, "Short", 5);
    expected.voiceGateway1 = 0;
    expected.packetDataGateway1 = 7;
    expected.dispatcherUserNumber = 1;
    expected.dnsServer = 0;
    // The two combo selections leave bits 0x1 and 0x2 clear; every other flag bit keeps its random
    // value.
    expected.flags = (profile.flags & ~0x1u) & ~0x2u;
    expected.securityMode = 0;
    expected.keyStreamGenerator = 3;
    expected.callPriority = 6;
    expected.groupInactivityTimeout = 0;
    expected.individualInactivityTimeout = 5;
    expected.maxCallDuration = 0;
    expected.maxPttDuration = 250;
    expected.lateEntryTimer = 255;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::memcmp(&sent[1].edited, &expected, sizeof expected), 0);
    // The loaded record stays the one opened, even after the earlier Apply.
    EXPECT_EQ(std::memcmp(&sent[1].loaded, &profile, sizeof profile), 0) << "Apply keeps the loaded record";
}

TEST_F(ProfileDialog, SpinsAndBoxes)
{
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    model.SelectRadio(ProfileRadioId::PttTimeout, 1);
    EXPECT_EQ(model.Message(), kPttTimeoutRangeText) << "the value radio with an empty edit";
    // Stepping an empty edit starts from the spin's bottom, 0.1, so one step gives 0.2.
    model.StepSpin(ProfileSpinId::PttTimeout, 1);
    EXPECT_EQ(model.Edit(ProfileEditId::PttTimeout).text, "0.2") << "from the spin's bottom";
    model.SetText(ProfileEditId::PttTimeout, "24.9");
    model.StepSpin(ProfileSpinId::PttTimeout, 1);
    // 24.9 plus one step is 25.0, and a further step stays at the top value.
    model.StepSpin(ProfileSpinId::PttTimeout, 1);
    EXPECT_EQ(model.Edit(ProfileEditId::PttTimeout).text, "25.0");
    EXPECT_EQ(model.Message(), "");
    // Ten steps down from 5 stop at 0, the lowest group timeout.
    model.StepSpin(ProfileSpinId::GroupTimeout, -10);
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "0");
    model.SetChecked(ProfileCheckId::Dispatcher, true);
    EXPECT_TRUE(model.Edit(ProfileEditId::Dispatcher).look.IsEnabled());
    // Unchecking the dispatcher disables its edit and removes its check, so no message is left.
    model.SetChecked(ProfileCheckId::Dispatcher, false);
    EXPECT_FALSE(model.Edit(ProfileEditId::Dispatcher).look.IsEnabled());
    EXPECT_EQ(model.Message(), "");
}

TEST_F(ProfileDialog, DetailsAndLockedLooks)
{
    // Both a non-editable model at level 1 and an editable one at level 0 get the read-only
    // Details look.
    for (const auto& [editable, level] : { std::pair { false, 1u }, std::pair { true, 0u } }) {
        CProfileDialogModel model = Model(editable, level);
        model.Open(12, RecordDialogMode::Change, kOwnSsi);
        EXPECT_EQ(model.Title(), "Profile Details");
        EXPECT_FALSE(model.OkEnabled());
        EXPECT_TRUE(model.Edit(ProfileEditId::Description).look.IsReadOnly());
        EXPECT_TRUE(model.Edit(ProfileEditId::GroupTimeout).look.IsReadOnly());
        EXPECT_FALSE(model.Check(ProfileCheckId::Dispatcher).enabled);
        EXPECT_FALSE(model.Radio(ProfileRadioId::LateEntry).enabled);
        EXPECT_FALSE(model.Spin(ProfileSpinId::GroupTimeout).enabled);
        EXPECT_FALSE(model.Combo(ProfileComboId::CallPriority).visible);
        EXPECT_TRUE(model.Edit(ProfileEditId::CallPriorityText).visible);
        EXPECT_EQ(model.Edit(ProfileEditId::CallPriorityText).text, "03 Low priority");
        EXPECT_FALSE(model.DnsVisible());
        EXPECT_TRUE(model.Edit(ProfileEditId::DnsText).visible);
        // Setters are ignored in this look, so the checkbox and radio keep their loaded state.
        model.SetChecked(ProfileCheckId::Dispatcher, true);
        model.SelectRadio(ProfileRadioId::LateEntry, 1);
        EXPECT_FALSE(model.Check(ProfileCheckId::Dispatcher).checked);
        EXPECT_EQ(model.Radio(ProfileRadioId::LateEntry).selection, 0);
    }
}

TEST_F(ProfileDialog, RefreshAfterTheRegisterChangedTheProfile)
{
    records.profiles[12].dnsServer = 0x0A000001;
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    EXPECT_EQ(model.DnsAddress(), 0x0A000001u);
    model.SetText(ProfileEditId::GroupTimeout, "9");

    // Only a change to the shown profile returns true and puts the "*" mark on Refresh.
    EXPECT_FALSE(model.OnProfileChanged(13)) << "another profile";
    EXPECT_FALSE(model.RefreshMarked());
    records.profiles[12].dnsServer = 0;
    records.profiles[12].groupInactivityTimeout = 12;
    // The register now holds new values, but they wait for Refresh; the typed 9 stays.
    EXPECT_TRUE(model.OnProfileChanged(12));
    EXPECT_EQ(model.RefreshText(), "Refresh *");
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "9") << "nothing reloads by itself";

    // Refresh reloads controls and the loaded record and clears the mark; a stored DNS of 0 shows
    // as no address.
    EXPECT_TRUE(model.Refresh());
    EXPECT_EQ(model.RefreshText(), "Refresh");
    EXPECT_EQ(model.DnsAddress(), std::nullopt);
    EXPECT_EQ(model.Edit(ProfileEditId::DnsText).text, "");
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "12");
    EXPECT_EQ(model.Loaded().groupInactivityTimeout, 12);

    // MarkRefreshCurrent sets the mark without a register change.
    EXPECT_TRUE(model.MarkRefreshCurrent());
    EXPECT_TRUE(model.RefreshMarked());
    records.profiles.erase(12);
    EXPECT_TRUE(model.OnProfileRemoved(12));
    // Refreshing a removed profile returns false and leaves the controls as they were.
    EXPECT_FALSE(model.Refresh()) << "a missing profile changes nothing";
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "12");
    model.Close();
    // A closed model sets no mark.
    EXPECT_FALSE(model.OnProfileChanged(12)) << "no window, no mark";
}

TEST_F(ProfileDialog, OkClosesOnlyWhenTheSendEndedWithOk)
{
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    model.SetText(ProfileEditId::GroupTimeout, "14");
    // A false result from the callback keeps the dialog open and keeps the typed text for another
    // attempt.
    sendResult = false;
    EXPECT_FALSE(model.Ok()) << "a failed or cancelled send keeps the dialog open";
    EXPECT_TRUE(model.IsOpen());
    EXPECT_EQ(model.Edit(ProfileEditId::GroupTimeout).text, "14") << "with the operator's edits";
    sendResult = true;
    EXPECT_TRUE(model.Ok());
    EXPECT_FALSE(model.IsOpen());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].edited.groupInactivityTimeout, 14);
    // The first send did not count as loaded: both sends carry the original value 5.
    EXPECT_EQ(sent[1].loaded.groupInactivityTimeout, 5);
}

TEST_F(ProfileDialog, MissingProfileOpensClearedNotWithTheLastOpening)
{
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    model.Close();
    // Profile 0 is not in the register, so the model loads a cleared record rather than keeping
    // profile 12.
    model.Open(0, RecordDialogMode::AddCopy, kOwnSsi);
    ProfileRecord cleared {};
    cleared.description.capacity = 24;
    // The cleared record has every field zero except the description capacity of 24.
    EXPECT_EQ(std::memcmp(&model.Loaded(), &cleared, sizeof cleared), 0);
    EXPECT_EQ(model.Edit(ProfileEditId::Description).text, "");
    EXPECT_EQ(model.Edit(ProfileEditId::Number).text, "0");
    // Number 0 lies outside 10 to 40.
    EXPECT_EQ(model.Message(), "Profile no. must be between 10 and 40");
    model.SetText(ProfileEditId::Number, "30");
    // A cleared record's late entry timer of 0 is no valid value either.
    EXPECT_EQ(model.Message(), kLateEntryRangeText);
    // A cleared late-entry timer of 0 is not 255, so the value radio is selected with 0, below 5;
    // selecting Disabled clears that message.
    model.SelectRadio(ProfileRadioId::LateEntry, 0);
    EXPECT_EQ(model.Message(), "");
}

TEST_F(ProfileDialog, SetupCopiesComeBackWithTheirSummary)
{
    CProfileDialogModel model = Model();
    model.Open(12, RecordDialogMode::Change, kOwnSsi);
    // The copy handed to a setup dialog comes back through SetupReturned, which updates that
    // setup's summary and the working record.
    ProfileRecord copy = model.LocalCopy();
    copy.subscriberClassMask = 0x8000;
    // (2 << 24) | 7 shows as "7" plus two x digits.
    copy.shortNumberFormat = (2u << 24) | 7;
    // The added 0x10 flag changes the group restrictions summary to "Dial-in subscribers".
    copy.flags |= 0x10;
    model.SetupReturned(ProfileSetup::SubscriberClass, copy);
    EXPECT_EQ(model.Edit(ProfileEditId::SubscriberClass).text, "Profile controlled");
    EXPECT_EQ(model.Working().subscriberClassMask, 0x8000);
    model.SetupReturned(ProfileSetup::ShortNumber, copy);
    EXPECT_EQ(model.Edit(ProfileEditId::ShortNumber).text, "7xx");
    model.SetupReturned(ProfileSetup::GroupRestrictions, copy);
    EXPECT_EQ(model.Edit(ProfileEditId::GroupRestrictions).text, "Dial-in subscribers");
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(sent[0].edited.subscriberClassMask, 0x8000) << "the copy goes out with the controls";
    // The loaded record keeps the mask of 0 read at opening.
    EXPECT_EQ(sent[0].loaded.subscriberClassMask, 0);
}

} // namespace
