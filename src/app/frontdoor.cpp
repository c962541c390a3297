#include "app/frontdoor.h"

#include "app/instancelock.h"
#include "app/launcherrequest.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

const char HelpText[] =
        "Usage: zintaro [--help | --version]\n"
        "\n"
        "A resident handwriting launcher. It starts without a window; a shake, the\n"
        "activation key (the digit key one) or running zintaro again opens the input\n"
        "layer, where a traced letter, capital or small, lists the applications and\n"
        "contacts whose names begin with it.\n"
        "\n"
        "It writes its diagnostics files (trace_out.txt, assert_out.txt,\n"
        "fatal_out.txt) and its snapshots in the folder it is started in.\n"
        "\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n";

const char VersionText[] = "zintaro " ZINTARO_VERSION "\n";

const char ResidentProgram[] = "zintaro-resident";

// The answer to --help or --version, if asked; they start nothing, so they
// work where no display or bus is.
const char *commandLineAnswer(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return HelpText;
        if (std::strcmp(argv[i], "--version") == 0)
            return VersionText;
    }
    return nullptr;
}

// The folder of the running program as the system names it, whatever
// argv[0] says.
std::string programFolder()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program(path, std::size_t(length > 0 ? length : 0));
    return program.substr(0, program.rfind('/'));
}

} // namespace

// A second start for the same user and display hands over to the running
// launcher before it touches any file the two may share.
int handOverIfRunning(int argc, char *argv[], InstanceLock &lock)
{
    if (const char *answer = commandLineAnswer(argc, argv)) {
        std::cout << answer << std::flush;
        return 0;
    }
    if (lock.take() != InstanceLock::Result::HeldByAnother)
        return -1;
    const std::string problem = LauncherRequest::showInputLayer(lock.holder());
    if (problem.empty())
        return 0;
    std::cerr << "Zintaro: " << problem << std::endl;
    return 1;
}

// The lock goes with this program, whose descriptors close on exec; the
// resident launcher takes it again first thing, and should another start
// have taken it in between, hands over to that one.
int becomeResident(char *argv[])
{
    const std::string resident = programFolder() + "/" + ResidentProgram;
    ::execv(resident.c_str(), argv);
    std::cerr << "Zintaro: cannot start \"" << resident << "\": " << std::strerror(errno)
              << std::endl;
    return 1;
}
