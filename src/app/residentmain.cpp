/*
 * Runs the whole launcher, start-up included, under one exception guard.
 */
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return runProtected([&] { return startLauncher(argc, argv); });
}
