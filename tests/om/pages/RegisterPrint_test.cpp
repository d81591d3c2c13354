// The register print pages and the profile detail pages on a small register
// built through the real store, as golden pages; the flag mask texts.
#include <gtest/gtest.h>

#include "om/pages/RegisterPrint.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

namespace {

using namespace pagesreg;

// Each test starts from the same pages register the checks tests use, downloaded after the base
// setup.
class RegisterPrintTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        DownloadPagesRegister();
    }
};

// Pairs a command line with the golden file that its whole reply must match.
struct GoldenCase {
    const char* line;
    const char* golden;
};

TEST_F(RegisterPrintTest, RecordPagesAndListsAsGolden)
{
    // The cases cover each record kind, an SSI whose organization is not set up (00008001), and
    // registration pages for a registered SSI and for one in state 0.
    const GoldenCase cases[] = {
        { "26/001", "organization.txt" },
        { "26/002", "organization-barred.txt" },
        { "26/003", "organization-long-text.txt" },
        { "26/LF", "organization-list.txt" },
        { "21/0005", "profile-special.txt" },
        { "21/0006", "profile-ordinary.txt" },
        { "21/LF", "profile-list.txt" },
        { "22/00003003", "ssi-mobile.txt" },
        { "22/00004001", "ssi-group.txt" },
        { "22/00005001", "ssi-application.txt" },
        { "22/00006001", "ssi-dial-in.txt" },
        { "22/00007001", "ssi-emergency.txt" },
        { "22/00008001", "ssi-organization-not-setup.txt" },
        { "22/00003003/REG", "registration.txt" },
        { "22/00005001/REG", "registration-state-0.txt" },
        { "22/00003003/REG/GROUP", "attached-groups.txt" },
        { "22/00005001/REG/GROUP", "attached-groups-state-0.txt" },
        { "22/LF", "ssi-list.txt" },
        { "23/LF", "user-number-list.txt" },
        { "24/LF", "ip-list.txt" },
    };
    for (const GoldenCase& c : cases) {
        // All cases share one assertion, so the trace names the line that failed.
        SCOPED_TRACE(c.line);
        ExpectGolden(c.golden, Run(c.line));
    }
}

TEST_F(RegisterPrintTest, DetailPagesAsGolden)
{
    // The application SSI's home organization owns profile 6, so every detail form passes its
    // checks; the same lines from kMobile are refused in the checks tests.
    regtest::SetOwnSsi(kApplication);
    const GoldenCase cases[] = {
        { "21/0006/ASSORG", "detail-associated-organizations.txt" },
        { "21/0006/SERVRESTR", "detail-service-restrictions.txt" },
        { "21/0006/SERVPERM/M", "detail-mobile-permissions.txt" },
        { "21/0006/SERVPERM/A", "detail-application-permissions.txt" },
        { "21/0006/SERVPERM/D", "detail-dial-in-permissions.txt" },
        { "21/0006/GROUPRESTR", "detail-group-restrictions.txt" },
        { "21/0006/CELL", "detail-radio-cells.txt" },
        { "22/00004001/GROUPINCL", "group-include-table.txt" },
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.line);
        ExpectGolden(c.golden, Run(c.line));
    }
}

} // namespace
