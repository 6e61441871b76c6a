#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// --format: the listing for people (each command's own), tab-separated rows, or JSON.
enum class OutputFormat { Text, Tsv, Json };

// None for a name that is no format; Text when no --format was given.
std::optional<OutputFormat> ParseOutputFormat(const QString &given);

// "--format must be text, tsv or json, not \"X\""
QString UnknownFormatProblem(const QString &given);

// The value as indented JSON, one line end after it.
QByteArray JsonOutput(const QJsonValue &value);

// Stored bytes as JSON text: UTF-8 where they are, each other byte as its Latin-1 character.
QString JsonText(const QByteArray &stored);
