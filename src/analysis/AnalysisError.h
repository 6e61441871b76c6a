#pragma once

#include <QString>

#include <stdexcept>

// A failure of a library service met by the analysis (file, number, expression),
// carrying the message the user is shown.
class AnalysisError : public std::runtime_error {
public:
    explicit AnalysisError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
