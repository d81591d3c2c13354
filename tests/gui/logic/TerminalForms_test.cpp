// Every line of the change tables, typed into the terminal by an operator
// who may change the register: the terminal's own forms of groups 21 and 22,
// with their local checks against a register that holds the stored record,
// take each one, as a gateway that checks lines as the terminal does would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CommandLineTables.h"
#include "CommandTestSupport.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

using namespace guitest;

namespace {

constexpr std::uint16_t kHome = 500; // none of the tables' associated organizations
constexpr std::uint32_t kOperator = 5002;
constexpr const char* kQueued = "Command sent to Gateway\r\n";

template <typename Record> regtest::CRecordBytes BytesOf(const Record& record)
{
    unsigned char raw[sizeof(Record)];
    std::memcpy(raw, &record, sizeof raw);
    regtest::CRecordBytes bytes;
    for (std::size_t k = 0; k < sizeof raw; ++k)
        bytes.U8(k, raw[k]);
    return bytes;
}

class TerminalForms : public PagesTest {
protected:
    // The operator's organization admits every value; the register holds the
    // profiles the tables name and the stored record of the case.
    void LoadRegister(const ProfileRecord* profile, const SsiRecord* ssi)
    {
        g_library.reg.Download().Reset();
        regtest::SetNetwork(pagesreg::kPrefixBits, pagesreg::kNetworkBase);
        regtest::CRecordBytes home = pagesreg::OrganizationBytes(kHome, "Home");
        home.U32(32, 1).U32(36, 16777215).U32(40, 0).U32(44, 9999999).U32(48, 0).U32(52, 0xFFFFF);
        home.U16(56, 0).U16(58, 1999);
        pagesreg::Put(SUBSCRIBER_RECORD_ORGANIZATION, kHome, home);
        for (const std::uint16_t number : { 0, 5, 1999 })
            pagesreg::Put(SUBSCRIBER_RECORD_PROFILE, number, pagesreg::ProfileBase(number, kHome, "Profile"));
        regtest::CRecordBytes own = pagesreg::SsiBase(kOperator, SSI_KIND_APPLICATION, 5, 0, "Operator");
        own.U16(18, 2); // may change the register
        pagesreg::Put(SUBSCRIBER_RECORD_SSI, kOperator, own);
        if (profile != nullptr) {
            ProfileRecord stored = *profile;
            stored.homeOrganization = kHome;
            pagesreg::Put(SUBSCRIBER_RECORD_PROFILE, stored.number, BytesOf(stored));
        }
        if (ssi != nullptr)
            pagesreg::Put(SUBSCRIBER_RECORD_SSI, ssi->ssi, BytesOf(*ssi));
        regtest::DownloadComplete();
        regtest::SetOwnSsi(kOperator);
    }

    // Each line typed, and the reply the terminal gives it.
    void ExpectTaken(
        const std::vector<std::string>& lines, const std::string& refusedLine = {}, const std::string& refusal = {})
    {
        for (const std::string& line : lines) {
            const std::string expected = line == refusedLine ? refusal + "\r\n" : kQueued;
            EXPECT_EQ(Run(line), expected) << line;
            CBoundedString<128> queued;
            while (g_library.reg.Download().Commands().Get(queued)) { }
        }
    }
};

TEST_F(TerminalForms, TakeEveryProfileLine)
{
    for (const ProfileLineCase& c : ProfileLineCases()) {
        SCOPED_TRACE(c.name);
        ProfileRecord edited = BaseProfile();
        ProfileRecord stored = BaseProfile();
        c.change(edited, stored);
        // Send-all goes to a record the gateway has just made: its lists are empty.
        ProfileRecord inRegister = stored;
        if (c.sendAll) {
            std::fill(std::begin(inRegister.associatedOrganizations), std::end(inRegister.associatedOrganizations), 0);
            std::fill(std::begin(inRegister.groupPermissions), std::end(inRegister.groupPermissions), 0);
        }
        LoadRegister(&inRegister, nullptr);
        CRecordingSink sink;
        CCommandBuilders commands(sink.Sink());
        commands.SendProfileChanges(edited, stored, c.sendAll);
        ExpectTaken(sink.queued);
    }
}

TEST_F(TerminalForms, TakeEverySsiLineButTheVisitingTsiOfAGroup)
{
    for (const SsiLineCase& c : SsiLineCases()) {
        SCOPED_TRACE(c.name);
        SsiRecord edited = BaseSsi(c.kind);
        SsiRecord stored = BaseSsi(c.kind);
        c.change(edited, stored);
        LoadRegister(nullptr, &stored);
        CRecordingSink sink;
        CCommandBuilders commands(sink.Sink());
        commands.SendSubscriberChanges(edited, stored, c.sendAll);
        // The window sends a group its visiting TSI, which the terminal's
        // form keeps to mobiles and applications.
        ExpectTaken(sink.queued, "22/00001234/TSI/0001/16383/16777215",
            "Command only available for Mobile or Application SSI!");
    }
}

TEST_F(TerminalForms, TakeTheAddLinesOfTheKindsItKnows)
{
    for (const std::uint8_t kind : { 1, 2, 5, 6, 7 }) {
        SCOPED_TRACE(int { kind });
        LoadRegister(nullptr, nullptr);
        CRecordingSink sink;
        CCommandBuilders commands(sink.Sink());
        ASSERT_TRUE(commands.SendAddSubscriber(BaseSsi(kind)));
        ExpectTaken(sink.queued);
    }
}

} // namespace
