// A small register for the print, browsing and detail pages, built through
// the real store: two organizations with ranges and one barred, profiles
// with the special values and with ordinary ones, an SSI of each kind,
// registrations with state 3 and 0, an attached group that is not in the
// register, and texts whose length word claims more than the field holds.
#pragma once

#include <string>

#include "korvalden/KorvaldenApi.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace pagesreg {

using regtest::CRecordBytes;

// 10.0.0.0 with 12 prefix bits: host parts of 20 bits.
constexpr std::uint32_t kNetworkBase = 0x0A000000;
constexpr std::uint32_t kPrefixBits = 12;

// 2026-12-16 11:30:45 as a packed local date and time.
constexpr std::uint32_t kPackedTime = (26u << 26) | (12u << 22) | (16u << 17) | (11u << 12) | (30u << 6) | 45u;

constexpr std::uint32_t kMobile = 3003;
constexpr std::uint32_t kGroup = 4001;
constexpr std::uint32_t kApplication = 5001;
constexpr std::uint32_t kDialIn = 6001;
constexpr std::uint32_t kEmergency = 7001;
constexpr std::uint32_t kOrphan = 8001;      // its profile's home organization is not configured
constexpr std::uint32_t kGroupAbsent = 4999; // attached, but not in the register

inline void Put(std::uint8_t type, std::uint32_t key, const CRecordBytes& record)
{
    regtest::DownloadRecord(regtest::PutMessage(type, key, record));
}

inline CRecordBytes OrganizationBytes(std::uint16_t number, const std::string& description)
{
    CRecordBytes r;
    r.U8(0, 1).U16(2, number).Text(4, 24, description);
    return r;
}

inline CRecordBytes ProfileBase(std::uint16_t number, std::uint16_t home, const std::string& description)
{
    CRecordBytes r;
    r.U8(0, 1).U16(2, number).Text(4, 24, description).U16(96, home);
    return r;
}

inline CRecordBytes SsiBase(std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, std::uint32_t userNumber,
    const std::string& description)
{
    CRecordBytes r;
    r.U8(0, 1).U8(2, kind).U32(4, ssi).U32(8, userNumber).U16(16, profile);
    r.Text(20, 16, "").Text(40, 24, description);
    return r;
}

inline void DownloadPagesRegister()
{
    regtest::SetNetwork(kPrefixBits, kNetworkBase);

    CRecordBytes harbour = OrganizationBytes(1, "Harbour   ");
    harbour.U32(32, 1000).U32(36, 9999).U32(40, 1000000).U32(44, 1999999);
    harbour.U32(48, 0x10).U32(52, 0xFFF).U16(56, 1).U16(58, 20).U32(60, 0x80000000u);
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 1, harbour);
    // Every range barred: a highest value of 0, whatever the lowest.
    CRecordBytes airport = OrganizationBytes(2, "Airport");
    airport.U32(32, 100).U32(40, 5).U32(48, 7).U16(56, 3);
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 2, airport);
    // A length word of 200 over a field of 24 characters.
    CRecordBytes long3 = OrganizationBytes(3, "Twenty-four characters!!");
    long3.U16(6, 200);
    Put(SUBSCRIBER_RECORD_ORGANIZATION, 3, long3);

    // Profile 5: every value that has a text of its own.
    CRecordBytes special = ProfileBase(5, 1, "Special values");
    special.U8(98, 9).U8(99, 7).U8(132, 0).U8(133, 0).U8(134, 0).U8(135, 0).U16(136, 0).U8(138, 255).U8(139, 0);
    Put(SUBSCRIBER_RECORD_PROFILE, 5, special);

    // Profile 6: ordinary values, detail tables filled.
    CRecordBytes ordinary = ProfileBase(6, 2, "Ordinary");
    ordinary.U32(32, (3u << 24) | 1234).U32(52, 1234567).U32(56, 0x7 | (3u << 4) | 0x40).U32(60, 0xC0A80101);
    ordinary.U32(64, 0x00000007).U32(68, 0x80000001).U32(92, 0x80000000u);
    ordinary.U8(98, 4).U8(99, 2);
    ordinary.U16(100, 1).U16(102, 0).U16(104, 7).U16(106, 2);
    ordinary.U8(132, 7).U8(133, 20).U8(134, 250).U8(135, 2).U16(136, 0x8001).U8(138, 5).U8(139, 5);
    ordinary.U16(140, 1).U16(142, 0).U16(144, 42).U16(146, 999);
    ordinary.U16(148, 0x0201).U16(150, 0x0040).U16(152, 0xFFFF);
    ordinary.U32(192, 2000001).U32(196, 0xC0000000u | 1234567).U32(200, 0).U32(204, 0x40000000u | 7654321);
    ordinary.U32(208, 0x80000000u | 12345678);
    Put(SUBSCRIBER_RECORD_PROFILE, 6, ordinary);

    Put(SUBSCRIBER_RECORD_PROFILE, 7, ProfileBase(7, 0, "All orgs"));
    Put(SUBSCRIBER_RECORD_PROFILE, 8, ProfileBase(8, 9, "Nowhere"));
    CRecordBytes longProfile = ProfileBase(9, 3, "Long description here...");
    longProfile.U16(6, 0xFFFF);
    Put(SUBSCRIBER_RECORD_PROFILE, 9, longProfile);

    CRecordBytes mobile = SsiBase(kMobile, SSI_KIND_MOBILE, 5, 1234567, "Patrol car 7");
    mobile.U8(1, 1).U32(12, 0x11).U16(18, 0);
    mobile.U32(72, 0x89ABCDEF).U32(76, 0x01234567);
    mobile.U8(80, 0x80).U8(81, 2).U32(124, kPackedTime);
    for (int i = 0; i < 10; ++i)
        mobile.U8(128 + i, static_cast<std::uint8_t>(0x10 + i));
    mobile.U8(138, 30).U8(139, 3);
    mobile.U8(140, 4).U8(141, 0x12).U8(142, 0xAB);
    mobile.U32(156, 4321).U16(160, 7).U16(162, 262);
    Put(SUBSCRIBER_RECORD_SSI, kMobile, mobile);

    CRecordBytes group = SsiBase(kGroup, SSI_KIND_GROUP, 6, 2000001, "Fire brigade");
    group.Text(20, 16, "FIRE").U16(18, 1).U8(80, 0x40);
    group.U32(192, 1234567).U32(196, 0).U32(200, 7654321).U32(204, 0xFF000000u | 5000001).U32(208, 12345678);
    Put(SUBSCRIBER_RECORD_SSI, kGroup, group);

    CRecordBytes application = SsiBase(kApplication, SSI_KIND_APPLICATION, 6, 5000001, "Dispatch desk");
    application.U16(18, 2).U32(68, 4711).U8(139, 4).U8(138, 60);
    Put(SUBSCRIBER_RECORD_SSI, kApplication, application);

    CRecordBytes dialIn = SsiBase(kDialIn, SSI_KIND_DIAL_IN, 6, 0, "Dial-in line");
    dialIn.U32(68, 0).U8(139, 9).U8(138, 5);
    Put(SUBSCRIBER_RECORD_SSI, kDialIn, dialIn);

    CRecordBytes emergency = SsiBase(kEmergency, SSI_KIND_EMERGENCY, 7, 0, "Emergency");
    emergency.U8(140, 3).U8(141, 0x11).U8(142, 0x20);
    Put(SUBSCRIBER_RECORD_SSI, kEmergency, emergency);

    CRecordBytes orphan = SsiBase(kOrphan, SSI_KIND_DIAL_IN, 8, 0, "Description of 24 chars!");
    orphan.U16(42, 1000).U32(68, 0xFFFFFFFFu);
    Put(SUBSCRIBER_RECORD_SSI, kOrphan, orphan);

    CRecordBytes registered = regtest::Registration(kMobile, 3);
    registered.U16(2, 42).U32(8, kPackedTime).U32(12, 0x3).U32(16, 0x1234ABCD).U8(20, 9).U8(21, 2);
    registered.U32(128, kGroup | (5u << 24) | (1u << 31));
    registered.U32(136, kGroupAbsent | (2u << 24) | (1u << 30) | (1u << 29));
    Put(SUBSCRIBER_RECORD_REGISTRATION, kMobile, registered);
    Put(SUBSCRIBER_RECORD_REGISTRATION, kApplication, regtest::Registration(kApplication, 0));

    regtest::DownloadComplete();
}

} // namespace pagesreg
