#ifndef CHILDCASE_H
#define CHILDCASE_H

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Behaviour that ends the process (a failed assertion, "Quit") is watched
// from outside: the test runs its own executable again with the name of a
// case, and that child runs only the case's body.
namespace ChildCase {

using Table = QMap<QString, std::function<void()>>;

constexpr const char *EnvName = "ZINTARO_CHILD_CASE";

struct Result
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

inline int runChild(const Table &table, const QString &name)
{
    const auto body = table.value(name);
    if (!body)
        return 99;
    body();
    return 0;
}

inline Result run(const QString &name, const QString &workingDirectory,
                  const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(EnvName, name);
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingDirectory);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    Result result;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    return result;
}

} // namespace ChildCase

#endif // CHILDCASE_H
