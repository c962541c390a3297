#ifndef DIAGNOSTICS_H
#define DIAGNOSTICS_H

#include <cstddef>
#include <sstream>
#include <string>

// Every report file is opened and closed around each line, so that it is
// complete up to the last line even when an assertion ends the process
// right after.

namespace Diagnostics {

constexpr const char *TraceFileName = "trace_out.txt";
constexpr const char *AssertFileName = "assert_out.txt";
constexpr const char *FatalFileName = "fatal_out.txt";
constexpr int AssertExitStatus = 1234;
// A resident program traces for weeks: past the limit, the trace keeps its
// newest lines, the tail's worth of them.
constexpr std::size_t TraceLimitBytes = 2 * 1024 * 1024;
constexpr std::size_t TraceTailBytes = 1024 * 1024;

// Traced values come from outside (file names, desktop entries, contacts):
// control characters are written as \xNN so that they cannot drive the
// terminal that shows the trace.
std::string escapeControls(const std::string &text);

template<typename Value>
std::string traceLine(const char *text, int line, const char *file, const Value &value)
{
    std::ostringstream valueText;
    valueText << value;
    std::ostringstream out;
    out << "TRACE '" << text << "' line " << line << " in file '" << file
        << "': " << escapeControls(valueText.str()) << "'\n";
    return out.str();
}

std::string functionTraceLine(const char *function, int line, const char *file);

// Appends the line to the trace file, then prints it on standard output. Lines
// traced at once from several threads stay whole.
void writeTraceLine(const std::string &line);

[[noreturn]] void failAssertion(const char *condition, int line, const char *file);

} // namespace Diagnostics

// The value is evaluated once and the same line goes to both destinations.
#define TRACE(expression)                                                                          \
    Diagnostics::writeTraceLine(                                                                   \
            Diagnostics::traceLine(#expression, __LINE__, __FILE__, (expression)))

#define TRACE_FUNC                                                                                 \
    Diagnostics::writeTraceLine(Diagnostics::functionTraceLine(__func__, __LINE__, __FILE__))

#define ASSERT(condition)                                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Diagnostics::failAssertion(#condition, __LINE__, __FILE__);                            \
    } while (false)

#endif // DIAGNOSTICS_H
