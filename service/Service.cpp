/*
 * Parses the command line, then prints the usage, writes or removes the systemd unit, or runs the
 * service in the foreground. A run moves into the working folder, opens the log there, reads the
 * settings and refuses a bad WaitMessage, opens the database, and starts one worker thread. It
 * then waits on the stop signal, asks the worker to stop and joins it. The exit status comes from
 * whether the worker ended as asked or because the library did not start.
 */
#include "service/Service.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "service/LogFile.h"
#include "service/Settings.h"
#include "service/UnitFile.h"
#include "service/Worker.h"

namespace {

constexpr int kExitFailure = 1;

// The line that says which setting keeps the service from working.
std::optional<std::string> WaitMessageProblem(const ServiceSettings& settings, const std::string& path)
{
    // ParseWaitMessage accepts only trimmed decimal digits from 0 to 2^31 - 1. For example "500"
    // passes, while "", "-5" and "5ms" fail. An empty value gets its own "missing" line.
    if (ParseWaitMessage(settings.waitMessage))
        return std::nullopt;
    const std::string where = std::string(kSettingsSection) + "/" + kWaitMessageKey + " in " + path;
    if (settings.waitMessage.empty())
        return "Configuration error: " + where + " is missing; the service stops";
    return "Configuration error: " + where + " is not a number of milliseconds (\"" + settings.waitMessage
        + "\"); the service stops";
}

} // namespace

int RunService(const ProgramOptions& options, const std::string& programPath, IKorvaldenInbox& inbox, IStopSignal& stop,
    std::ostream& err, const ServiceTuning& tuning)
{
    // The library finds Config.txt and Data/ in the current directory, the
    // service its database and log.
    const std::string dir
        = options.dir.empty() ? std::filesystem::path(programPath).parent_path().string() : options.dir;
    // A relative settings path means the caller's folder, not the new one.
    const std::string config = AbsolutePath(options.config);
    std::string error;
    if (!ChangeDirectory(dir, error)) {
        err << "velquist: " << error << '\n';
        return kExitFailure;
    }
    // The path is made absolute only after the change of folder, so it names a file in the working
    // folder.
    CLogFile log(AbsolutePath(kLogFileName));

    // Logging stays on until LogActivated is read, so that a settings error
    // is written.
    const ServiceSettings settings = ReadServiceSettings(config);
    // A read error does not stop the service: the values that were read still count.
    if (settings.readError)
        log.Write("Configuration read error. Please check your settings!");
    // The service stops here, before the database or the thread exist. The line reaches the log
    // because logging is still on.
    if (const auto problem = WaitMessageProblem(settings, config)) {
        log.Write(*problem);
        err << "velquist: " << EscapeLogText(*problem) << '\n';
        return kExitFailure;
    }
    log.SetEnabled(settings.logActivated);
    // WaitMessageProblem returned no problem, so ParseWaitMessage gave a value and this
    // dereference holds one.
    const std::uint32_t waitMs = *ParseWaitMessage(settings.waitMessage);

    CSdsDatabase database;
    // A failed open is only reported: the worker reopens a closed database at the start of every
    // pass that has items to store.
    if (!database.Open(kDatabaseFileName, tuning.busyTimeoutMs, error)) {
        log.Write("SQL configuration failed !!!");
        err << "velquist: " << kDatabaseFileName << ": " << error << '\n';
    }

    // Written by the worker thread and read only after join, which orders the write before the
    // read.
    bool stoppedAsAsked = false;
    {
        CInboxWorker worker(inbox, database, log, waitMs);
        std::thread thread;
        try {
            thread = std::thread([&] {
                stoppedAsAsked = worker.Run();
                // Called however Run returned, including when the library did not start.
                stop.WorkerEnded();
            });
        } catch (const std::system_error& e) {
            err << "velquist: the worker thread cannot be started: " << e.what() << '\n';
            return kExitFailure;
        }
        log.Write("Thread create");
        // The worker must outlive the thread: RequestStop wakes its wait between passes, and join
        // comes before the block ends.
        stop.Wait();
        worker.RequestStop();
        thread.join();
    }
    if (!stoppedAsAsked)
        err << "velquist: the Korvalden library did not start (see " << kLogFileName << ")\n";
    return stoppedAsAsked ? 0 : kExitFailure;
}

// A bad command line gives status 2 with the usage. Install is checked before uninstall, so when
// both are set only install runs.
int VelquistMain(const std::vector<std::string>& arguments, const ProgramFiles& files, IKorvaldenInbox& inbox,
    IStopSignal& stop, std::ostream& out, std::ostream& err, IInstallHost& host)
{
    const OptionsResult parsed = ParseProgramOptions(arguments);
    if (!parsed.options) {
        err << "velquist: " << parsed.error << '\n' << UsageText("velquist");
        return 2;
    }
    const ProgramOptions& options = *parsed.options;
    if (options.help) {
        out << UsageText("velquist");
        return 0;
    }
    std::string error;
    if (options.install) {
        if (!InstallUnitFile(options, files, error, host)) {
            err << "velquist: " << error << '\n';
            return kExitFailure;
        }
        if (!options.silent)
            out << "Installed " << (std::filesystem::path(options.unitDir) / kUnitFileName).string()
                << "; run: systemctl daemon-reload && systemctl enable --now velquist\n";
        return 0;
    }
    if (options.uninstall) {
        if (!UninstallUnitFile(options, error)) {
            err << "velquist: " << error << '\n';
            return kExitFailure;
        }
        if (!options.silent)
            out << "Removed " << (std::filesystem::path(options.unitDir) / kUnitFileName).string()
                << "; run: systemctl daemon-reload\n";
        return 0;
    }
    return RunService(options, files.program, inbox, stop, err);
}
