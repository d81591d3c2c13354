// The change lines of groups 21 and 22: every form's accepted path, the
// refusals in the order the checks run, the kind texts, the steps of the
// SSI ADD forms with the exemption of unchanged values, full tables with a
// hole, the refused tails, a full queue, and no copy of a PIN or key left
// in the terminal's line buffers.
#include <gtest/gtest.h>

#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/om/pages/PagesRegister.h"

namespace {

using namespace pagesreg;
using regtest::CRecordBytes;

constexpr const char* kQueued = "Command sent to Gateway";
constexpr const char* kInvalid = "Invalid parameter";

// Beside the pages register: an application SSI of organization 1 with the
// register-change right (the operator's own), one of an organization that
// is not configured, and records of organization 1 to change.
constexpr std::uint32_t kOwn = 5002;
constexpr std::uint32_t kOwnNowhere = 8002;
constexpr std::uint32_t kOwnGroup = 4002;
constexpr std::uint32_t kOwnDialIn = 6002;
constexpr std::uint32_t kOwnEmergency = 7002;
constexpr std::uint32_t kOutOfRange = 3004; // a mobile whose user number and host part lie outside the ranges

void Update(std::uint8_t type, std::uint32_t key, const CRecordBytes& record)
{
    regtest::UpdateRecord(regtest::PutMessage(type, key, record));
}

void DownloadChangesRegister()
{
    DownloadPagesRegister();
    CRecordBytes own = SsiBase(kOwn, SSI_KIND_APPLICATION, 5, 0, "Operator");
    own.U16(18, 2);
    Update(SUBSCRIBER_RECORD_SSI, kOwn, own);
    CRecordBytes nowhere = SsiBase(kOwnNowhere, SSI_KIND_APPLICATION, 8, 0, "Nowhere");
    nowhere.U16(18, 2);
    Update(SUBSCRIBER_RECORD_SSI, kOwnNowhere, nowhere);
    // Profile 11: unused, tables full with a hole.
    CRecordBytes tables = ProfileBase(11, 1, "Tables");
    tables.U16(100, 2).U16(130, 3);
    tables.U32(192, 2000001).U32(252, 7654321);
    Update(SUBSCRIBER_RECORD_PROFILE, 11, tables);
    Update(SUBSCRIBER_RECORD_PROFILE, 30, ProfileBase(30, 1, "Outside the range"));
    CRecordBytes group = SsiBase(kOwnGroup, SSI_KIND_GROUP, 5, 2000002, "Own group");
    group.U32(192, 1234567).U32(252, 7654321);
    Update(SUBSCRIBER_RECORD_SSI, kOwnGroup, group);
    Update(SUBSCRIBER_RECORD_SSI, kOwnDialIn, SsiBase(kOwnDialIn, SSI_KIND_DIAL_IN, 5, 0, "Own dial-in"));
    Update(SUBSCRIBER_RECORD_SSI, kOwnEmergency, SsiBase(kOwnEmergency, SSI_KIND_EMERGENCY, 5, 0, "Own emergency"));
    CRecordBytes outside = SsiBase(kOutOfRange, SSI_KIND_MOBILE, 5, 2500000, "Outside");
    outside.U32(12, 0x2000);
    Update(SUBSCRIBER_RECORD_SSI, kOutOfRange, outside);
    g_library.reg.ProcessQueuedMessages();
}

struct ChangeCase {
    const char* line;
    std::string reply;
    std::uint32_t own = kOwn;
};

class RegisterChangesTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        DownloadChangesRegister();
    }

    // Each line's reply, and that exactly the accepted lines were queued,
    // whole and as typed.
    void RunCases(const std::vector<ChangeCase>& cases)
    {
        for (const ChangeCase& c : cases) {
            regtest::SetOwnSsi(c.own);
            EXPECT_EQ(Run(c.line), c.reply + "\r\n") << c.line;
            CBoundedString<128> queued;
            const bool any = g_library.reg.Download().Commands().Get(queued);
            if (c.reply == kQueued) {
                EXPECT_TRUE(any) << c.line;
                EXPECT_EQ(Str(queued), c.line);
            } else {
                EXPECT_FALSE(any) << c.line << " queued " << Str(queued);
            }
            while (g_library.reg.Download().Commands().Get(queued)) { }
        }
    }
};

TEST_F(RegisterChangesTest, ProfileSettings)
{
    const std::string cells250 = "21/0005/CELL/250/" + std::string(6, '+');
    const std::string cells251 = "21/0005/CELL/250/" + std::string(7, '-');
    RunCases({
        { "21/0005/SSICALL/+", kQueued },
        { "21/0005/SSICALL/x", kInvalid },
        { "21/0005/SSIGROUP/-", kQueued },
        { "21/0005/SECMODE/4", kQueued },
        { "21/0005/SECMODE/5", kInvalid },
        { "21/0005/SECKSG/15", kQueued },
        { "21/0005/SECKSG/16", kInvalid },
        { "21/0005/SHORTNO/3/1234", kQueued },
        { "21/0005/SHORTNO/4/1234", kInvalid },
        { "21/0005/SHORTNO/2/", kQueued },
        { "21/0005/SHORTNO/0/123456", kQueued },
        { "21/0005/SHORTNO/7/1", kInvalid },
        { "21/0005/SHORTNO/1/0001234", kInvalid },
        { "21/0005/SHORTNO/0/123456789", kInvalid }, // digits past the six read
        { "21/0005/SHORTNO/0x12", kInvalid },
        { "21/0005/DISPNO/", kInvalid },
        { "21/0005/DISPNO/0", kQueued },
        { "21/0005/DISPNO/9999999", kQueued },
        { "21/0005/DISPNO/99999999", kInvalid },
        { "21/0005/DISPNO/12-4", kInvalid },
        { "21/0005/PRIORITY/14", kQueued },
        { "21/0005/PRIORITY/15", kInvalid },
        { "21/0005/PRIORITY/00", kInvalid },
        { "21/0005/PRIORITY/-", kQueued },
        { "21/0005/INDIVTIMEOUT/25.0", kQueued },
        { "21/0005/INDIVTIMEOUT/25.1", kInvalid },
        { "21/0005/INDIVTIMEOUT/00.0", kInvalid },
        { "21/0005/INDIVTIMEOUT/00.1", kQueued },
        { "21/0005/INDIVTIMEOUT/00,1", kInvalid },
        { "21/0005/INDIVTIMEOUT/-", kQueued },
        { "21/0005/GROUPTIMEOUT/20", kQueued },
        { "21/0005/GROUPTIMEOUT/21", kInvalid },
        { "21/0005/CALLDURMAX/250", kQueued },
        { "21/0005/CALLDURMAX/000", kInvalid },
        { "21/0005/CALLDURMAX/-", kQueued },
        { "21/0005/PTTDURMAX/001", kInvalid },
        { "21/0005/PTTDURMAX/002", kQueued },
        { "21/0005/PTTDURMAX/-", kQueued },
        { "21/0005/LATEENTRY/05", kQueued },
        { "21/0005/LATEENTRY/61", kInvalid },
        { "21/0005/LATEENTRY/-", kQueued },
        { "21/0005/CLASS/M", kQueued },
        { "21/0005/CLASS/+--------------+", kQueued },
        { "21/0005/CLASS/+-------------- ", kInvalid },
        { "21/0005/SERVRESTR/-", kQueued },
        { "21/0005/SERVPERM/M/15/+", kQueued },
        { "21/0005/SERVPERM/D/16/+", kInvalid },
        { "21/0005/SERVPERM/X/01/+", kInvalid },
        { "21/0005/SERVPERM/A/++++++++--------", kQueued },
        { "21/0005/SERVPERM/A/++++++++-------x", kInvalid },
        { "21/0005/GROUPRESTR/D", kQueued },
        { "21/0005/GROUPRESTR/X", kInvalid },
        { "21/0005/CELL/+", kQueued },
        { "21/0005/CELL/050/+", kQueued },
        { "21/0005/CELL/256/+-+", kInvalid },
        { cells250.c_str(), kQueued },
        { cells251.c_str(), kInvalid }, // node 256 does not exist
        { "21/0005/CELL/050/+*", kInvalid },
        { "21/0005/VGNODE/1/042", kQueued },
        { "21/0005/VGNODE/3/042", kInvalid },
        { "21/0005/PGNODE/2/999", kQueued },
        { "21/0005/DNS/192.168.001.001", kQueued },
        { "21/0005/DNS/192.168.001.256", kInvalid },
        { "21/0005/ASSORG/+", kQueued },
        // Fields first, then C and O.
        { "21/2000/SSICALL/+", kInvalid },
        { "21/0100/SSICALL/+", "Profile not configured!" },
        { "21/0006/SSICALL/+", "NOT Own Home Organization!" },
        { "21/0100/SSICALL/x", kInvalid },
        // The register-change right comes before any field.
        { "21/2000/SSICALL/+", "Subscriber Register changes not permitted!", kMobile },
        { "21/0005/SSICALL/x", "Invalid Own Subscriber!", 9999 },
    });
}

TEST_F(RegisterChangesTest, ProfileAddDeleteAndTables)
{
    RunCases({
        { "21/0012/ADD/", kQueued }, // not configured, inside the range 1 to 20
        { "21/0020/ADD/New profile", kQueued },
        { "21/0021/ADD/New profile", "Profile Number outside permitted range!" },
        { "21/0005/ADD/Renamed", kQueued }, // configured and of the own organization
        { "21/0006/ADD/Renamed", "NOT Own Home Organization!" },
        { "21/0007/ADD/Tab\there", kInvalid },
        { "21/0007/ADD/", "Own Home Organization NOT setup!", kOwnNowhere },
        { "21/0005/DEL", "SSI assigned to Profile!" },
        { "21/0011/DEL", kQueued },
        { "21/0030/DEL", "Profile Number outside permitted add/delete range!" },
        { "21/0010/DEL", "Profile not configured!" },
        { "21/0006/DEL", "NOT Own Home Organization!" },
        { "21/0005/ASSORG/000/+", kInvalid },
        { "21/0005/ASSORG/001/+", "Home Organization cannot be added as Associated Organization!" },
        { "21/0005/ASSORG/002/+", kQueued },
        { "21/0005/ASSORG/002/-", "Associated Organization not present!" },
        { "21/0011/ASSORG/002/+", "Organization already associated" },
        { "21/0011/ASSORG/004/+", "Error: Associated Organizations table full!" },
        { "21/0011/ASSORG/003/-", kQueued },
        { "21/0011/ASSORG/003/x", kInvalid },
        { "21/0011/GROUPPERM/2000001/ADD/+/-", kQueued }, // present: the entry changes
        { "21/0011/GROUPPERM/1234567/ADD/+/+", "Error: Group Permission Table full!" },
        { "21/0005/GROUPPERM/1234567/ADD/-/+", kQueued },
        { "21/0011/GROUPPERM/0000000/ADD/+/+", kInvalid },
        { "21/0011/GROUPPERM/1234567/ADD/+/x", kInvalid },
        { "21/0011/GROUPPERM/1234567/REM", "User Number not present!" },
        { "21/0011/GROUPPERM/7654321/REM", kQueued },
        { "21/0006/GROUPPERM/2000001/REM", "NOT Own Home Organization!" },
    });
}

TEST_F(RegisterChangesTest, SsiChangesAndTheirKinds)
{
    const std::string hex20 = "0123456789ABCDEFabcd";
    const std::string hex32 = "0123456789ABCDEF0123456789abcdef";
    const std::string secset = "22/00003003/SECSET/U/" + hex20 + "/" + hex32 + "/" + hex32;
    const std::string badStatus = "22/00003003/SECSET/X/" + hex20 + "/" + hex32 + "/" + hex32;
    const std::string badKey = "22/00003003/SECSET/E/" + hex20 + "/" + hex32.substr(0, 31) + "G/" + hex32;
    const std::string transfer30 = "22/00003003/CALLTRFNO/" + std::string(30, '1');
    const std::string transfer31 = "22/00003003/CALLTRFNO/" + std::string(31, '1');
    RunCases({
        { "22/00003003/DESCR/New name", kQueued },
        { "22/00003003/DESCR/", kQueued },
        { "22/00003003/DESCR/Bell\a", kInvalid },
        { "22/00004001/DESCR/x", "NOT Own Home Organization!" },
        { "22/00009999/DESCR/x", "SSI not setup!" },
        { "22/00000000/DESCR/x", kInvalid },
        { "22/00003003/TSI/0262/00001/00000001", kQueued },
        { "22/00004002/TSI/0262/00001/00000001", "Command only available for Mobile or Application SSI!" },
        { "22/00003003/TSI/1024/00001/00000001", kInvalid },
        { "22/00004002/TSI/-", kQueued },
        { "22/00004002/BLOCK/+", kQueued },
        { "22/00005002/PINCODE/0", kInvalid },
        { "22/00005002/PINCODE/999999999", kQueued },
        { "22/00006002/PINCODE/-", kQueued },
        { "22/00006002/PINCODE/B", kQueued },
        { "22/00003003/PINCODE/B", "Command only available for Application and Dial-In SSI!" },
        { "22/00005002/PINCODE/12a", kInvalid },
        { "22/00005002/PINCODE/1234567890", kInvalid },
        { "22/00003003/TEI/123456789ABCDEF", kQueued },
        { "22/00003003/TEI/123456789ABCDEG", kInvalid },
        { "22/00005002/TEI/-", "Command only available for Mobile SSI!" },
        { "22/00003003/TEI/-", kQueued },
        { "22/00003003/SIM/0123456789abcdefABCD", kQueued },
        { "22/00003003/SIM/0123456789abcdefABCG", kInvalid },
        { "22/00003003/SIM/-", kQueued },
        { "22/00003003/SECSET/R", kQueued },
        { "22/00003003/SECSET/C", kQueued },
        { secset.c_str(), kQueued },
        { badStatus.c_str(), "Invalid Status character" },
        { badKey.c_str(), kInvalid },
        { "22/00005002/SECSET/C", "Command only available for Mobile SSI!" },
        { "22/00003003/AUTHDIS/+", kQueued },
        { "22/00004002/AIEDIS/-", kQueued },
        { "22/00005002/AIEDIS/-", "Command only available for Mobile and Group SSI!" },
        { "22/00004002/GROUPTEXT/", kQueued },
        { "22/00003003/GROUPTEXT/Fire", "Command only available for Group SSI!" },
        { "22/00003003/CALLTRF/X", kInvalid },
        { "22/00003003/CALLTRF/U", kQueued },
        { "22/00007002/CALLTRF/U", "Command only available for Mobile, Application and DialIn SSI!" },
        { "22/00003003/CALLTRFNO/", kQueued },
        { "22/00007002/CALLTRFNO/112", kQueued },
        { "22/00004002/CALLTRFNO/112", "Command only available for Mobile, Application, DialIn or Emergency SSI!" },
        { transfer30.c_str(), kQueued },
        { transfer31.c_str(), kInvalid }, // more than the 30 characters read
        { "22/00003003/CALLTRFNO/12X", kInvalid },
        { "22/00003003/CALLTRFTIME/05", kQueued },
        { "22/00003003/CALLTRFTIME/61", kInvalid },
        { "22/00006002/CALLTRFTIME/30", kQueued },
        { "22/00004002/GROUPINCL/+", kQueued },
        { "22/00003003/SUBREG/+", "Command only available for Application SSI!" },
        { "22/00005002/SUBREG/-", kQueued },
        { "22/00009999/DEL", "SSI not setup!" },
        { "22/00006002/DEL", kQueued },
        { "22/00004002/GROUPINCL/2000002/ADD", "Can not add own User Number!" },
        { "22/00004002/GROUPINCL/1234567/ADD", kQueued }, // present: queued whatever the room
        { "22/00004002/GROUPINCL/5000001/ADD", "Error: Group Include Table full!" },
        { "22/00004002/GROUPINCL/5000001/REM", "User Number not present!" },
        { "22/00004002/GROUPINCL/7654321/REM", kQueued },
        { "22/00003003/GROUPINCL/1234567/ADD", "Command only available for Group SSI!" },
        { "22/00004002/GROUPINCL/0000000/REM", kInvalid },
        { "22/00000000/DEL", "Subscriber Register changes not permitted!", kMobile },
        // Passed through without checks, but never with a control character.
        { "51/22/00003003/DESCR/Bell\a", kInvalid },
        { "51/22/00003003/DESCR/\x01", kInvalid },
    });
}

TEST_F(RegisterChangesTest, SsiAddStepsInOrder)
{
    RunCases({
        // A new SSI: the user number 0 and the host part 0 are checked too.
        { "22/00001234/ADD/M/0005/0000000/000.000.000.000", "User Number outside permitted range!" },
        { "22/00001234/ADD/M/0005/1500000/010.000.000.000", "IP Address outside permitted range!" },
        { "22/00001234/ADD/M/0005/1500000/010.000.000.032", kQueued },
        { "22/00001234/ADD/G/0005/1500000", kQueued },
        { "22/00001234/ADD/D/0005/0000000", "User Number outside permitted range!" },
        { "22/00012345/ADD/G/0005/1500000", "SSI outside permitted range!" },
        { "22/00003003/ADD/G/0005/1234567", "SSI already used for another Kind!" },
        { "22/00001234/ADD/M/0005/1234567", kInvalid },
        { "22/00001234/ADD/V/0005/1234567", kInvalid },
        { "22/00001234/ADD/P/0005/1234567/010.000.000.032", kInvalid },
        { "22/00001234/ADD/M/2000/1500000/010.000.000.032", kInvalid },
        { "22/00001234/ADD/M/0100/1500000/010.000.000.032", "Profile Number not configured!" },
        { "22/00001234/ADD/M/0005/1234567/010.000.000.032", "User Number already used!" },
        { "22/00001234/ADD/M/0005/1500000/010.000.000.017", "IP Address already used!" },
        { "22/00001234/ADD/M/0005/1500000/010.000.000.032", "Own Home Organization NOT setup!", kOwnNowhere },
        // An existing SSI of another organization.
        { "22/00004001/ADD/G/0006/2000001", "NOT Own Home Organization!" },
        // Unchanged values of an existing SSI are not checked against the ranges.
        { "22/00003004/ADD/M/0005/2500000/010.000.032.000", kQueued },
        { "22/00003004/ADD/M/0005/2500000/010.000.032.000", kQueued },
        { "22/00003004/ADD/M/0005/2500001/010.000.032.000", "User Number outside permitted range!" },
        { "22/00003004/ADD/M/0005/2500000/010.000.032.001", "IP Address outside permitted range!" },
        { "22/00003003/ADD/M/0005/1234567/010.000.000.017", kQueued },
    });
    // Fewer than 12 prefix bits leave host parts the IP index cannot hold.
    regtest::SetNetwork(8, kNetworkBase);
    RunCases({ { "22/00001234/ADD/M/0005/1500000/010.016.000.000", kInvalid } });
}

TEST_F(RegisterChangesTest, AFullQueueDropsTheLine)
{
    regtest::SetOwnSsi(kOwn);
    CBoundedString<128> filler("51/filler");
    while (g_library.reg.Download().Commands().Put(filler)) { }
    EXPECT_EQ(Run("21/0005/SSICALL/+"), "Error: Output Queue full!\r\n");
    EXPECT_EQ(Run("22/00003003/BLOCK/+"), "Error: Output Queue full!\r\n");
    EXPECT_EQ(Str(g_library.reg.Download().Commands().LastLine()), "51/filler");
}

TEST_F(RegisterChangesTest, NoCopyOfAPinOrKeyStaysInTheLineBuffers)
{
    regtest::SetOwnSsi(kOwn);
    const std::string key = "98765432109876543210";
    const std::string keys = "/" + std::string(32, '7') + "/" + std::string(32, '7');
    const std::vector<std::string> lines { "22/00005002/PINCODE/4711", "22/00003003/PINCODE/4711",
        "22/00005002/PINCODE/47110000000", "22/00003003/SECSET/U/" + key + keys, "22/00003003/SECSET/X/" + key + keys,
        "51/22/00005002/PINCODE/4711" };
    for (const std::string& line : lines) {
        Run(line);
        const std::string commandLine(terminal.CommandLine().Data(), kOmLineCapacity);
        const std::string slotLine(terminal.Slot(0).line.Data(), kOmLineCapacity);
        for (const std::string& secret : { std::string("4711"), key }) {
            EXPECT_EQ(commandLine.find(secret), std::string::npos) << line;
            EXPECT_EQ(slotLine.find(secret), std::string::npos) << line;
        }
        CBoundedString<128> queued;
        while (g_library.reg.Download().Commands().Get(queued)) { }
    }
}

} // namespace
