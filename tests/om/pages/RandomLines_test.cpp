// Lines of the page groups from a fixed-seed random source: truncated,
// oversized and garbled forms each get one reply that fits the framing, and
// nothing crashes or reads past a field. (The full walk of "20/CHECK" has
// no fields and runs in the page tests.)
#include <gtest/gtest.h>

#include <random>

#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "tests/register/RegisterLibrarySupport.h"

namespace {

using RandomLinesTest = PagesTest;

// Each of the 4000 rounds takes one form, spoils it in one of four ways and runs it. Every checked
// reply must end in its only LF as CR LF and fit kOmReplyCapacity. No line of it may end in
// "PINCODE/1" or "0123456789ABCDEF", the values that the PINCODE and SECSET forms carry.
TEST_F(RandomLinesTest, EveryLineOfTheGroupsGetsOneFramedReply)
{
    using namespace regtest;
    SetNetwork(10, 0x0A400000);
    SetOwnSsi(3003); // may change the register: the change lines reach their fields
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_ORGANIZATION, 1, Organization(1)));
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_PROFILE, 5, Profile(5, 1)));
    // The SSI record carries user number 1234567 and host part 0x11, the keys that the unspoilt
    // forms name, so those lines reach a present record.
    DownloadRecord(PutMessage(SUBSCRIBER_RECORD_SSI, 3003, Ssi(3003, SSI_KIND_MOBILE, 5, 1234567, 0x11).U16(18, 2)));
    DownloadComplete();

    const std::string forms[] = { "00/OM", "01/L", "01/5", "09", "20/RELOAD", "20/QUE", "30/SUBSCR/USERNO/1234567",
        "30/SUBSCR/IPADDR/010.064.000.017", "30/SUBSCR/ORG1/999", "30/SUBSCR/PROF1/0005", "30/SUBSCR/SSI1/00003003",
        "30/SUBSCR/REG1/00003003", "30/SUBSCR/CMD/22/00003003/DEL", "51/D", "51/22/00003003/PINCODE/1", "66/Q", "21",
        "21/F", "21/+", "21/-", "21/0005", "21/L", "21/LF", "21/L+", "21/L-", "21/L/0005/+03/10", "21/0005/ASSORG",
        "21/0005/SERVRESTR", "21/0005/SERVPERM/M", "21/0005/SERVPERM/A", "21/0005/SERVPERM/D", "21/0005/GROUPRESTR",
        "21/0005/CELL", "22", "22/F", "22/+", "22/-", "22/00003003", "22/00003003/REG", "22/00003003/REG/GROUP",
        "22/00003003/GROUPINCL", "22/L", "22/LF", "22/L+", "22/L-", "22/L/00003003/-05/45", "23", "23/F", "23/1234567",
        "23/L/1234567/+01/45", "24", "24/F", "24/010.064.000.017", "24/L/010.064.000.017/-01/45", "26", "26/F", "26/L+",
        "26/001", "26/L/001/+50/50", "21/0005/SHORTNO/3/1234", "21/0005/DISPNO/1234567", "21/0005/INDIVTIMEOUT/25.0",
        "21/0005/CLASS/+--------------+", "21/0005/SERVPERM/M/15/+", "21/0005/SERVPERM/A/++++++++--------",
        "21/0005/CELL/050/+-+", "21/0005/DNS/192.168.001.001", "21/0005/ADD/Name", "21/0005/DEL",
        "21/0005/ASSORG/002/+", "21/0005/GROUPPERM/1234567/ADD/+/-", "21/0005/GROUPPERM/1234567/REM",
        "22/00003003/DESCR/Name", "22/00003003/TSI/0262/00001/00000001", "22/00003003/PINCODE/1",
        "22/00003003/TEI/123456789ABCDEF", "22/00003003/SIM/0123456789abcdefABCD",
        "22/00003003/SECSET/U/0123456789ABCDEF0123/0123456789ABCDEF0123456789ABCDEF/0123456789ABCDEF0123456789ABCDEF",
        "22/00003003/CALLTRFNO/112", "22/00003003/CALLTRFTIME/30", "22/00003003/GROUPINCL/1234567/ADD",
        "22/00003003/ADD/M/0005/1234567/010.064.000.017", "22/00003003/ADD/G/0005/1234567", "22/00003003/DEL" };
    // sizeof(alphabet) - 1 leaves out the terminating NUL, so only the listed characters,
    // including tab, 0x01 and 0xFF, are ever drawn.
    const char alphabet[] = "0123456789/.:+-ABCDLQTXabc *\t\x01\xFF";
    // The fixed seed draws the same lines on every run, so a failing line can be run again.
    std::mt19937 random(20090219);
    for (int round = 0; round < 4000; ++round) {
        std::string line = forms[random() % std::size(forms)];
        switch (random() % 4) {
        case 0: // truncated
            // The new length ranges from 0 to the full length, so an empty line can come out.
            line.resize(random() % (line.size() + 1));
            break;
        case 1: // oversized
            // Appends from 0 to 139 copies of one drawn character.
            line.append(random() % 140, alphabet[random() % (sizeof(alphabet) - 1)]);
            break;
        case 2: // one character changed
            // No form is empty, so the index is always inside the line.
            line[random() % line.size()] = alphabet[random() % (sizeof(alphabet) - 1)];
            break;
        default: // random tail after the group
            // Keeps the first 2 to 5 characters (the group number and a little more) and then adds
            // up to 39 drawn characters.
            line = line.substr(0, 2 + random() % 4);
            for (int n = static_cast<int>(random() % 40); n > 0; --n)
                line.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
            break;
        }
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
            continue;
        const std::string reply = Run(line);
        // Empty lines and lines starting with ';' are still run, so a crash would show, but their
        // reply is not checked against the framing.
        if (line.empty() || line[0] == ';')
            continue;
        ASSERT_GE(reply.size(), 2u) << line;
        EXPECT_LE(reply.size(), kOmReplyCapacity) << line;
        EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n") << line;
        EXPECT_EQ(reply.find('\n'), reply.size() - 1) << line;
        EXPECT_EQ(reply.find("PINCODE/1\r"), std::string::npos) << line;
        EXPECT_EQ(reply.find("0123456789ABCDEF\r"), std::string::npos) << line;
        CBoundedString<128> queued;
        // Change lines can queue commands and ask for a reconnect, so both are cleared to start
        // each round from the same state.
        while (g_library.reg.Download().Commands().Get(queued)) { }
        g_library.linkCopy.ClearReconnectRequest();
    }
}

} // namespace
