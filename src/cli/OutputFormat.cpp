/*
 * Maps the --format value to a listing format and turns values and stored bytes into JSON. Only a
 * null string stands for a missing option, so an empty one is refused.
 */
#include "cli/OutputFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

std::optional<OutputFormat> ParseOutputFormat(const QString &given)
{
    if (given.isNull() || given == QLatin1String("text"))
        return OutputFormat::Text;
    if (given == QLatin1String("tsv"))
        return OutputFormat::Tsv;
    if (given == QLatin1String("json"))
        return OutputFormat::Json;
    return std::nullopt;
}

QString UnknownFormatProblem(const QString &given)
{
    return QStringLiteral("--format must be text, tsv or json, not \"%1\"").arg(given);
}

QByteArray JsonOutput(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Indented);
}

QString JsonText(const QByteArray &stored)
{
    // Stateless makes a sequence cut off at the end count as an error. The decoding happens on
    // assignment to QString, so hasError() means something only after that line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(stored);
    return utf8.hasError() ? QString::fromLatin1(stored) : text;
}
