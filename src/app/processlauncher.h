#ifndef PROCESSLAUNCHER_H
#define PROCESSLAUNCHER_H

#include <sys/types.h>

#include <string>
#include <vector>

// Starts the command of a chosen entry as a program of its own: no shell,
// split as CommandLine splits it, and the program neither
// dies with the launcher nor stays behind as its zombie.
class ProcessLauncher
{
public:
    // A program named without a slash is looked up on the executable
    // search path; an empty result means there is nothing to run.
    static std::string findProgram(const std::string &program);

    // Returns the started program's process id, or -1 when it could not
    // start (traced with the tag "PL-1"), with the program and the reason
    // in failure when one is given.
    static pid_t start(const std::string &command, std::string *failure = nullptr);
};

#endif // PROCESSLAUNCHER_H
