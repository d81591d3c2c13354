// Rows per second from a full inbox of 256 text and location items into the
// database (one pass, one transaction, log on), and the time of a pass over
// an empty inbox. Targets: a full pass under 100 ms, an empty one under 1 ms.
#include <benchmark/benchmark.h>

#include "service/Worker.h"
#include "tests/service/FakeInbox.h"

namespace {

struct CBenchSetup {
    CBenchSetup()
    {
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
        std::string error;
        database.Open(dir / "SDSLocation.db", 1000, error);
    }
    void FillInbox()
    {
        for (std::int32_t n = 1; n <= 256; ++n) {
            if (n % 2 == 0)
                inbox.Put(n, CItemBuilder().Text("Position report from unit " + std::to_string(n)).FromTsi(1000 + n));
            else
                inbox.Put(n, CItemBuilder()
                                 .Location({0x41, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56})
                                 .FromTsi(2000 + n));
        }
    }
    CTempDir dir;
    CFakeInbox inbox;
    CSdsDatabase database;
    CLogFile log{dir / "Velquist.log.txt"};
    CInboxWorker worker{inbox, database, log, 0};
};

void FullInboxPass(benchmark::State& state)
{
    CBenchSetup setup;
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.FillInbox();
        state.ResumeTiming();
        rows += setup.worker.RunPass().stored;
    }
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(FullInboxPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void EmptyInboxPass(benchmark::State& state)
{
    CBenchSetup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.worker.RunPass());
}
BENCHMARK(EmptyInboxPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
