#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <string>
#include <vector>

// An entry's command as the launcher reads it, wherever that happens.
class CommandLine
{
public:
    // ASCII white space separates arguments, double quotes group one and
    // are dropped, three double quotes stand for one literal double quote:
    // QProcess's rule for a combined command, on bytes, so that every byte
    // that separates nothing reaches the program as it was.
    static std::vector<std::string> split(const std::string &command);

    // The program a command starts, without its arguments: those of a
    // contact's call carry the number, which no output of ours may show.
    static std::string program(const std::string &command);
};

#endif // COMMANDLINE_H
