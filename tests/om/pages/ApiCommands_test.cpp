// Group 30: the forms with their field ranges, the results and out-values
// of the exports, and the record dumps with the SSI PIN hidden.
#include <gtest/gtest.h>

#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace {

using namespace regtest;

// The application SSI's PIN, written at byte 68 of record 5001. Stored little-endian, its bytes
// would read 78563412 in a hex dump, and the dump test checks that this text never appears.
constexpr std::uint32_t kPin = 0x12345678;

class ApiCommandsTest : public PagesTest {
protected:
    void Download()
    {
        SetNetwork(12, 0x0A400000);
        DownloadRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 999, Organization(999).U32(48, 0x10).U32(52, 0x20)));
        DownloadRecord(PutMessage(SUBSCRIBER_RECORD_PROFILE, 5, Profile(5)));
        DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 3003, Ssi(3003, SSI_KIND_MOBILE, 5, 1234567, 0x11)));
        DownloadRecord(
            PutMessage(SUBSCRIBER_RECORD_SSI, 5001, Ssi(5001, SSI_KIND_APPLICATION, 5).U32(68, kPin).U8(72, 0xAB)));
        DownloadRecord(PutMessage(SUBSCRIBER_RECORD_REGISTRATION, 3003, Registration(3003, 3)));
        DownloadComplete();
    }
};

TEST_F(ApiCommandsTest, FormsResultsAndOutValues)
{
    // -2 before any download has completed; the same command gives +0 once Download has run.
    EXPECT_EQ(Run("30/SUBSCR/DLINIT"), "Result:  -2\r\n") << "before the download";
    Download();
    // The cases run in order and share one download cursor. DLINIT resets it, and each DLNEXT
    // returns the next record as kind and number: the organization, the profile, then the SSIs by
    // number, with no registration among them. After the last record it returns -3. Field forms
    // are strict: USERNO takes exactly seven digits, excluding 0000000 and 9999999. IPADDR needs
    // three-digit octets up to 255. A well-formed key that is absent gives -3.
    const std::pair<const char*, const char*> cases[] = {
        { "30", "API Commands\r\n" },
        { "30/", "Invalid parameter\r\n" },
        { "30/CONFIG/GUI", "Result:  +0\r\n" },
        { "30/CONFIG/GUIX", "Invalid parameter\r\n" },
        { "30/SUBSCR/UPDATE", "Result:  -4\r\n" },
        { "30/SUBSCR/DLINIT", "Result:  +0\r\n" },
        { "30/SUBSCR/DLNEXT", "Result:  +0\rKind..:  1\rNumber:  999\r\n" },
        { "30/SUBSCR/DLNEXT", "Result:  +0\rKind..:  2\rNumber:  5\r\n" },
        { "30/SUBSCR/DLNEXT", "Result:  +0\rKind..:  3\rNumber:  3003\r\n" },
        { "30/SUBSCR/DLNEXT", "Result:  +0\rKind..:  3\rNumber:  5001\r\n" },
        { "30/SUBSCR/DLNEXT", "Result:  -3\r\n" },
        { "30/SUBSCR/UPDATE", "Result:  -3\r\n" },
        { "30/SUBSCR/USERNO/1234567", "Result:  +0\rSSI...:  00003003\r\n" },
        { "30/SUBSCR/USERNO/7654321", "Result:  -3\r\n" },
        { "30/SUBSCR/USERNO/9999999", "Invalid parameter\r\n" },
        { "30/SUBSCR/USERNO/0000000", "Invalid parameter\r\n" },
        { "30/SUBSCR/USERNO/9999998", "Result:  -3\r\n" },
        { "30/SUBSCR/USERNO/123456", "Invalid parameter\r\n" },
        { "30/SUBSCR/USERNO/12345a7", "Invalid parameter\r\n" },
        { "30/SUBSCR/IPADDR/010.064.000.017", "Result:  +0\rSSI...:  00003003\r\n" },
        { "30/SUBSCR/IPADDR/010.064.000.018", "Result:  -3\r\n" },
        { "30/SUBSCR/IPADDR/10.64.0.17", "Invalid parameter\r\n" },
        { "30/SUBSCR/IPADDR/010.064.000.256", "Invalid parameter\r\n" },
        { "30/SUBSCR/ORG1/0999", "Invalid parameter\r\n" },
        { "30/SUBSCR/ORG1/998", "Result:  -3\r\n" },
        { "30/SUBSCR/PROF1/2000", "Invalid parameter\r\n" },
        { "30/SUBSCR/PROF1/1999", "Result:  -3\r\n" },
        { "30/SUBSCR/SSI1/00000000", "Result:  -1\r\n" },
        { "30/SUBSCR/SSI1/16777215", "Invalid parameter\r\n" },
        { "30/SUBSCR/SSI1/16777214", "Result:  -3\r\n" },
        { "30/SUBSCR/REG1/00000000", "Invalid parameter\r\n" },
        { "30/SUBSCR/REG1/16777215", "Result:  -3\r\n" },
        { "30/SUBSCR/REG1/00005001", "Result:  -4\r\n" },
        { "30/SUBSCR/CMD/", "Invalid parameter\r\n" },
        { "30/SUBSCR/CMD/X", "Result:  -1\r\n" },
        { "30/SUBSCR/CMD/22/00003003/DEL", "Result:  +0\r\n" },
        { "30/SUBSCR/GUI", "Result:  +0\r\n" },
        { "30/SUBSCR/XYZ", "Invalid parameter\r\n" },
    };
    // Visible shows CR and LF in a failure message, and the streamed line names the case that
    // failed.
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(Visible(Run(line)), Visible(reply)) << line;

    // Of all the cases, only the CMD line with a number and an action reached the command queue,
    // and it comes out as typed after CMD/.
    CBoundedString<128> queued;
    ASSERT_TRUE(g_library.reg.Download().Commands().Get(queued));
    EXPECT_EQ(Str(queued), "22/00003003/DEL");
    // The library is not started here: the window's request is not raised.
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest());
}

// UPDATE reads the change queue through the same cursor the application's export uses. DLINIT here
// lets the deletion of 5001 come out as kind 3, action 2. The application's SubscriberInitDownload
// then leaves the terminal nothing.
TEST_F(ApiCommandsTest, UpdatesComeThroughTheApiCursor)
{
    Download();
    ASSERT_EQ(Run("30/SUBSCR/DLINIT"), "Result:  +0\r\n");
    UpdateRecord(DeleteMessage(SUBSCRIBER_RECORD_SSI, 5001));
    // The queued deletion only becomes visible to UPDATE after the download has processed its
    // queued messages.
    g_library.reg.Download().ProcessQueuedMessages();
    EXPECT_EQ(Run("30/SUBSCR/UPDATE"), "Result:  +0\rKind..:  3\rAction:  2\rNumber:  5001\r\n");
    EXPECT_EQ(SubscriberInitDownload(), 0);
    EXPECT_EQ(Run("30/SUBSCR/UPDATE"), "Result:  -3\r\n") << "the terminal shares the application's cursor";
}

TEST_F(ApiCommandsTest, RecordDumpsHideTheSsiPin)
{
    Download();
    ExpectGolden("dump-organization.txt", Run("30/SUBSCR/ORG1/999"));
    ExpectGolden("dump-ssi-application.txt", Run("30/SUBSCR/SSI1/00005001"));
    ExpectGolden("dump-registration.txt", Run("30/SUBSCR/REG1/00003003"));
    const std::string ssi = Run("30/SUBSCR/SSI1/00005001");
    EXPECT_EQ(ssi.find("78563412"), std::string::npos);
    // The result line, then dump line 3 holds bytes 64 to 95: the PIN at 68
    // to 71, then the TEI's first byte.
    std::vector<std::string> lines;
    // Splits the reply at each CR; the LF after the last CR is not kept as a line.
    for (std::size_t start = 0, end; (end = ssi.find('\r', start)) != std::string::npos; start = end + 1)
        lines.push_back(ssi.substr(start, end - start));
    // The result line plus eight dump lines; index 3 is the dump line holding bytes 64 to 95.
    ASSERT_EQ(lines.size(), 9u);
    // Bytes 64 to 67 are zero, the four PIN bytes show as eight stars, and the 0xAB written at
    // byte 72 follows them, so only the PIN is hidden.
    EXPECT_EQ(lines[3].substr(0, 18), "00000000********AB");
}

} // namespace
