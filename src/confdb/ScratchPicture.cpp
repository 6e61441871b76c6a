/*
 * Puts a picture's bytes into one fixed file, replacing the picture before it.
 */
#include "confdb/ScratchPicture.h"

#include "confdb/ConfDbError.h"

#include <QFile>

QString WriteScratchPicture(const QByteArray &bytes)
{
    const QString path = QString::fromLatin1(ScratchPictureFile);
    QFile file(path);
    // QFile buffers writes, so without the flush a full disk could go unnoticed until the file
    // closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw ConfDbError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    return path;
}
