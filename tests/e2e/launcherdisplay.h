#ifndef LAUNCHERDISPLAY_H
#define LAUNCHERDISPLAY_H

#include "privatebus.h"
#include "virtualdisplay.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPolygon>
#include <QPolygonF>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class EvolutionContactStore;
class LogindStandInProcess;
class QImage;
class QWidget;

// The running launcher on a virtual X display of its own, with a window
// manager, private session and system buses, the telephony and logind
// stand-ins, and its own applications, contacts, accelerometer file and
// working folder under the given folder. Everything it knows of the program
// comes from what the X server, the buses and the files show.
class LauncherDisplay : public QObject
{
    Q_OBJECT

public:
    static constexpr int Deadline = 30000;
    // The program's window titles, by which its windows are found.
    static inline const QString InputLayerTitle = QStringLiteral("Please write a character");
    static inline const QString ChooserTitle = QStringLiteral("Choose app/contact:");

    // The tests' own fluxbox shows nothing of its own; the others are as a
    // desktop has them, panels and title bars included.
    enum class WindowManager { QuietFluxbox, Fluxbox, Openbox, Matchbox, Xfwm4, IceWM };

    LauncherDisplay(const QString &folder, const QString &applications, const QString &contacts,
                    WindowManager windowManager = WindowManager::QuietFluxbox);
    ~LauncherDisplay() override;

    bool isReady() const { return m_ready; }
    QString folder() const { return m_folder; }
    QString workFolder() const { return m_folder + QStringLiteral("/work"); }
    QString callsLog() const { return m_folder + QStringLiteral("/calls.log"); }
    QString sensorFile() const { return m_folder + QStringLiteral("/coord"); }
    QString sessionBus() const { return QString::fromLatin1(m_session_bus.address()); }
    // A settings folder where the introduction was already seen.
    QString seenSettings() const;
    QProcessEnvironment launcherEnvironment(const QString &settings) const;

    // Starts the program with the settings folder given (seenSettings() when
    // empty) and waits until it answers on its bus object.
    bool start(const QString &settings = QString(), bool locked = false);
    bool startProgram(const QString &program, const QProcessEnvironment &environment,
                      bool locked = false);
    QProcess &launcher() { return m_launcher; }
    bool stop();
    bool isAnswering() const;
    bool setLocked(bool locked);
    // Takes the phone's call service off the system bus.
    bool stopTelephony();
    // As a system upgrade does: logind ends and starts again, the session in
    // the given state; returns once the program has looked its session up.
    bool restartLogind(bool locked);
    bool writeReading(const QByteArray &reading);
    bool shake();
    bool requestInputLayer();
    int exitAppViewCount() const { return m_exit_app_view_count; }

    static QRect screen() { return QRect(0, 0, 800, 480); }
    // Every pixel tells where it is, so a picture shifted by a few rows or
    // columns, or another picture, does not pass for it.
    static QImage screenPattern();
    // Where the input layer at the given place shows, around its canvas and
    // captions, another picture than the one expected there; empty if none.
    static QString mismatchOnMargins(const QImage &shot, const QImage &expected,
                                     const QRect &layer);
    // Keeps the event loop turning while it waits.
    static bool pollUntil(const std::function<bool()> &done, int deadline = Deadline);

    QString waitForWindow(const QString &title, int deadline = Deadline) const;
    // A window that covers the whole screen, once the window manager has
    // sized it.
    QString waitForScreenWindow(const QString &title, int deadline = Deadline) const;
    bool waitForNoWindow(const QString &title, int deadline = Deadline) const;
    bool waitForNoLauncherWindow(int deadline = Deadline) const;
    QRect geometry(const QString &window) const;
    // Whatever is drawn over the window on screen, described for a message:
    // what is stacked above the window's frame and shows on the screen.
    QStringList windowsOver(const QString &window) const;
    // The states the window manager keeps on the window (_NET_WM_STATE).
    QStringList windowStates(const QString &window) const;
    QStringList visibleWindows(const QString &title) const;

    // Where a widget of the mirror sits on screen, once the mirror has the
    // size of the real window: the program lays out the same forms with the
    // same look.
    QPoint positionOf(QWidget *mirror, const QString &child, const QString &window) const;
    QRect rectOf(QWidget *mirror, const QString &child, const QString &window) const;
    QPoint rowPosition(QWidget *chooserMirror, const QString &rowText, const QString &window) const;

    bool click(const QPoint &position) const;
    bool key(const QString &name, const QString &window) const;
    // Sent to the window, focused or not, mapped or not.
    bool sendKey(const QString &name, const QString &window) const;
    // As the window manager's "iconify" does, or a client that unmaps it.
    bool minimize(const QString &window) const;
    bool unmap(const QString &window) const;
    // Raised and focused, as a click on it would.
    bool activate(const QString &window) const;
    bool trace(const QVector<QPolygon> &strokes) const;

    // Traces a capital T in two strokes well inside the canvas: one touching
    // its edge reads as nothing.
    bool traceLetterT(const QString &inputLayer) const;
    // Traces strokes whose points are given as fractions of the canvas.
    bool traceOnCanvas(const QString &inputLayer, const QVector<QPolygonF> &strokes) const;
    bool pressDone(const QString &inputLayer) const;
    // Taps a row of the chooser showing the names that begin with letter,
    // then those that begin with the second letter.
    bool tapRow(const QString &chooser, char letter, const QString &rowText,
                char second = ' ') const;
    // The rows the taps are aimed with include, from now on, the contacts of
    // the desktop's contact store on the session bus, as the program's do.
    void followContactStore();
    bool screenshot(const QString &path) const;
    // A picture of our own on the root window, for screenshots worth showing.
    bool setWallpaper() const;
    // Every window on screen that belongs neither to the launcher nor to an
    // application with one of the given window titles, described for a
    // message: the window manager's own (a toolbar, a message box) included.
    QStringList unexpectedWindows(const QStringList &applicationTitles) const;

    // As the window manager's close button does; the caller checks the effect.
    void closeWindow(const QString &window) const;
    // The picture the screen shows where no window is.
    bool showOnRoot(const QImage &picture) const;

public slots:
    void recordExitAppView();

private:
    bool runX(const QString &program, const QStringList &arguments,
              QByteArray *output = nullptr) const;
    QByteArray xtool(const QString &program, const QStringList &arguments) const;
    QStringList viewableWindows(int depth) const;
    QString windowName(const QString &window) const;
    QString describe(const QString &window, const QRect &area) const;
    // What xwininfo says of the window, by field ("Width", "Map State").
    QHash<QByteArray, QByteArray> windowInfo(const QString &window,
                                             const QStringList &options = QStringList()) const;
    // The window's ancestor among the root's children: the frame the window
    // manager keeps it in, or the window itself.
    QString frameOf(const QString &window) const;
    bool startWindowManager(WindowManager windowManager);
    bool startTelephony();

    QString m_folder;
    QString m_applications;
    QString m_contacts;
    VirtualDisplay m_display;
    PrivateBus m_session_bus;
    PrivateBus m_system_bus;
    QDBusConnection m_session = QDBusConnection(QString());
    QDBusConnection m_system = QDBusConnection(QString());
    QProcess m_window_manager;
    QProcess m_telephony;
    QProcess m_launcher;
    std::unique_ptr<LogindStandInProcess> m_logind;
    std::unique_ptr<EvolutionContactStore> m_contact_store;
    int m_exit_app_view_count = 0;
    bool m_ready = false;
};

#endif // LAUNCHERDISPLAY_H
