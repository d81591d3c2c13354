// Rows per second from a full inbox of 256 text and location items into the
// database (one pass, one transaction, log on), and the time of a pass over
// an empty inbox. Targets: a full pass under 100 ms, an empty one under 1 ms.
// Each is measured on an in-memory inbox (the worker and the database alone)
// and on the library's real inbox file, where every read and delete writes and
// flushes a record.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "api/Library.h"
#include "api/sds/SdsStore.h"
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
