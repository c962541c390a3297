#include "common/commandline.h"

namespace {

// Only ASCII white space: space, tab and the line breaks. Read as Latin-1,
// the bytes 0x85 and 0xA0 would be white space too, yet they stand inside
// UTF-8 characters: the à of "voilà" is C3 A0, the Р of "Рим" D0 A0.
bool separatesArguments(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f'
            || byte == '\r';
}

} // namespace

std::vector<std::string> CommandLine::split(const std::string &command)
{
    std::vector<std::string> arguments;
    std::string argument;
    int quotes = 0;
    bool quoted = false;
    for (const char byte : command) {
        if (byte == '"') {
            if (++quotes == 3) {
                quotes = 0;
                argument += byte;
            }
            continue;
        }
        if (quotes == 1)
            quoted = !quoted;
        quotes = 0;
        if (quoted || !separatesArguments(byte)) {
            argument += byte;
        } else if (!argument.empty()) {
            arguments.push_back(argument);
            argument.clear();
        }
    }
    if (!argument.empty())
        arguments.push_back(argument);
    return arguments;
}

std::string CommandLine::program(const std::string &command)
{
    const std::vector<std::string> arguments = split(command);
    return arguments.empty() ? std::string() : arguments.front();
}
