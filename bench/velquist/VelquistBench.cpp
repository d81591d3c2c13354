// Rows per second from a full inbox of 256 text and location items into the
// database (one pass, one transaction, log on), and the time of a pass over
// an empty inbox. Targets: a full pass under 100 ms, an empty one under 1 ms.
// Each is measured on an in-memory inbox (the worker and the database alone)
// and on the library's real inbox file, where every read and delete writes and
// flushes a record. FullPassAgainstPlainInserts runs the in-memory pass beside
// a plain loop that makes the same 256 inserts in one transaction on a
// database of its own, and prints pass_to_plain (target: at most 2).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "root/Library.h"
#include "sds/SdsStore.h"
#include "service/SdsItemFields.h"
#include "service/Worker.h"
#include "service/program/LibraryInbox.h"
#include "tests/service/FakeInbox.h"

namespace {

CItemBuilder BenchItem(std::int32_t n)
{
    if (n % 2 == 0)
        return CItemBuilder().Text("Position report from unit " + std::to_string(n)).FromTsi(1000 + n);
    return CItemBuilder()
        .Location({ 0x41, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56 })
        .FromTsi(2000 + n);
}

struct CBenchDatabase {
    CBenchDatabase()
    {
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
        std::string error;
        database.Open(dir / "SDSLocation.db", 1000, error);
    }
    CTempDir dir;
    CSdsDatabase database;
    CLogFile log { dir / "Velquist.log.txt" };
};

struct CMemoryInboxSetup : CBenchDatabase {
    void Fill()
    {
        for (std::int32_t n = 1; n <= 256; ++n)
            inbox.Put(n, BenchItem(n));
    }
    CFakeInbox inbox;
    CInboxWorker worker { inbox, database, log, 0 };
};

struct CLibraryInboxSetup : CBenchDatabase {
    CLibraryInboxSetup()
    {
        CLockGuard guard(g_library.sdsInbox.Lock());
        if (::chdir(dir.Path().c_str()) != 0 || ::mkdir("Data", 0700) != 0
            || g_library.sdsInbox.Open() != SdsStoreResult::Ok)
            std::abort();
    }
    ~CLibraryInboxSetup()
    {
        CLockGuard guard(g_library.sdsInbox.Lock());
        static_cast<void>(g_library.sdsInbox.Close());
    }
    void Fill()
    {
        CLockGuard guard(g_library.sdsInbox.Lock());
        for (std::int32_t n = 1; n <= 256; ++n) {
            SdsItem item;
            std::memcpy(&item, BenchItem(n).Bytes().data(), sizeof(item));
            if (g_library.sdsInbox.AddItem(item, 0, false, true).result != SdsStoreResult::Ok)
                std::abort();
        }
    }
    CLibraryInbox inbox;
    CInboxWorker worker { inbox, database, log, 0 };
};

template <typename Setup> void FullInboxPass(benchmark::State& state)
{
    Setup setup;
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.Fill();
        state.ResumeTiming();
        const PassResult result = setup.worker.RunPass();
        rows += result.stored;
        if (result.stored != 256 || result.deleted != 256)
            state.SkipWithError("the pass did not store and delete all 256 items");
    }
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK_TEMPLATE(FullInboxPass, CMemoryInboxSetup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(FullInboxPass, CLibraryInboxSetup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 256 rows, inserted in one transaction and nothing else.
void PlainInserts(CSdsDatabase& database)
{
    std::string error;
    if (!database.Begin(error))
        std::abort();
    for (std::int32_t n = 1; n <= 256; ++n) {
        const InboxEntry entry = ParseInboxItem(n, BenchItem(n).Bytes());
        const InsertOutcome outcome = entry.action == InboxItemAction::StoreText
            ? database.InsertMessage(entry.text, entry.fromwho, error)
            : database.InsertLocation(entry.location, entry.fromwho, error);
        if (outcome != InsertOutcome::Stored)
            std::abort();
    }
    if (!database.Commit(error))
        std::abort();
}

void FullPassAgainstPlainInserts(benchmark::State& state)
{
    CMemoryInboxSetup pass;
    CBenchDatabase plain;
    double passSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        pass.Fill();
        auto start = std::chrono::steady_clock::now();
        const PassResult result = pass.worker.RunPass();
        const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.stored != 256 || result.deleted != 256)
            state.SkipWithError("the pass did not store and delete all 256 items");
        start = std::chrono::steady_clock::now();
        PlainInserts(plain.database);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        passSeconds += passed;
        state.SetIterationTime(passed);
    }
    state.counters["plain_ms"] = 1000 * plainSeconds / static_cast<double>(state.iterations());
    state.counters["pass_to_plain"] = passSeconds / plainSeconds;
}
BENCHMARK(FullPassAgainstPlainInserts)->Unit(benchmark::kMillisecond)->UseManualTime();

template <typename Setup> void EmptyInboxPass(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.worker.RunPass());
}
BENCHMARK_TEMPLATE(EmptyInboxPass, CMemoryInboxSetup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(EmptyInboxPass, CLibraryInboxSetup)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
