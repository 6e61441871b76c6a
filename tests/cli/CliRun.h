#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One run of the tessaly-cli executable of this build.
struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Standard input gets `input`, then its end.
inline CliRun RunCli(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(TESSALY_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Standard output goes to `path` (/dev/full: every write fails for lack of space).
inline CliRun RunCliWritingTo(const QString &path, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(path);
    process.start(QStringLiteral(TESSALY_CLI), arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {},
            process.readAllStandardError()};
}

// Started with no standard output at all, as "cmd >&-" does.
inline CliRun RunCliWithoutStdout(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", "exec \"$0\" \"$@\" >&-", QStringLiteral(TESSALY_CLI)} + arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Files written into a temporary folder for one test.
class Scratch {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
        return path;
    }
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
