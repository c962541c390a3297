#include "app/startup.h"

int main(int argc, char *argv[])
{
    return run_protected([&] { return start_launcher(argc, argv); });
}
