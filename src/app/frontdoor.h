#ifndef FRONTDOOR_H
#define FRONTDOOR_H

class InstanceLock;

// What every start does before anything else, and all that a second start
// does: it answers --help and --version, takes the lock of this user and
// display, and where another launcher holds it, asks that one to open its
// input layer. Nothing here uses Qt, so the command a desktop shortcut runs
// (`zintaro`) loads only the bus's C library; the first start then becomes
// the resident launcher, `zintaro-resident`, which builds the rest.

// The exit status where the start ends here; -1 where it goes on, holding
// the lock if one can be had.
int handOverIfRunning(int argc, char *argv[], InstanceLock &lock);

// Becomes the resident launcher, which lies beside the running program, with
// the same arguments; returns only if it cannot, with the exit status.
int becomeResident(char *argv[]);

#endif // FRONTDOOR_H
