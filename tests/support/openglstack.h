#ifndef OPENGLSTACK_H
#define OPENGLSTACK_H

#include <QFile>
#include <QStringList>

// What of a GL stack a process has mapped: Qt's GL integrations, Mesa's
// drivers and what they bring with them. Qt's Gui library links the GL
// dispatch libraries at start-up, which map no driver and are left out.
namespace OpenGlStack {

inline QStringList mappedLibraries(qint64 pid)
{
    static const char *const markers[] = { "glx-integration", "egl-integration", "wayland-egl",
                                           "/dri/",           "libLLVM",         "libEGL_mesa",
                                           "libGLX_mesa",     "libglapi",        "libdrm_" };
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int start = line.indexOf('/');
        const QString path = QString::fromLocal8Bit(line.mid(start));
        for (const char *marker : markers) {
            if (start >= 0 && path.contains(QLatin1String(marker)) && !found.contains(path))
                found << path;
        }
    }
    return found;
}

} // namespace OpenGlStack

#endif // OPENGLSTACK_H
