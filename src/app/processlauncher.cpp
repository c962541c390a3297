#include "app/processlauncher.h"

#include "common/commandline.h"
#include "common/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// What the launcher learns from its children through one pipe: writes this
// small are never interleaved.
struct StartReport
{
    bool exec_failed = false;
    int value = 0; // the program's process id, or the error of execve
};

bool isExecutableFile(const std::string &path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && access(path.c_str(), X_OK) == 0;
}

void sendReport(int reports, const StartReport &report)
{
    while (write(reports, &report, sizeof report) < 0 && errno == EINTR) { }
}

bool receiveReport(int reports, StartReport &report)
{
    ssize_t received;
    while ((received = read(reports, &report, sizeof report)) < 0 && errno == EINTR) { }
    return received == ssize_t(sizeof report);
}

// From fork to exec only async-signal-safe calls: another thread of the
// launcher may have held a lock at the fork that nobody will release here.
[[noreturn]] void execProgram(const char *program, char *const argv[], int reports)
{
    // A signal mask survives exec: the program starts with none blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = open("/dev/null", O_RDONLY);
    if (input > STDIN_FILENO) {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    // Output stays the launcher's; nothing else it holds leaks into the program.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(program, argv, environ);
    sendReport(reports, { true, errno });
    _exit(127);
}

// The program runs as the grandchild in a session of its own: when this
// child ends, the system adopts it, so it outlives the launcher and no
// signal sent to the launcher's session or group reaches it.
[[noreturn]] void forkProgram(const char *program, char *const argv[], int reports)
{
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0)
        execProgram(program, argv, reports);
    sendReport(reports, { grandchild < 0, grandchild < 0 ? errno : int(grandchild) });
    _exit(0);
}

// Reports come until the program has replaced the grandchild, or failed
// to, and the child has gone.
pid_t receiveStarted(int reports, int *error)
{
    pid_t started = -1;
    StartReport report;
    while (receiveReport(reports, report)) {
        if (report.exec_failed) {
            *error = report.value;
            return -1;
        }
        started = report.value;
    }
    return started;
}

pid_t startDetached(const char *program, char *const argv[], int *error)
{
    int reports[2];
    if (pipe2(reports, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    const pid_t child = fork();
    if (child < 0)
        *error = errno;
    if (child == 0)
        forkProgram(program, argv, reports[1]);
    close(reports[1]);
    const pid_t started = child > 0 ? receiveStarted(reports[0], error) : -1;
    close(reports[0]);
    while (child > 0 && waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    return started;
}

// Why nothing started, as the user can act on it.
std::string failureText(const std::vector<std::string> &arguments, const std::string &program,
                        int error)
{
    if (arguments.empty())
        return "no program named";
    if (program.empty())
        return arguments.front() + ": no such program on the search path";
    return arguments.front() + ": " + (error != 0 ? std::strerror(error) : "could not be started");
}

} // namespace

std::string ProcessLauncher::findProgram(const std::string &program)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t begin = 0; begin <= folders.size();) {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string candidate = folders.substr(begin, end - begin) + '/' + program;
        if (end > begin && isExecutableFile(candidate))
            return candidate;
        begin = end + 1;
    }
    return std::string();
}

pid_t ProcessLauncher::start(const std::string &command, std::string *failure)
{
    std::vector<std::string> arguments = CommandLine::split(command);
    const std::string program = arguments.empty() ? std::string() : findProgram(arguments.front());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int error = 0;
    const pid_t started =
            program.empty() ? -1 : startDetached(program.c_str(), argv.data(), &error);
    if (started >= 0)
        return started;
    TRACE("PL-1");
    if (failure)
        *failure = failureText(arguments, program, error);
    return -1;
}
