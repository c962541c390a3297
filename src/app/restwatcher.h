#ifndef RESTWATCHER_H
#define RESTWATCHER_H

#include <QObject>

// Tells when the program comes to rest, with none of its windows on screen,
// and gives back to the system what only a window on screen needed: the
// hidden windows' window system windows with their pixels, and the heap
// freed since, which the C library would otherwise keep all day.
class RestWatcher : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application, which must exist.
    explicit RestWatcher(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Before the memory goes back, so that what is let go of then goes too.
    void rested();

private:
    void checkSoon();
    void check();

    bool m_check_pending = false;
};

#endif // RESTWATCHER_H
