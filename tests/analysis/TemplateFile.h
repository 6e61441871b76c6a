#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A template file in a temporary folder, written from raw bytes or LF-joined lines.
class TemplateFile {
public:
    explicit TemplateFile(const QByteArray &bytes) { write(bytes); }
    explicit TemplateFile(const QStringList &lines) { write((lines.join('\n') + '\n').toUtf8()); }

    QString path() const { return dir_.filePath("template.txt"); }

private:
    void write(const QByteArray &bytes)
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir dir_;
};
