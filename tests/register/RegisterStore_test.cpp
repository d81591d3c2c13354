// The register store on a register of the test's own: tables, counters,
// indexes and the own home organization.
#include <gtest/gtest.h>

#include "RegisterTestSupport.h"
#include "core/ApiState.h"

using namespace regtest;

namespace {

// The register here belongs to the test and runs over its own CApiState with a link that does
// nothing, so it is independent of the library object. SetUp marks its download complete.
class RegisterStore : public ::testing::Test {
protected:
    void SetUp() override { DownloadComplete(download); }

    CNoLink link;
    CApiState state;
    CSubscriberRegister reg { state };
    CRegisterDownload download { reg, link, &NoMask };
    COrganizationTable& orgs = reg.organizations;
    CProfileTable& profiles = reg.profiles;
    CSubscriberTable& subs = reg.subscribers;

    // A profile 1 for SSIs to use.
    void StoreProfile(std::uint16_t number = 1) { ASSERT_TRUE(profiles.Put(Profile(number).As<ProfileRecord>())); }
    bool PutSsi(const CRecordBytes& r) { return subs.Put(r.As<SsiRecord>()); }
    std::uint32_t SsiOfSlot(int slot) const { return slot < 0 ? 0 : subs.Slot(slot).ssi; }
};

} // namespace

TEST_F(RegisterStore, OrganizationPutAndDelete)
{
    // Organization numbers 0 to 999 are accepted. Putting 999 again replaces the record, so the
    // count stays 2, and 1000 is refused.
    EXPECT_TRUE(orgs.Put(Organization(0).As<OrganizationRecord>()));
    EXPECT_TRUE(orgs.Put(Organization(999).As<OrganizationRecord>()));
    EXPECT_TRUE(orgs.Put(Organization(999).As<OrganizationRecord>()));
    EXPECT_FALSE(orgs.Put(Organization(1000).As<OrganizationRecord>()));
    EXPECT_EQ(orgs.Count(), 2u);
    // Deleting a number that was never stored fails just as an out-of-range one does.
    EXPECT_FALSE(orgs.Delete(500));
    EXPECT_FALSE(orgs.Delete(1000));
    EXPECT_FALSE(orgs.Delete(0xFFFFFFFF));
    EXPECT_TRUE(orgs.Delete(999));
    EXPECT_EQ(orgs.Count(), 1u);
    // A deleted slot returns to the default record, not merely to a cleared in-use byte.
    EXPECT_TRUE(SameRecord(orgs.Slot(999), COrganizationTable::DefaultRecord()));
}

TEST_F(RegisterStore, DefaultRecordsAsTheEmptyStoreHoldsThem)
{
    // An empty store already holds defaults in every slot: empty mark 1, string capacities of 24
    // and 16, group inactivity timeout 5 and call transfer time 30.
    const OrganizationRecord& o = orgs.Slot(3);
    EXPECT_EQ(o.emptyMark, 1);
    EXPECT_EQ(o.description.capacity, 24);
    const ProfileRecord& p = profiles.Slot(3);
    EXPECT_EQ(p.emptyMark, 1);
    EXPECT_EQ(p.groupInactivityTimeout, 5);
    const SsiRecord& s = subs.Slot(3);
    EXPECT_EQ(s.emptyMark, 1);
    EXPECT_EQ(s.callTransferTime, 30);
    EXPECT_EQ(s.groupText.capacity, 16);
    EXPECT_EQ(s.description.capacity, 24);
}

TEST_F(RegisterStore, ProfileOrganizationCounters)
{
    CRecordBytes p = Profile(10, 7);
    // Bit 2 at offset 56 switches associated organizations on. The sixteen two-byte places run
    // from offset 100 to 130, so 8, 9 and 9 fill the first, second and last places. Organization 9
    // counts once per place, giving 2.
    p.U32(56, 1u << 2).U16(100, 8).U16(102, 9).U16(130, 9);
    ASSERT_TRUE(profiles.Put(p.As<ProfileRecord>()));
    EXPECT_EQ(orgs.HomeProfiles(7), 1u);
    EXPECT_EQ(orgs.AssociatedProfiles(8), 1u);
    EXPECT_EQ(orgs.AssociatedProfiles(9), 2u);

    // Home organization moves from 7 to 8, associated organizations off.
    CRecordBytes moved = Profile(10, 8);
    moved.U16(100, 8).U16(102, 9);
    ASSERT_TRUE(profiles.Put(moved.As<ProfileRecord>()));
    EXPECT_EQ(orgs.HomeProfiles(7), 0u);
    EXPECT_EQ(orgs.HomeProfiles(8), 1u);
    EXPECT_EQ(orgs.AssociatedProfiles(8), 0u);
    EXPECT_EQ(orgs.AssociatedProfiles(9), 0u);
    EXPECT_EQ(profiles.Count(), 1u);

    // Deleting the profile releases its home-organization count.
    ASSERT_TRUE(profiles.Delete(10));
    EXPECT_EQ(orgs.HomeProfiles(8), 0u);
    EXPECT_EQ(profiles.Count(), 0u);
}

TEST_F(RegisterStore, ProfileRefusals)
{
    struct Case {
        const char* name;
        CRecordBytes record;
    } cases[] = {
        { "number 2000", Profile(2000) },
        { "home organization 1000", Profile(1, 1000) },
        // All sixteen places are checked even with associated organizations off.
        { "associated organization 1000", Profile(1).U16(130, 1000) },
    };
    // Each refused put leaves the table empty. Deleting 2000 fails as out of range and deleting 5
    // fails as never stored.
    for (const Case& c : cases) {
        EXPECT_FALSE(profiles.Put(c.record.As<ProfileRecord>())) << c.name;
        EXPECT_EQ(profiles.Count(), 0u) << c.name;
    }
    EXPECT_FALSE(profiles.Delete(2000));
    EXPECT_FALSE(profiles.Delete(5));
}

TEST_F(RegisterStore, ProfileInUseCannotBeDeleted)
{
    // SSI 100 references profile 1. The profile cannot be deleted until that SSI is deleted and
    // the profile's user count drops back to 0.
    StoreProfile(1);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1)));
    EXPECT_EQ(profiles.SsiUsers(1), 1u);
    EXPECT_FALSE(profiles.Delete(1));
    ASSERT_TRUE(subs.Delete(100));
    EXPECT_EQ(profiles.SsiUsers(1), 0u);
    EXPECT_TRUE(profiles.Delete(1));
}

TEST_F(RegisterStore, SsiRefusals)
{
    StoreProfile(1);
    struct Case {
        const char* name;
        CRecordBytes record;
    } cases[] = {
        { "SSI 0", Ssi(0, SSI_KIND_MOBILE, 1) },
        { "SSI 2^24", Ssi(1u << 24, SSI_KIND_MOBILE, 1) },
        { "SSI 0xFFFFFFFF", Ssi(0xFFFFFFFF, SSI_KIND_MOBILE, 1) },
        { "kind 3", Ssi(5, 3, 1) },
        { "kind 0", Ssi(5, 0, 1) },
        { "profile 2000", Ssi(5, SSI_KIND_MOBILE, 2000) },
        { "profile not stored", Ssi(5, SSI_KIND_MOBILE, 2) },
    };
    // SSIs must be 1 to 2^24 − 1, their kind must not be 0 or 3, and their profile must be in
    // range and stored. A refusal leaves every counter at zero.
    for (const Case& c : cases) {
        EXPECT_FALSE(PutSsi(c.record)) << c.name;
        EXPECT_EQ(subs.Counters(), SubscriberCounters {}) << c.name;
    }
}

TEST_F(RegisterStore, IdenticalPutMovesNoCounter)
{
    StoreProfile(1);
    // The record carries user number 5000 and host 0x123, so the second put must also leave both
    // indexes and the profile user count unchanged.
    const CRecordBytes r = Ssi(100, SSI_KIND_MOBILE, 1, 5000, 0x123);
    ASSERT_TRUE(PutSsi(r));
    const SubscriberCounters before = subs.Counters();
    const int slot = subs.SlotOfSsi(100);
    ASSERT_TRUE(PutSsi(r));
    EXPECT_EQ(subs.Counters(), before);
    EXPECT_EQ(subs.SlotOfSsi(100), slot);
    EXPECT_EQ(profiles.SsiUsers(1), 1u);
}

TEST_F(RegisterStore, KindChangeReinserts)
{
    StoreProfile(1);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 5000, 0x10)));
    // The new record keeps user number 5000 but has no host. The mobile count moves to group, the
    // user-number index keeps pointing at SSI 100, and the host index entry for 0x10 is dropped.
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_GROUP, 1, 5000)));
    const SubscriberCounters& c = subs.Counters();
    EXPECT_EQ(c.ssiRecords, 1u);
    EXPECT_EQ(c.byKind, 1u);
    EXPECT_EQ(c.mobile, 0u);
    EXPECT_EQ(c.group, 1u);
    EXPECT_EQ(c.userNumbers, 1u);
    EXPECT_EQ(c.ipHosts, 0u);
    EXPECT_EQ(profiles.SsiUsers(1), 1u);
    EXPECT_EQ(SsiOfSlot(subs.SlotOfUserNumber(5000)), 100u);
    EXPECT_EQ(subs.SlotOfIpHost(0x10), CSubscriberTable::kNone);
    EXPECT_EQ(subs.Slot(subs.SlotOfSsi(100)).kind, SSI_KIND_GROUP);
}

TEST_F(RegisterStore, UserNumberAndHostMoveToTheNewHolder)
{
    StoreProfile(1);
    StoreProfile(2);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 5000, 0x10)));
    ASSERT_TRUE(PutSsi(Ssi(200, SSI_KIND_MOBILE, 1)));
    // B takes A's user number and host part; A keeps its record otherwise.
    ASSERT_TRUE(PutSsi(Ssi(200, SSI_KIND_MOBILE, 2, 5000, 0x10)));
    // The earlier holder loses both fields and its indexes, while the counters stay at one each.
    // SSI 200 moved from profile 1 to profile 2, so each profile now has one user.
    const SsiRecord& a = subs.Slot(subs.SlotOfSsi(100));
    EXPECT_EQ(a.userNumber, 0u);
    EXPECT_EQ(a.ipHost, 0u);
    EXPECT_EQ(SsiOfSlot(subs.SlotOfUserNumber(5000)), 200u);
    EXPECT_EQ(SsiOfSlot(subs.SlotOfIpHost(0x10)), 200u);
    EXPECT_EQ(subs.Counters().userNumbers, 1u);
    EXPECT_EQ(subs.Counters().ipHosts, 1u);
    EXPECT_EQ(profiles.SsiUsers(1), 1u);
    EXPECT_EQ(profiles.SsiUsers(2), 1u);

    // A new number for B frees the old one; 0 removes it.
    ASSERT_TRUE(PutSsi(Ssi(200, SSI_KIND_MOBILE, 2, 6000, 0)));
    EXPECT_EQ(subs.SlotOfUserNumber(5000), CSubscriberTable::kNone);
    EXPECT_EQ(subs.SlotOfIpHost(0x10), CSubscriberTable::kNone);
    EXPECT_EQ(SsiOfSlot(subs.SlotOfUserNumber(6000)), 200u);
    EXPECT_EQ(subs.Counters().ipHosts, 0u);
}

// Keys outside their ranges never become an index: the delete of any 32-bit
// key and stored fields outside their ranges are harmless.
TEST_F(RegisterStore, OutOfRangeKeysNeverIndex)
{
    StoreProfile(1);
    for (std::uint32_t key : { 0u, 1u << 24, 0x7FFFFFFFu, 0xFFFFFFFFu })
        EXPECT_FALSE(subs.Delete(key)) << key;

    // User number 10000000 and host 0x100000 are stored but never indexed. The all-ones put after
    // them has nothing to unwind, so the in-range put of 77 and 78 counts exactly one of each.
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 10000000, 0x100000)));
    EXPECT_EQ(subs.Counters().userNumbers, 0u);
    EXPECT_EQ(subs.Counters().ipHosts, 0u);
    EXPECT_EQ(subs.SlotOfUserNumber(10000000), CSubscriberTable::kNone);
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 0xFFFFFFFF, 0xFFFFFFFF)));
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1, 77, 78)));
    EXPECT_EQ(subs.Counters().userNumbers, 1u);
    EXPECT_EQ(subs.Counters().ipHosts, 1u);
    // Deleting SSI 100 must return every counter to zero, including the index counts.
    ASSERT_TRUE(subs.Delete(100));
    EXPECT_EQ(subs.Counters(), SubscriberCounters {});
}

TEST_F(RegisterStore, RegistrationNeedsItsSsi)
{
    StoreProfile(1);
    // A registration is refused until its SSI is stored, and a stored SSI's registration slot
    // already carries that SSI number.
    EXPECT_FALSE(subs.PutRegistration(Registration(100, 3).As<RegistrationRecord>()));
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1)));
    EXPECT_EQ(subs.Registration(subs.SlotOfSsi(100)).ssi, 100u);
    EXPECT_TRUE(subs.PutRegistration(Registration(100, 3).As<RegistrationRecord>()));
    EXPECT_FALSE(subs.PutRegistration(Registration(0, 3).As<RegistrationRecord>()));
    EXPECT_FALSE(subs.PutRegistration(Registration(1u << 24, 3).As<RegistrationRecord>()));
    EXPECT_EQ(subs.Registration(subs.SlotOfSsi(100)).state, 3);
    // The delete of the SSI leaves the registration slot as it is.
    ASSERT_TRUE(subs.Delete(100));
    // After the SSI is stored again, the registration read at its slot shows state 0, not the 3
    // that was put before the delete.
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1)));
    EXPECT_EQ(subs.Registration(subs.SlotOfSsi(100)).state, 0);
}

TEST_F(RegisterStore, ApplyUpdateNeedsExactLengthAndAction)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::uint32_t expectedCount;
    } cases[] = {
        { "put", PutMessage(1, 4, Organization(4)), 1 },
        { "put one byte short",
            [] {
                auto d = PutMessage(1, 4, Organization(4));
                d.pop_back();
                return d;
            }(),
            0 },
        { "put with action 3",
            [] {
                auto d = PutMessage(1, 4, Organization(4));
                d[1] = 3;
                return d;
            }(),
            0 },
        { "delete-length put", DeleteMessage(1, 4), 0 },
    };
    // download.Reset() empties the table before each case. Only the exact-length put with action 1
    // stores organization 4; the short put, the put with action 3 and the delete-sized message all
    // leave the count at 0.
    for (const Case& c : cases) {
        download.Reset();
        orgs.ApplyUpdate(AsMessage(c.data));
        EXPECT_EQ(orgs.Count(), c.expectedCount) << c.name;
    }
    orgs.ApplyUpdate(AsMessage(PutMessage(1, 4, Organization(4))));
    // A delete one byte too long is ignored and the count stays 1. Only the exact-length delete
    // removes the record.
    auto longDelete = DeleteMessage(1, 4);
    longDelete.push_back(0);
    orgs.ApplyUpdate(AsMessage(longDelete));
    EXPECT_EQ(orgs.Count(), 1u);
    orgs.ApplyUpdate(AsMessage(DeleteMessage(1, 4)));
    EXPECT_EQ(orgs.Count(), 0u);
}

TEST_F(RegisterStore, OwnHomeOrganization)
{
    std::uint32_t home = 0;
    // The own home organization needs all of these: an own SSI set, that SSI stored, its profile
    // stored, and that profile's home organization (7 here) stored.
    EXPECT_FALSE(reg.OwnHomeOrganization(home));
    SetOwnSsi(state, 100);
    ASSERT_TRUE(profiles.Put(Profile(1, 7).As<ProfileRecord>()));
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1)));
    EXPECT_FALSE(reg.OwnHomeOrganization(home)) << "organization 7 is not stored";
    ASSERT_TRUE(orgs.Put(Organization(7).As<OrganizationRecord>()));
    ASSERT_TRUE(reg.OwnHomeOrganization(home));
    EXPECT_EQ(home, 7u);
}

// A put of a record whose in-use byte is 0 must not leave a slot that is
// counted but free (counted again by the next put, or handed out again by
// the free-slot search while indexed).
TEST_F(RegisterStore, RecordMarkedFreeKeepsCountersRight)
{
    // Byte 0 is cleared. Such a put is accepted but counts nothing, and putting it over a stored
    // record brings the count back to 0.
    const OrganizationRecord freeOrg = Organization(4).U8(0, 0).As<OrganizationRecord>();
    ASSERT_TRUE(orgs.Put(freeOrg));
    ASSERT_TRUE(orgs.Put(freeOrg));
    EXPECT_EQ(orgs.Count(), 0u);
    ASSERT_TRUE(orgs.Put(Organization(4).As<OrganizationRecord>()));
    ASSERT_TRUE(orgs.Put(freeOrg));
    EXPECT_EQ(orgs.Count(), 0u);

    // A profile with byte 0 cleared also adds no home-organization count for organization 4.
    ASSERT_TRUE(profiles.Put(Profile(3, 4).U8(0, 0).As<ProfileRecord>()));
    EXPECT_EQ(profiles.Count(), 0u);
    EXPECT_EQ(orgs.HomeProfiles(4), 0u);

    StoreProfile(1);
    // For SSIs, the record with byte 0 cleared is still counted. SSI 200 must get a slot of its
    // own rather than the one SSI 100 holds.
    ASSERT_TRUE(PutSsi(Ssi(100, SSI_KIND_MOBILE, 1).U8(0, 0)));
    ASSERT_TRUE(PutSsi(Ssi(200, SSI_KIND_MOBILE, 1)));
    EXPECT_EQ(subs.Counters().ssiRecords, 2u);
    EXPECT_NE(subs.SlotOfSsi(100), subs.SlotOfSsi(200));
}
