/*
 * Delivers a CliResult to the standard streams and escapes values for line-based output. Emit
 * writes the output first and the message second, and a failed write to standard output overrides
 * the command's own status.
 */
#include "cli/CliOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int WriteFailedStatus = 2;

// False with errno set when the stream did not take every byte.
bool Write(FILE *stream, const QByteArray &bytes)
{
    const size_t size = static_cast<size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    // The flush comes first so that it runs even after a short write; buffered bytes may fail only
    // here.
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

void WriteMessage(const QString &message)
{
    const QString line = message.endsWith(QLatin1Char('\n')) ? message : message + QLatin1Char('\n');
    Write(stderr, QByteArray(MessagePrefix) + line.toUtf8());
}

} // namespace

QString ListField(const QString &value)
{
    QString field;
    field.reserve(value.size());
    for (const QChar c : value) {
        const char16_t code = c.unicode();
        switch (code) {
        case '\\': field += QStringLiteral("\\\\"); break;
        case '\t': field += QStringLiteral("\\t"); break;
        case '\r': field += QStringLiteral("\\r"); break;
        case '\n': field += QStringLiteral("\\n"); break;
        default:
            // Padded to two digits: code 7 gives \x07, ESC gives \x1B.
            if (code < 0x20 || code == 0x7F)
                field += QStringLiteral("\\x")
                         + QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                field += c;
        }
    }
    return field;
}

void GuardStandardStreams()
{
    // Going upwards matters: once the lower descriptors are taken, the lowest free one is `fd`
    // itself.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor, which is this one.
        if (open("/dev/null", O_RDONLY) != fd)
            std::_Exit(WriteFailedStatus);
    }
}

int Emit(const CliResult &result)
{
    errno = 0;
    const bool written = Write(stdout, result.output);
    // Saved at once, since writing the command's message may change errno before the reason is
    // told.
    const int writeError = errno;
    if (!result.error.isEmpty())
        WriteMessage(result.error);
    if (written)
        return result.status;
    WriteMessage(QStringLiteral("cannot write standard output: ") + QString::fromLocal8Bit(std::strerror(writeError)));
    return WriteFailedStatus;
}
