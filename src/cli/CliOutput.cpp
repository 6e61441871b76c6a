#include "cli/CliOutput.h"

#include <cstdio>

namespace {

void Write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int Emit(const CliResult &result)
{
    if (result.status == 0) {
        Write(stdout, result.output);
    } else {
        Write(stderr, result.error.endsWith(QLatin1Char('\n')) ? result.error : result.error + QLatin1Char('\n'));
    }
    return result.status;
}
