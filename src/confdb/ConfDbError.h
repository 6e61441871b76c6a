#pragma once

#include <QString>

#include <stdexcept>

// A failure of a file service met by the record operations, with the message the user is shown.
class ConfDbError : public std::runtime_error {
public:
    explicit ConfDbError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
