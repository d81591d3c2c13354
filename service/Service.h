// The service program: its command line, its start (working folder,
// settings, database, worker thread) and its stop.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "service/Database.h"
#include "service/Inbox.h"
#include "service/Options.h"
#include "service/Os.h"
#include "service/UnitFile.h"

struct ServiceTuning {
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
};

// Runs the service in the foreground until `stop` says so. The exit status:
// 0 after a stop, 1 when the service could not do its job (a bad setting,
// a library that did not start, no working folder).
int RunService(const ProgramOptions& options, const std::string& programPath, IKorvaldenInbox& inbox, IStopSignal& stop,
    std::ostream& err, const ServiceTuning& tuning = {});

// The whole program: options, then help, install, uninstall or the service.
int VelquistMain(const std::vector<std::string>& arguments, const ProgramFiles& files, IKorvaldenInbox& inbox,
    IStopSignal& stop, std::ostream& out, std::ostream& err, IInstallHost& host = SystemInstallHost());
