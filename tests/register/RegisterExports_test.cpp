// The register lookups through the subscriber exports: their results and the
// host parts they hand out, on the library object's register.
#include <gtest/gtest.h>

#include <functional>

#include "RegisterLibrarySupport.h"
#include "core/ApiState.h"
#include "register/RegisterLookups.h"
#include "root/Library.h"

using namespace regtest;

namespace {

// Each test starts on the library object's register emptied by Reset, with prefix length and base
// address 0, and with the download marked complete. TearDown empties it again and also clears the
// own SSI, so no stored record or network setting carries over into the next test.
class RegisterExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_library.reg.Reset();
        SetNetwork(0, 0);
        // After a bare Reset every export answers -2, as the end of AccessorResults checks, so the
        // lookups below need this completed download to see a present register.
        DownloadComplete();
    }
    void TearDown() override
    {
        g_library.reg.Reset();
        SetNetwork(0, 0);
        SetOwnSsi(0);
    }

    CSubscriberRegister& reg = g_library.reg.Register();
    COrganizationTable& orgs = reg.organizations;
    CProfileTable& profiles = reg.profiles;
    CSubscriberTable& subs = reg.subscribers;

    // A profile 1 for SSIs to use.
    void StoreProfile(std::uint16_t number = 1) { ASSERT_TRUE(profiles.Put(Profile(number).As<ProfileRecord>())); }
    bool PutSsi(const CRecordBytes& r) { return subs.Put(r.As<SsiRecord>()); }
};

} // namespace

TEST_F(RegisterExports, AccessorResults)
{
    // A prefix of 12 bits gives a host mask of 0xFFFFF, checked at the end of the next test.
    // Address 0x0A010203 therefore has host part 0x10203, which matches the host stored for SSI
    // 100 below, and base 0x0A000000 is what handed-out host parts are placed under.
    SetNetwork(12, 0x0A000000);
    ASSERT_TRUE(orgs.Put(Organization(3).U32(48, 0x10).U32(52, 0).As<OrganizationRecord>()));
    StoreProfile(1);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 5000, 0x10203)));
    ASSERT_TRUE(PutSsi(Ssi(200, SSI_KIND_GROUP, 1)));
    ASSERT_TRUE(subs.PutRegistration(Registration(100, 3).As<RegistrationRecord>()));

    OrganizationRecord o {};
    ProfileRecord p {};
    SsiRecord s {};
    RegistrationRecord r {};
    std::uint32_t ssi = 0;
    // Each lambda captures the output records by reference, so the same table can run twice: once
    // against the filled register and once after Reset.
    struct Case {
        const char* name;
        std::function<std::int32_t()> call;
        std::int32_t expected;
    } cases[] = {
        { "organization", [&] { return SubscriberGetOrganizationRecord1(3, &o); }, 0 },
        { "organization 1000", [&] { return SubscriberGetOrganizationRecord1(1000, &o); }, -1 },
        { "organization free", [&] { return SubscriberGetOrganizationRecord1(4, &o); }, -3 },
        { "organization null", [&] { return SubscriberGetOrganizationRecord1(3, nullptr); }, -1 },
        { "profile", [&] { return SubscriberGetProfileRecord1(1, &p); }, 0 },
        { "profile 2000", [&] { return SubscriberGetProfileRecord1(2000, &p); }, -1 },
        { "profile free", [&] { return SubscriberGetProfileRecord1(2, &p); }, -3 },
        { "profile null", [&] { return SubscriberGetProfileRecord1(1, nullptr); }, -1 },
        { "SSI", [&] { return SubscriberGetSsiRecord1(100, &s); }, 0 },
        { "SSI 0", [&] { return SubscriberGetSsiRecord1(0, &s); }, -1 },
        { "SSI 2^24", [&] { return SubscriberGetSsiRecord1(1u << 24, &s); }, -1 },
        { "SSI unknown", [&] { return SubscriberGetSsiRecord1(101, &s); }, -3 },
        { "SSI null", [&] { return SubscriberGetSsiRecord1(100, nullptr); }, -1 },
        { "registration", [&] { return SubscriberGetRegistrationRecord1(100, &r); }, 0 },
        { "registration without information", [&] { return SubscriberGetRegistrationRecord1(200, &r); }, -4 },
        { "registration unknown SSI", [&] { return SubscriberGetRegistrationRecord1(101, &r); }, -3 },
        { "registration SSI 0", [&] { return SubscriberGetRegistrationRecord1(0, &r); }, -1 },
        { "registration null", [&] { return SubscriberGetRegistrationRecord1(100, nullptr); }, -1 },
        { "user number", [&] { return SubscriberGetSsiFromUserNo(5000, &ssi); }, 0 },
        { "user number 0", [&] { return SubscriberGetSsiFromUserNo(0, &ssi); }, -1 },
        { "user number 10000000", [&] { return SubscriberGetSsiFromUserNo(10000000, &ssi); }, -1 },
        { "user number unknown", [&] { return SubscriberGetSsiFromUserNo(5001, &ssi); }, -3 },
        { "user number null", [&] { return SubscriberGetSsiFromUserNo(5000, nullptr); }, -1 },
        { "IP 10.1.2.3", [&] { return SubscriberGetSsiFromIpAddr(0x0A010203, &ssi); }, 0 },
        { "IP host 0", [&] { return SubscriberGetSsiFromIpAddr(0x0A000000, &ssi); }, -1 },
        { "IP unknown", [&] { return SubscriberGetSsiFromIpAddr(0x0A010204, &ssi); }, -3 },
        { "IP null", [&] { return SubscriberGetSsiFromIpAddr(0x0A010203, nullptr); }, -1 },
    };
    // The expected codes are 0 when the record is found, -1 for a key out of range or a null
    // output, -3 for a free slot or unknown key, and -4 when an SSI (200 here) has no registration
    // put for it. "IP host 0" is -1 because 0x0A000000 & 0xFFFFF is 0; "IP unknown" is -3 because
    // host 0x10204 is in range but not indexed.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;

    // Host parts are handed out under the network base address.
    ASSERT_EQ(RegisterGetOrganizationRecord(g_library.reg.Register(), 3, &o), RegisterLookupResult::Ok);
    // The stored low host 0x10 comes back as 0x0A000000 | 0x10. The high part, stored as 0, is
    // expected to stay 0 rather than take on the base.
    EXPECT_EQ(o.ipHostLow, 0x0A000010u);
    EXPECT_EQ(o.ipHostHigh, 0u);
    ASSERT_EQ(RegisterGetSsiRecord(g_library.reg.Register(), 100, &s), RegisterLookupResult::Ok);
    // The stored host 0x10203 comes back as base plus host, 0x0A010203.
    EXPECT_EQ(s.ipHost, 0x0A010203u);
    ASSERT_EQ(RegisterGetSsiFromIpAddr(g_library.reg.Register(), 0x0A010203, &ssi), RegisterLookupResult::Ok);
    EXPECT_EQ(ssi, 100u);

    // Every accessor says -2 once the register is gone.
    g_library.reg.Reset();
    // Even the null-output and out-of-range cases must give -2 here, so the exports check for a
    // present register before they check their arguments.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), -2) << c.name << " after the reset";
}

TEST_F(RegisterExports, HostMaskShiftIsModulo32)
{
    // The network is set per case with base 0, so only the prefix length and the address decide
    // each lookup.
    StoreProfile(1);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 0, 0x10203)));
    struct Case {
        std::uint32_t prefixBits;
        std::uint32_t address;
        std::int32_t expected;
    } cases[] = {
        { 12, 0x0A010203, 0 },
        { 44, 0x0A010203, 0 },
        { 12 + 64, 0x0A010203, 0 },
        { 0, 0x0A010203, -1 }, // the whole address is no host part
        { 32, 0x00010203, 0 }, // 32 is 0 modulo 32
        { 20, 0x0A010203, -3 },
    };
    // Prefixes 44 and 76 reduce to 12 modulo 32 and find host 0x10203. Prefix 0 keeps all 32 bits,
    // so the host part is the whole address 0x0A010203 and the lookup gives -1. Prefix 32 keeps
    // all 32 bits too, so 0x00010203 is found. Prefix 20 gives mask 0xFFF, host 0x203, which is
    // unknown (-3).
    for (const Case& c : cases) {
        SetNetwork(c.prefixBits, 0);
        std::uint32_t ssi = 0;
        EXPECT_EQ(SubscriberGetSsiFromIpAddr(c.address, &ssi), c.expected) << c.prefixBits;
    }
    // The mask is 2^(32 − prefix mod 32) − 1. For example, 12 gives 0xFFFFF, 32 gives all ones,
    // and 63 (31 modulo 32) gives 1.
    EXPECT_EQ(RegisterHostMask(12), 0xFFFFFu);
    EXPECT_EQ(RegisterHostMask(32), 0xFFFFFFFFu);
    EXPECT_EQ(RegisterHostMask(63), 1u);
}
