#ifndef PROCESSLAUNCHER_H
#define PROCESSLAUNCHER_H

#include <sys/types.h>

#include <string>
#include <vector>

// Starts the command of a chosen entry as a program of its own: no shell,
// the command's bytes reach the program unchanged, and the program neither
// dies with the launcher nor stays behind as its zombie.
class ProcessLauncher
{
public:
    // ASCII white space separates arguments, double quotes group one and
    // are dropped, three double quotes stand for one literal double quote:
    // QProcess's rule for a combined command, on bytes, so that every byte
    // that separates nothing reaches the program as it was.
    static std::vector<std::string> splitCommand(const std::string &command);

    // A program named without a slash is looked up on the executable
    // search path; an empty result means there is nothing to run.
    static std::string findProgram(const std::string &program);

    // Returns the started program's process id, or -1 when it could not
    // start (traced with the tag "PL-1"), with the program and the reason
    // in failure when one is given.
    static pid_t start(const std::string &command, std::string *failure = nullptr);
};

#endif // PROCESSLAUNCHER_H
