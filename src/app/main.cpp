/*
 * Becomes the resident only on a negative status; the lock object outlives both calls.
 */
#include "app/frontdoor.h"
#include "app/instancelock.h"

int main(int argc, char *argv[])
{
    InstanceLock lock;
    const int status = handOverIfRunning(argc, argv, lock);
    return status >= 0 ? status : becomeResident(argv);
}
