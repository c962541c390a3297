/*
 * Formats trace lines and assertion reports and sends them to a file and to the console. Tracing
 * appends and carries on, trimming the file when it has grown too large; a failed assertion writes
 * its report and ends the process.
 */
#include "common/diagnostics.h"

#include "common/safefile.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

namespace Diagnostics {

std::string escapeControls(const std::string &text)
{
    static const char Hex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // As a signed char, bytes from 0x80 up would be negative, pass the test below 0x20 and
        // break up UTF-8 text. Escape, 0x1b, becomes "\x1b" from Hex[1] and Hex[11].
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            escaped.append({ '\\', 'x', Hex[byte >> 4], Hex[byte & 0xf] });
        else
            escaped += c;
    }
    return escaped;
}

std::string functionTraceLine(const char *function, int line, const char *file)
{
    std::ostringstream out;
    out << "TRACE_FUNC " << function << " , " << line << " , " << file << '\n';
    return out.str();
}

void writeTraceLine(const std::string &line)
{
    // Held through the append, the trimming and the printing, so no thread appends while the file
    // is cut.
    static std::mutex writing;
    const std::lock_guard<std::mutex> lock(writing);
    bool over_limit = false;
    {
        // The inner block ends this object's life before keepTail works on the same file by name.
        SafeFile trace(TraceFileName, SafeFile::Mode::Append);
        over_limit = trace.write(line.data(), line.size())
                && trace.size() > static_cast<long long>(TraceLimitBytes);
    }
    if (over_limit)
        SafeFile::keepTail(TraceFileName, TraceTailBytes);
    std::cout << line << std::flush;
}

void failAssertion(const char *condition, int line, const char *file)
{
    std::ostringstream report;
    report << "ERROR!! Assertion " << condition << " failed\n on line " << line << "\n in file "
           << file << '\n';
    SafeFile::write(AssertFileName, SafeFile::Mode::Truncate, report.str());
    std::cerr << report.str() << std::flush;
    std::exit(AssertExitStatus);
}

} // namespace Diagnostics
