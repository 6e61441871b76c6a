#include "cli/CliOutput.h"

#include <cstdio>

namespace {

void Write(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString ListField(const QString &value)
{
    QString field;
    field.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': field += QStringLiteral("\\\\"); break;
        case '\t': field += QStringLiteral("\\t"); break;
        case '\r': field += QStringLiteral("\\r"); break;
        case '\n': field += QStringLiteral("\\n"); break;
        default: field += c;
        }
    }
    return field;
}

int Emit(const CliResult &result)
{
    Write(stdout, result.output);
    if (!result.error.isEmpty())
        Write(stderr, (result.error.endsWith(QLatin1Char('\n')) ? result.error : result.error + QLatin1Char('\n')).toUtf8());
    return result.status;
}
