#ifndef STARTUP_H
#define STARTUP_H

#include <functional>

// Runs the launcher until its event loop ends and returns the loop's result.
int startLauncher(int argc, char *argv[]);

// A standard exception that escapes `body` is written to "fatal_out.txt" and
// turns into exit status 1.
int runProtected(const std::function<int()> &body);

#endif // STARTUP_H
