#ifndef ACTIVATIONBENCH_H
#define ACTIVATIONBENCH_H

#include <QString>

// The ways into the layer and the launcher's start-up, measured from outside
// on the real program, on the X display DISPLAY names with no window
// manager: an X connection of the harness's own notes when the program maps
// a window. Every sample is a line "bench: NAME VALUE"; scripts/bench takes
// the medians of the runs it alternates.
namespace ActivationBench {

// zintarobench activation ROUNDS PROGRAM
//     starts PROGRAM and opens its input layer ROUNDS times each way, the
//     ways in turn: a dbus-send call of ShowInputLayer, PROGRAM run again,
//     a shake through the accelerometer file; the time from each to the
//     layer mapped (for a shake also from the poll that read it), the layer
//     closed again as a window manager closes it.
int waysIn(int rounds, const QString &program);

// zintarobench ready PROGRAM
//     starts PROGRAM and prints the time until it is ready (its start-up
//     picture written and its event loop answering on the bus), how many
//     windows it mapped by then, and its resident set once its catalogue
//     has been built.
int ready(const QString &program);

// zintarobench rebuild-shakes ROUNDS PROGRAM
//     starts PROGRAM on the catalogue the environment names and, ROUNDS
//     times, shakes its layer open at rest, then rewrites every file of the
//     catalogue and shakes again as soon as the rebuild begins: the times
//     to the layer mapped, from the reading written and from the poll that
//     read it, and how many came before the rebuild had ended.
int shakesDuringRebuilds(int rounds, const QString &program);

// zintarobench first-chooser LETTER
//     builds the controller as start-up does and at once asks for the
//     chooser of LETTER, as "Done!" does: the time from the start of the
//     construction until the chooser is exposed with its rows.
int firstChooser(char letter);

} // namespace ActivationBench

#endif // ACTIVATIONBENCH_H
