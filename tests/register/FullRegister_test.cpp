// A register of full size (1,000 organizations, 2,000 profiles, 10,000 SSIs)
// downloaded through the link's seam: counters and every index agree with
// the records, and the full table refuses one SSI more.
#include <gtest/gtest.h>

#include <random>

#include "RegisterTestSupport.h"
#include "core/ApiState.h"

using namespace regtest;

namespace {

// Cycling these by i % 5 gives each kind 2,000 of the 10,000 slots.
constexpr std::uint8_t kKinds[]
    = { SSI_KIND_MOBILE, SSI_KIND_GROUP, SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN, SSI_KIND_EMERGENCY };

// Keys grow with i, so they are distinct and spread out: i = 2 gives 4194.
std::uint32_t SsiOf(std::uint32_t i)
{
    return 1000 + i * 1597;
}

void DownloadFullRegister(CRegisterDownload& download)
{
    for (std::uint16_t n = 0; n < kOrganizationCount; ++n)
        DownloadRecord(download, PutMessage(1, n, Organization(n)));
    for (std::uint16_t n = 0; n < kProfileCount; ++n) {
        CRecordBytes p = Profile(n, static_cast<std::uint16_t>(n % kOrganizationCount));
        // Offset 56 is the profile flags and offset 100 the first associated organization, so
        // profile n is homed at n % 1000 and associated with (n + 1) % 1000.
        p.U32(56, 1u << 2).U16(100, static_cast<std::uint16_t>((n + 1) % kOrganizationCount));
        DownloadRecord(download, PutMessage(2, n, p));
    }
    for (std::uint32_t i = 0; i < kSubscriberSlots; ++i) {
        const std::uint8_t kind = kKinds[i % 5];
        // Every third SSI has no user number; the others are distinct, e.g. i = 1 gives 1000007.
        const std::uint32_t userNumber = i % 3 == 0 ? 0 : 1000000 + i * 7;
        // Only mobiles get an IP host, and 1 + 97i is never zero.
        const std::uint32_t host = kind == SSI_KIND_MOBILE ? 1 + i * 97 : 0;
        DownloadRecord(download,
            PutMessage(3, SsiOf(i), Ssi(SsiOf(i), kind, static_cast<std::uint16_t>(i % 2000), userNumber, host)));
        // Only even slots get a registration record.
        if (i % 2 == 0)
            DownloadRecord(download, PutMessage(4, SsiOf(i), Registration(SsiOf(i), 3)));
    }
    DownloadComplete(download);
}

} // namespace

TEST(FullRegister, CountersAndIndexesAgreeWithTheRecords)
{
    CApiState state;
    CNoLink link;
    CLibraryRegister library(state, link, &NoMask);
    CRegisterDownload& download = library.Download();
    DownloadFullRegister(download);
    const CSubscriberRegister& reg = library.Register();
    const CSubscriberTable& subs = reg.subscribers;
    EXPECT_EQ(reg.organizations.Count(), 1000u);
    EXPECT_EQ(reg.profiles.Count(), 2000u);

    SubscriberCounters recount;
    // The table is full, so every slot must be in use, and each index must map the record's keys
    // back to this slot.
    for (std::uint32_t slot = 0; slot < kSubscriberSlots; ++slot) {
        const SsiRecord& r = subs.Slot(slot);
        ASSERT_NE(r.inUse, 0) << slot;
        ++recount.ssiRecords;
        ++recount.byKind;
        recount.mobile += r.kind == SSI_KIND_MOBILE;
        recount.group += r.kind == SSI_KIND_GROUP;
        recount.application += r.kind == SSI_KIND_APPLICATION;
        recount.dialIn += r.kind == SSI_KIND_DIAL_IN;
        recount.emergency += r.kind == SSI_KIND_EMERGENCY;
        ASSERT_EQ(subs.SlotOfSsi(r.ssi), static_cast<int>(slot));
        if (r.userNumber != 0) {
            ++recount.userNumbers;
            ASSERT_EQ(subs.SlotOfUserNumber(r.userNumber), static_cast<int>(slot));
        }
        if (r.ipHost != 0) {
            ++recount.ipHosts;
            ASSERT_EQ(subs.SlotOfIpHost(r.ipHost), static_cast<int>(slot));
        }
    }
    EXPECT_EQ(subs.Counters(), recount);
    EXPECT_EQ(recount.mobile, 2000u);
    for (std::uint32_t n = 0; n < kProfileCount; ++n)
        ASSERT_EQ(reg.profiles.SsiUsers(n), 5u) << n;
    for (std::uint32_t n = 0; n < kOrganizationCount; ++n) {
        // Profiles n and n + 1000 share home organization n, so each organization has two home
        // profiles; organization 0 is expected to count no associated profiles.
        ASSERT_EQ(reg.organizations.HomeProfiles(n), 2u) << n;
        ASSERT_EQ(reg.organizations.AssociatedProfiles(n), n == 0 ? 0u : 2u) << n;
    }

    // The application's download cursor walks the whole register.
    ASSERT_EQ(download.InitApiDownload(), RegisterCursorResult::Ok);
    std::uint32_t counts[4] = {};
    std::uint32_t type = 0;
    std::uint32_t key = 0;
    while (download.GetApiNextDownload(type, key) == RegisterCursorResult::Ok)
        ++counts[type];
    EXPECT_EQ(counts[1], 1000u);
    EXPECT_EQ(counts[2], 2000u);
    EXPECT_EQ(counts[3], 10000u);

    // Full: a new SSI is refused and takes no user number away.
    const std::uint32_t heldNumber = subs.Slot(1).userNumber;
    ASSERT_NE(heldNumber, 0u);
    EXPECT_FALSE(reg.subscribers.Slot(0).ssi == 999);
    CSubscriberTable& writable = library.Register().subscribers;
    // The refused Put must leave both the counters and the user-number index of the SSI that holds
    // this number unchanged.
    EXPECT_FALSE(writable.Put(Ssi(999, SSI_KIND_MOBILE, 0, heldNumber).As<SsiRecord>()));
    EXPECT_EQ(subs.Counters(), recount);
    EXPECT_EQ(subs.Slot(1).userNumber, heldNumber);
    // After a delete the freed slot is taken again.
    ASSERT_TRUE(writable.Delete(SsiOf(5000)));
    EXPECT_TRUE(writable.Put(Ssi(999, SSI_KIND_MOBILE, 0).As<SsiRecord>()));
    EXPECT_EQ(subs.Counters().ssiRecords, 10000u);

    // Reset empties the counters and every index, including the key lookups.
    library.Reset();
    EXPECT_EQ(subs.Counters(), SubscriberCounters {});
    EXPECT_EQ(subs.SlotOfSsi(SsiOf(1)), CSubscriberTable::kNone);
    EXPECT_EQ(subs.SlotOfUserNumber(heldNumber), CSubscriberTable::kNone);
}
