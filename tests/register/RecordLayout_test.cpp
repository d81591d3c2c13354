// The register records are a wire format: each field is written at its
// offset by the byte builder and read back through the header's names.
#include <gtest/gtest.h>

#include <random>

#include "RegisterTestSupport.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterLookups.h"

using regtest::CRecordBytes;

// Organization layout: inUse at 0, emptyMark at 1, number at 2, description from 4 up to 31, then
// three low/high 32-bit ranges from 32 to 55, 16-bit profile bounds at 56 and 58, and flags at 60.
TEST(RecordLayout, OrganizationFieldsAtTheirOffsets)
{
    CRecordBytes b;
    b.U8(0, 1).U8(1, 9).U16(2, 321).Text(4, 24, "Harbour");
    b.U32(32, 1000).U32(36, 1999).U32(40, 5000).U32(44, 5999).U32(48, 0x100).U32(52, 0x1FF);
    b.U16(56, 10).U16(58, 20).U32(60, 0x80000000u);
    const auto r = b.As<OrganizationRecord>();
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.emptyMark, 9);
    EXPECT_EQ(r.number, 321);
    EXPECT_EQ(RecordText(r.description), "Harbour");
    EXPECT_EQ(r.description.capacity, 24);
    EXPECT_EQ(r.ssiLow, 1000u);
    EXPECT_EQ(r.ssiHigh, 1999u);
    EXPECT_EQ(r.userNumberLow, 5000u);
    EXPECT_EQ(r.userNumberHigh, 5999u);
    EXPECT_EQ(r.ipHostLow, 0x100u);
    EXPECT_EQ(r.ipHostHigh, 0x1FFu);
    EXPECT_EQ(r.profileLow, 10);
    EXPECT_EQ(r.profileHigh, 20);
    EXPECT_EQ(r.flags, 0x80000000u);
}

TEST(RecordLayout, ProfileFieldsAtTheirOffsets)
{
    CRecordBytes b;
    // shortNumberFormat is one 32-bit word, with 2 in its top byte and 18 in its low bits.
    b.U8(0, 1).U16(2, 1999).Text(4, 24, "Dispatch").U32(32, (2u << 24) | 18).U32(52, 9999999);
    // cellMap starts at 64 with 4 bytes per entry, so entry 7 is at 92; offset 96 is the home
    // organization.
    b.U32(56, 0x75).U32(60, 0x0A000001).U32(64 + 4 * 7, 0x80000001u).U16(96, 998).U8(98, 4).U8(99, 3);
    for (int i = 0; i < 16; ++i)
        b.U16(100 + 2 * i, static_cast<std::uint16_t>(i + 1));
    // The one-byte call and timer fields fill 132 to 139, with the 16-bit class mask at 136.
    b.U8(132, 14).U8(133, 20).U8(134, 250).U8(135, 2).U16(136, 0xA55A).U8(138, 255).U8(139, 250);
    b.U16(140, 11).U16(142, 12).U16(144, 13).U16(146, 14).U16(148, 0x0101).U16(150, 0x0202).U16(152, 0x0303);
    for (int i = 0; i < 16; ++i)
        b.U32(192 + 4 * i, (1u << 31) | static_cast<std::uint32_t>(100 + i));
    const auto r = b.As<ProfileRecord>();
    EXPECT_EQ(r.number, 1999);
    EXPECT_EQ(RecordText(r.description), "Dispatch");
    EXPECT_EQ(r.shortNumberFormat, (2u << 24) | 18);
    EXPECT_EQ(r.dispatcherUserNumber, 9999999u);
    EXPECT_EQ(r.flags, 0x75u);
    EXPECT_EQ(r.dnsServer, 0x0A000001u);
    EXPECT_EQ(r.cellMap[7], 0x80000001u);
    EXPECT_EQ(r.homeOrganization, 998);
    EXPECT_EQ(r.securityMode, 4);
    EXPECT_EQ(r.keyStreamGenerator, 3);
    EXPECT_EQ(r.associatedOrganizations[0], 1);
    EXPECT_EQ(r.associatedOrganizations[15], 16);
    EXPECT_EQ(r.callPriority, 14);
    EXPECT_EQ(r.groupInactivityTimeout, 20);
    EXPECT_EQ(r.maxCallDuration, 250);
    EXPECT_EQ(r.maxPttDuration, 2);
    EXPECT_EQ(r.subscriberClassMask, 0xA55A);
    EXPECT_EQ(r.lateEntryTimer, 255);
    EXPECT_EQ(r.individualInactivityTimeout, 250);
    EXPECT_EQ(r.voiceGateway1, 11);
    EXPECT_EQ(r.voiceGateway2, 12);
    EXPECT_EQ(r.packetDataGateway1, 13);
    EXPECT_EQ(r.packetDataGateway2, 14);
    EXPECT_EQ(r.mobileServiceRestrictions, 0x0101);
    EXPECT_EQ(r.dialInServiceRestrictions, 0x0202);
    EXPECT_EQ(r.applicationServiceRestrictions, 0x0303);
    EXPECT_EQ(r.groupPermissions[0], (1u << 31) | 100);
    EXPECT_EQ(r.groupPermissions[15], (1u << 31) | 115);
}

TEST(RecordLayout, SsiFieldsAtTheirOffsets)
{
    CRecordBytes b;
    // 16777215 is 2^24 − 1, the largest value the SSI field is tested with.
    b.U8(0, 1).U8(1, 1).U8(2, SSI_KIND_GROUP).U8(3, 1).U32(4, 16777215).U32(8, 1234567).U32(12, 0xFFFFF);
    b.U16(16, 42).U16(18, 3).Text(20, 16, "Fire brigade").Text(40, 24, "Group one").U32(68, 999999999);
    for (int i = 0; i < 8; ++i)
        b.U8(72 + i, static_cast<std::uint8_t>(0x10 + i));
    // securityFlags and securitySet take 80 and 81, and securitySetTime is at 124.
    b.U8(80, 0xC0).U8(81, 2).U32(124, 0x24A6A145);
    for (int i = 0; i < 10; ++i)
        b.U8(128 + i, static_cast<std::uint8_t>(0x20 + i));
    // The call-transfer number starts with its digit count at 140, and its digits follow from 141.
    b.U8(138, 60).U8(139, 5).U8(140, 3).U8(141, 0x12).U8(142, 0x30);
    // groupIncludes holds 4-byte entries from 192, so entry 15 sits at 252.
    b.U32(156, 77).U16(160, 16383).U16(162, 1023).U32(192, 111).U32(192 + 60, 222);
    const auto r = b.As<SsiRecord>();
    EXPECT_EQ(r.blocked, 1);
    EXPECT_EQ(r.kind, SSI_KIND_GROUP);
    EXPECT_EQ(r.emptyMark, 1);
    EXPECT_EQ(r.ssi, 16777215u);
    EXPECT_EQ(r.userNumber, 1234567u);
    EXPECT_EQ(r.ipHost, 0xFFFFFu);
    EXPECT_EQ(r.profile, 42);
    EXPECT_EQ(r.flags, 3);
    EXPECT_EQ(RecordText(r.groupText), "Fire brigade");
    EXPECT_EQ(RecordText(r.description), "Group one");
    EXPECT_EQ(r.pin, 999999999u);
    EXPECT_EQ(r.tei[0], 0x10);
    EXPECT_EQ(r.tei[7], 0x17);
    EXPECT_EQ(r.securityFlags, 0xC0);
    EXPECT_EQ(r.securitySet, 2);
    EXPECT_EQ(r.securitySetTime, 0x24A6A145u);
    EXPECT_EQ(r.simIdentity[0], 0x20);
    EXPECT_EQ(r.simIdentity[9], 0x29);
    EXPECT_EQ(r.callTransferTime, 60);
    EXPECT_EQ(r.callTransferMode, 5);
    EXPECT_EQ(r.callTransferNumber.count, 3);
    EXPECT_EQ(r.callTransferNumber.digits[0], 0x12);
    EXPECT_EQ(r.visitingSsi, 77u);
    EXPECT_EQ(r.visitingMnc, 16383);
    EXPECT_EQ(r.visitingMcc, 1023);
    EXPECT_EQ(r.groupIncludes[0], 111u);
    EXPECT_EQ(r.groupIncludes[15], 222u);
}

TEST(RecordLayout, RegistrationFieldsAtTheirOffsets)
{
    CRecordBytes b;
    b.U8(0, 3).U16(2, 254).U32(4, 4711).U32(8, 0x24A6A145).U32(12, 3).U32(16, 0x12345678).U8(20, 9).U8(21, 7);
    // Thirty-two 32-bit attachedGroups start at 128, so the last one is at 128 + 31·4 = 252.
    b.U32(128, (1u << 31) | (5u << 24) | 9000).U32(128 + 31 * 4, 0x20000000u | 9001);
    const auto r = b.As<RegistrationRecord>();
    EXPECT_EQ(r.state, 3);
    EXPECT_EQ(r.node, 254);
    EXPECT_EQ(r.ssi, 4711u);
    EXPECT_EQ(r.time, 0x24A6A145u);
    EXPECT_EQ(r.flags, 3u);
    EXPECT_EQ(r.msClass, 0x12345678u);
    EXPECT_EQ(r.scchInformation, 9);
    EXPECT_EQ(r.energyEconomyGroup, 7);
    EXPECT_EQ(r.attachedGroups[0], (1u << 31) | (5u << 24) | 9000);
    EXPECT_EQ(r.attachedGroups[31], 0x20000000u | 9001);
}

TEST(RecordLayout, TextIsReadOnlyUpToTheFieldWhateverTheLengthWord)
{
    struct Case {
        const char* name;
        std::uint16_t lengthWord;
        std::size_t expected;
    } cases[] = { { "empty", 0, 0 }, { "exact", 24, 24 }, { "too long", 25, 24 }, { "huge", 0xFFFF, 24 } };
    for (const Case& c : cases) {
        CRecordBytes b;
        // The length word is at offset 6 inside the description, and byte 32 is the first byte
        // past its 24 characters; that 'Z' must never appear in the read text.
        b.Text(4, 24, std::string(24, 'A')).U16(6, c.lengthWord).U8(32, 'Z');
        const auto r = b.As<OrganizationRecord>();
        EXPECT_EQ(RecordText(r.description).Length(), c.expected) << c.name;
        EXPECT_EQ(RecordText(r.description).View().find('Z'), std::string_view::npos) << c.name;
    }
}

TEST(RecordLayout, RangeWithHighestZeroIsAbsent)
{
    // A highest bound of zero matches nothing, not even a value equal to the other bound.
    EXPECT_FALSE(IsInRegisterRange(100, 100, 0));
    EXPECT_FALSE(IsInRegisterRange(0, 100, 0));
    // Bounds are inclusive: 100 is in 100..100, and 101 is not.
    EXPECT_TRUE(IsInRegisterRange(100, 100, 100));
    EXPECT_FALSE(IsInRegisterRange(101, 100, 100));
}

// Bytes the library does not interpret travel through the store unchanged.
TEST(RecordLayout, UnknownBytesAreKeptThroughTheStore)
{
    CApiState state;
    regtest::CNoLink link;
    CLibraryRegister library(state, link, &regtest::NoMask);
    CRegisterDownload& download = library.Download();
    // The fixed seed makes the filler bytes the same on every run.
    std::mt19937 random(20091);
    regtest::CRecordBytes org = regtest::Organization(5);
    regtest::CRecordBytes profile = regtest::Profile(6, 5);
    regtest::CRecordBytes ssi = regtest::Ssi(4711, SSI_KIND_MOBILE, 6);
    // Offsets 64 to 255 of an organization are past all of its named fields.
    for (std::size_t i = 64; i < 256; ++i)
        org.U8(i, static_cast<std::uint8_t>(random()));
    // 154 to 191 lies between the profile's service restrictions and its group permissions.
    for (std::size_t i = 154; i < 192; ++i)
        profile.U8(i, static_cast<std::uint8_t>(random()));
    // For the SSI, 82 to 123 lies between securitySet and securitySetTime, and 164 to 191 lies
    // between the visiting codes and groupIncludes.
    for (std::size_t i = 82; i < 124; ++i)
        ssi.U8(i, static_cast<std::uint8_t>(random()));
    for (std::size_t i = 164; i < 192; ++i)
        ssi.U8(i, static_cast<std::uint8_t>(random()));
    regtest::DownloadRecord(download, regtest::PutMessage(1, 5, org));
    regtest::DownloadRecord(download, regtest::PutMessage(2, 6, profile));
    regtest::DownloadRecord(download, regtest::PutMessage(3, 4711, ssi));
    regtest::DownloadComplete(download);

    OrganizationRecord o {};
    ProfileRecord p {};
    SsiRecord s {};
    ASSERT_EQ(RegisterGetOrganizationRecord(library.Register(), 5, &o), RegisterLookupResult::Ok);
    ASSERT_EQ(RegisterGetProfileRecord(library.Register(), 6, &p), RegisterLookupResult::Ok);
    ASSERT_EQ(RegisterGetSsiRecord(library.Register(), 4711, &s), RegisterLookupResult::Ok);
    // All 256 bytes are compared, so a lookup must return the stored bytes, uninterpreted ones
    // included.
    EXPECT_EQ(std::memcmp(&o, org.Bytes().data(), 256), 0);
    EXPECT_EQ(std::memcmp(&p, profile.Bytes().data(), 256), 0);
    EXPECT_EQ(std::memcmp(&s, ssi.Bytes().data(), 256), 0);
}
