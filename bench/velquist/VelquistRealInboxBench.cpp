// The Velquist pass against the library's real inbox file (SdsInboxReadItem,
// SdsInboxDeleteItem): each read and delete writes and flushes a record.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "api/KorvaldenApi.h"
#include "api/sds/SdsStore.h"
#include "service/Worker.h"
#include "tests/service/FakeInbox.h"

namespace {

// Routes the worker's inbox calls to the library's inbox functions. Startup and Shutdown do
// nothing, because CSetup opens the inbox itself.
class CRealInbox final : public IKorvaldenInbox {
public:
    std::int32_t Startup(std::uint32_t) override { return 0; }
    void Shutdown() override {}
    std::int32_t ReadItem(std::int32_t number, SdsItemBytes& item) override
    {
        SdsItem record {};
        const std::int32_t r = SdsInboxReadItem(number, &record);
        // item.size() bytes of the read record are copied to the caller even when the read fails.
        // The library's return code is passed through.
        std::memcpy(item.data(), &record, item.size());
        return r;
    }
    std::int32_t DeleteItem(std::int32_t number) override { return SdsInboxDeleteItem(number); }
};

struct CSetup {
    CSetup()
    {
        // Members are built before this body, so the temporary directory already exists. mkdir of
        // Data then happens inside it, because the working directory has moved. Any failure aborts
        // the run.
        if (chdir(dir.Path().c_str()) != 0 || mkdir("Data", 0700) != 0)
            std::abort();
        CTestDatabase(dir / "SDSLocation.db").CreateFromSchema();
        std::string error;
        database.Open(dir / "SDSLocation.db", 1000, error);
        if (TheSdsInbox().Open() != 0)
            std::abort();
    }
    void Fill()
    {
        CLockGuard guard(TheSdsInbox().Lock());
        // Adds 256 items under the inbox lock: text items from TSI 1000+n for even n and location
        // items from TSI 2000+n for odd n. A failed add aborts.
        for (int n = 1; n <= 256; ++n) {
            CItemBuilder b;
            if (n % 2 == 0)
                b.Text("Position report from unit " + std::to_string(n)).FromTsi(1000 + n);
            else
                b.Location({ 0x41, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56 }).FromTsi(2000 + n);
            SdsItem item;
            // The builder's bytes are copied into a raw SdsItem before it is handed to AddItem.
            std::memcpy(&item, b.Bytes().data(), sizeof(item));
            if (TheSdsInbox().AddItem(item, 0, false, true) < 0)
                std::abort();
        }
    }
    CTempDir dir;
    CSdsDatabase database;
    CLogFile log { dir / "Velquist.log.txt" };
    CRealInbox inbox;
    CInboxWorker worker { inbox, database, log, 0 };
};

void RealFullInboxPass(benchmark::State& state)
{
    CSetup setup;
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Refilling is kept out of the timing, so each iteration measures only the pass that
        // reads, stores and deletes the 256 items.
        state.PauseTiming();
        setup.Fill();
        state.ResumeTiming();
        const PassResult r = setup.worker.RunPass();
        rows += r.stored;
        if (r.stored != 256 || r.deleted != 256)
            state.SkipWithError("pass did not store and delete 256");
    }
    // kIsRate divides the stored-row total by the measured time, which gives rows per second.
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(RealFullInboxPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void RealEmptyInboxPass(benchmark::State& state)
{
    CSetup setup;
    // There is no Fill here: each iteration times a pass over an inbox with nothing added.
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.worker.RunPass());
}
BENCHMARK(RealEmptyInboxPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
