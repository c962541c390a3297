/*
 * Writes trace lines and failed assertions both to text files and to the console. The macros pick
 * up the expression's text, the line and the file where they are used, then pass them to the
 * inline writers. Traces go to standard output and let the program run on; a failed assertion goes
 * to standard error and ends the process.
 */
#ifndef DIAGNOSTICS_H
#define DIAGNOSTICS_H

#include <cstdlib>
#include <fstream>
#include <iostream>

// Every report file is opened and closed around each line, so that it is
// complete up to the last line even when an assertion ends the process
// right after.

namespace Diagnostics {

// Relative names, so the files land in the process's current folder.
constexpr const char *TraceFileName = "trace_out.txt";
constexpr const char *AssertFileName = "assert_out.txt";
// POSIX hands a waiting parent only the low eight bits: 1234 is 4 * 256 + 210, so a shell shows
// 210.
constexpr int AssertExitStatus = 1234;

// Accepts any value that has an operator<< for std::ostream.
template <typename Value>
void writeTrace(std::ostream &out, const char *text, int line, const char *file, const Value &value)
{
    out << "TRACE '" << text << "' line " << line << " in file '" << file << "': " << value << "'"
        << std::endl;
}

inline void writeFunctionTrace(std::ostream &out, const char *function, int line, const char *file)
{
    out << "TRACE_FUNC " << function << " , " << line << " , " << file << std::endl;
}

inline void writeAssertReport(std::ostream &out, const char *condition, int line, const char *file)
{
    out << "ERROR!! Assertion " << condition << " failed\n on line " << line << "\n in file " << file
        << std::endl;
}

[[noreturn]] inline void failAssertion(const char *condition, int line, const char *file)
{
    {
        // Truncating keeps only the latest failure, whereas the trace file grows from run to run.
        // The inner block closes the report before std::exit, which does not destroy local
        // objects.
        std::ofstream report(AssertFileName, std::ios::out | std::ios::trunc);
        writeAssertReport(report, condition, line, file);
    }
    writeAssertReport(std::cerr, condition, line, file);
    std::exit(AssertExitStatus);
}

} // namespace Diagnostics

// The value is evaluated once for each destination; traced expressions have
// no side effects.
#define TRACE(expression)                                                                          \
    do {                                                                                           \
        {                                                                                          \
            std::ofstream trace_file_(Diagnostics::TraceFileName, std::ios::app);                  \
            Diagnostics::writeTrace(trace_file_, #expression, __LINE__, __FILE__, (expression));   \
        }                                                                                          \
        Diagnostics::writeTrace(std::cout, #expression, __LINE__, __FILE__, (expression));         \
    } while (false)

// Has to be a macro: inside a function, __func__ and __LINE__ would name that function instead of
// the traced one.
#define TRACE_FUNC                                                                                 \
    do {                                                                                           \
        {                                                                                          \
            std::ofstream trace_file_(Diagnostics::TraceFileName, std::ios::app);                  \
            Diagnostics::writeFunctionTrace(trace_file_, __func__, __LINE__, __FILE__);            \
        }                                                                                          \
        Diagnostics::writeFunctionTrace(std::cout, __func__, __LINE__, __FILE__);                  \
    } while (false)

// Tests the condition once, in every build, since NDEBUG plays no part. The do-while wrapper makes
// it a single statement that fits an unbraced if-else.
#define ASSERT(condition)                                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Diagnostics::failAssertion(#condition, __LINE__, __FILE__);                            \
    } while (false)

#endif // DIAGNOSTICS_H
