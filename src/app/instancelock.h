#ifndef INSTANCELOCK_H
#define INSTANCELOCK_H

#include <string>

// One launcher per user and display, whatever the session bus does: a lock
// file in a runtime folder of the user's own, named after the display. The
// lock is the kernel's record lock on that file, which goes with the process
// holding it however that process ends, so only a launcher that runs holds
// one; the file's text says for people which process that is. Anything else
// at its path (a file nobody locks, however garbled, a folder, a link, a
// FIFO) is stale and replaced: never opened through a link, waited on or
// read. A second start takes it before anything else, so it uses nothing of
// Qt.
class InstanceLock
{
public:
    enum class Result { Taken, HeldByAnother, Unavailable };

    InstanceLock();
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result take();
    bool isHeld() const { return m_file >= 0; }
    // The process that holds the lock, as the kernel tells; 0 when unknown.
    long long holder() const { return m_holder; }
    const std::string &path() const { return m_path; }
    // Why the lock cannot be used, for the user, once take() said so.
    const std::string &problem() const { return m_problem; }

    // Where the lock of this user and display lies.
    static std::string defaultPath();

private:
    enum class Attempt { Done, Replace, Again };

    Attempt lockAtPath(int folder, const std::string &name);
    Attempt replace(int folder, const std::string &name);
    void keep(int descriptor);
    Attempt fail(const std::string &problem);

    std::string m_path = defaultPath();
    int m_file = -1;
    long long m_holder = 0;
    std::string m_problem;
    Result m_result = Result::Unavailable;
};

#endif // INSTANCELOCK_H
