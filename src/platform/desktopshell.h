#ifndef DESKTOPSHELL_H
#define DESKTOPSHELL_H

// The phone's desktop shell, which shows the task switcher when asked to
// leave the application view.
class DesktopShell
{
public:
    // Where there is no session bus or no such shell the request is lost,
    // which is harmless: the launcher has already hidden itself.
    void leaveApplicationView() const;
};

#endif // DESKTOPSHELL_H
