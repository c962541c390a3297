#ifndef EXECLINE_H
#define EXECLINE_H

#include <string>

// The command of a desktop entry ("Exec=") as the launcher starts it. The
// field codes a menu would fill in with files, addresses, the icon or the
// name are taken out, "%%" stands for one percent sign, and any other "%"
// stays as written.
class ExecLine
{
public:
    // The command with no address to open.
    static std::string withoutFieldCodes(const std::string &exec);
    // The command opening url: in place of its %u or %U, else as its last
    // argument.
    static std::string opening(const std::string &exec, const std::string &url);

private:
    static std::string expand(const std::string &exec, const std::string &url, bool *url_placed);
};

#endif // EXECLINE_H
