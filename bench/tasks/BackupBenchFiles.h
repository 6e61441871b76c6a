#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// What the benchmarks' devices send: a switch configuration of `size` bytes.
inline QByteArray BenchConfiguration(qsizetype size)
{
    QByteArray text;
    for (int port = 1; text.size() < size; ++port)
        text += "interface GigabitEthernet1/0/" + QByteArray::number(port) + "\n description access port "
                + QByteArray::number(port) + "\n switchport mode access\n!\n";
    return text.left(size);
}

// A benchmark cannot go on without its files: a failed write ends it.
inline void WriteBenchFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    file.close();
    QFile::setPermissions(path, permissions);
}

// The configuration the devices send, as a file in `scratch` that the SSH
// test account (another user) can read; its path.
inline QString WriteSharedConfiguration(const QTemporaryDir &scratch, const QByteArray &configuration)
{
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
    const QString path = scratch.filePath(QStringLiteral("core-switch.txt"));
    WriteBenchFile(path, configuration, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    return path;
}
