/*
 * Rewrites an Exec value in one scan shared by both public methods, which differ in the address
 * passed and in what follows when no code took it.
 */
#include "common/desktopentry/execline.h"

#include <cstring>

namespace {

const char *const DroppedFieldCodes = "fFuUdDnNvmick";

bool isDroppedFieldCode(char byte)
{
    // strchr also finds the terminating null, which expand passes as next for a "%" at the very
    // end; without this test that "%" would vanish.
    return byte != '\0' && std::strchr(DroppedFieldCodes, byte) != nullptr;
}

} // namespace

std::string ExecLine::withoutFieldCodes(const std::string &exec)
{
    bool url_placed = false;
    return expand(exec, std::string(), &url_placed);
}

std::string ExecLine::opening(const std::string &exec, const std::string &url)
{
    bool url_placed = false;
    const std::string command = expand(exec, url, &url_placed);
    return url_placed ? command : command + ' ' + url;
}

std::string ExecLine::expand(const std::string &exec, const std::string &url, bool *url_placed)
{
    std::string command;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
        if (exec[i] == '%' && (next == '%' || isDroppedFieldCode(next))) {
            if (next == '%')
                command += '%';
            if (next == 'u' || next == 'U') {
                command += url;
                *url_placed = true;
            }
            // Skipping both characters makes "%%u" come out as "%u", not as an address.
            ++i;
            continue;
        }
        command += exec[i];
    }
    return command;
}
