// velquist: the SDS-to-SQLite service, a foreground daemon for systemd.
#include <iostream>
#include <string>
#include <vector>

#include "service/Os.h"
#include "service/Service.h"
#include "service/program/LibraryInbox.h"

int main(int argc, char** argv)
{
    // First, before any thread exists, so that every thread blocks the stop
    // signals and only the main thread takes them.
    CSignalStop stop;
    CLibraryInbox inbox;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string program = ProgramPath();
    if (program.empty())
        program = AbsolutePath(argv[0]);
    std::string library = CLibraryInbox::LibraryPath();
    if (library == program)
        library.clear();
    return VelquistMain(arguments, { program, library }, inbox, stop, std::cout, std::cerr);
}
