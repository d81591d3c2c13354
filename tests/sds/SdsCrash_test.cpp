// A child process changes inbox records and is killed at a random step of a
// record write, many times over; after every kill the file opens cleanly and
// holds every change the child was told had been stored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>

#include "sds/SdsStore.h"
#include "tests/sds/SdsTestSupport.h"

namespace {

// What the child tells the parent, one pipe write each (atomic).
struct Note {
    std::uint32_t kind;  // 0 begin, 1 stored
    std::int32_t record; // -1 for a begun add: the store chooses it
    std::uint32_t tag;   // 0 for a delete
};

struct KillPoint {
    int countdown;
    static bool Hook(void* context, SdsWriteStep)
    {
        if (--static_cast<KillPoint*>(context)->countdown == 0)
            raise(SIGKILL);
        return true;
    }
};

void Tell(int fd, Note note)
{
    if (write(fd, &note, sizeof(note)) != sizeof(note))
        _exit(3);
}

[[noreturn]] void RunChild(const std::string& path, int fd, std::uint32_t seed, int killAfterSteps)
{
    CSdsInbox inbox(path);
    if (inbox.Open() != SdsStoreResult::Ok)
        _exit(2);
    KillPoint kill { killAfterSteps };
    inbox.SetWriteHook(&KillPoint::Hook, &kill);
    std::mt19937 random(seed);
    for (std::uint32_t op = 0;; ++op) {
        const int victim = static_cast<int>(random() % 256);
        if (random() % 3 == 0 && inbox.Record(victim).inUse) {
            Tell(fd, { 0, victim, 0 });
            if (inbox.DeleteItem(victim) != SdsStoreResult::Ok)
                _exit(4);
            Tell(fd, { 1, victim, 0 });
        } else {
            const std::uint32_t tag = seed * 1000 + op + 1;
            SdsItem item {};
            item.kind = SDS_KIND_SDS;
            item.bitLength = 32;
            std::memcpy(item.userData, &tag, sizeof(tag));
            Tell(fd, { 0, -1, tag });
            const SdsRecordResult added = inbox.AddItem(item, 0, false, false);
            if (added.result == SdsStoreResult::Full)
                continue;
            if (added.result != SdsStoreResult::Ok)
                _exit(5);
            Tell(fd, { 1, added.record, tag });
        }
    }
}

std::uint32_t TagOf(const SdsInboxRecord& r)
{
    if (!r.inUse)
        return 0;
    std::uint32_t tag;
    std::memcpy(&tag, r.item.userData, sizeof(tag));
    return tag;
}

TEST(SdsCrash, KilledWriterNeverLosesAStoredRecord)
{
    CTempFolder folder;
    const std::string path = folder.File("SDS_Inbox.dcs");
    std::array<std::uint32_t, 256> model {}; // tag per record, 0 free
    std::mt19937 random(4711);
    constexpr int kRuns = 60;
    for (std::uint32_t run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Six steps per record write: the kill falls anywhere in the first
        // forty writes, including inside a journal or a record half.
        const int killAfter = 1 + static_cast<int>(random() % 240);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunChild(path, pipeFds[1], run, killAfter);
        }
        close(pipeFds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;

        // The change in flight when the child died may or may not be there.
        Note inFlight {};
        bool pending = false;
        Note note {};
        while (read(pipeFds[0], &note, sizeof(note)) == sizeof(note)) {
            if (note.kind == 0) {
                inFlight = note;
                pending = true;
            } else {
                model[static_cast<std::size_t>(note.record)] = note.tag;
                pending = false;
            }
        }
        close(pipeFds[0]);

        CSdsInbox inbox(path);
        ASSERT_EQ(inbox.Open(), SdsStoreResult::Ok) << "every kill leaves a file that passes its checks";
        for (int n = 0; n < 256; ++n) {
            const std::uint32_t found = TagOf(inbox.Record(n));
            const std::uint32_t stored = model[static_cast<std::size_t>(n)];
            if (found == stored)
                continue;
            const bool inFlightAdd = pending && inFlight.record == -1 && stored == 0 && found == inFlight.tag;
            const bool inFlightDelete = pending && inFlight.record == n && found == 0;
            ASSERT_TRUE(inFlightAdd || inFlightDelete)
                << "record " << n << " holds " << found << " but " << stored << " was stored";
            model[static_cast<std::size_t>(n)] = found;
        }
        static_cast<void>(inbox.Close());
    }
}

} // namespace
