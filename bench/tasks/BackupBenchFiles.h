#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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
