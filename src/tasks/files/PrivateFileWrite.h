#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether a file that is there already may be replaced.
enum class ExistingFile { Replace, Keep };

// Writes `contents` as the file at `path`, mode 0600 whatever the umask, at
// once: a reader sees the old file or the whole new one, never a part, and a
// failed write leaves the old file as it was. With ExistingFile::Keep a file
// already at `path` is left alone and the write refused. Nothing, or why the
// file was not written.
std::optional<QString> WritePrivateFile(const QString &path, const QByteArray &contents,
                                        ExistingFile existing = ExistingFile::Replace);
