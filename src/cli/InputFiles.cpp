/*
 * Carries file names from the command line to the system calls and reads or writes whole files by
 * them. Bytes that are not valid UTF-8 travel inside a QString as escape characters, which are
 * turned back into bytes for opening and replaced for messages. Failures come back as message
 * text.
 */
#include "cli/InputFiles.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A byte is added to this base: 0xE9 becomes U+DCE9. Bytes below 0x80 are ASCII and are not
// escaped.
constexpr char16_t EscapedByteBase = 0xDC00;

bool IsEscapedByte(char16_t c)
{
    return c >= EscapedByteBase + 0x80 && c <= EscapedByteBase + 0xFF;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// readAll() returns whatever it got before an error, so only problem tells whether the bytes are
// complete.
InputFile ReadAll(QFile &file, const QString &path)
{
    InputFile read{file.readAll(), {}};
    if (file.error() != QFileDevice::NoError)
        read.problem = QStringLiteral("Cannot read file \"%1\". %2").arg(ShownFileName(path), file.errorString());
    return read;
}

} // namespace

QString ArgumentText(const char *argument)
{
    const QByteArray bytes(argument);
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Valid runs are decoded as UTF-8; each byte of an invalid sequence is escaped alone.
    text.clear();
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype length = 1;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the sequence length. Other bytes keep length 1, and from 0x80 up
        // they fail to decode alone.
        if (lead >= 0xC2 && lead <= 0xF4)
            length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        QStringDecoder one(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = i + length <= bytes.size() ? one.decode(bytes.mid(i, length)) : QString();
        if (lead < 0x80 || (!decoded.isEmpty() && !one.hasError())) {
            text += lead < 0x80 ? QString(QChar(lead)) : decoded;
            i += lead < 0x80 ? 1 : length;
        } else {
            text += QChar(static_cast<char16_t>(EscapedByteBase + lead));
            // Only one byte is passed over, so the next is tried as a lead: E2 82 41 gives U+DCE2,
            // U+DC82 and "A".
            ++i;
        }
    }
    return text;
}

QByteArray FileNameBytes(const QString &argument)
{
    QByteArray bytes;
    qsizetype from = 0;
    // Runs up to and including size(), so that the text after the last escape is flushed too.
    for (qsizetype i = 0; i <= argument.size(); ++i) {
        if (i < argument.size() && !IsEscapedByte(argument[i].unicode()))
            continue;
        bytes += argument.sliced(from, i - from).toUtf8();
        if (i < argument.size())
            bytes += static_cast<char>(argument[i].unicode() - EscapedByteBase);
        from = i + 1;
    }
    return bytes;
}

QString ShownFileName(const QString &argument)
{
    QString shown = argument;
    for (QChar &c : shown)
        if (IsEscapedByte(c.unicode()))
            c = QChar::ReplacementCharacter;
    return shown;
}

InputFile ReadInputFile(const QString &path)
{
    QFile file;
    // A file really named "-" can be given as "./-".
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return {{}, QStringLiteral("Cannot read standard input. %1").arg(file.errorString())};
        return ReadAll(file, QStringLiteral("-"));
    }
    const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // A directory opens read-only without error, so it is caught here. Each errno is read straight
    // after its failing call.
    const int error = fd < 0 ? errno : fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (error != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {{}, QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(ShownFileName(path), error != 0 ? SystemReason(error) : file.errorString())};
    }
    return ReadAll(file, path);
}

QString WriteOutputFile(const QString &path, const QByteArray &bytes)
{
    QFile file;
    const int fd = ::open(FileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return QStringLiteral("Cannot write file \"%1\". %2").arg(ShownFileName(path), SystemReason(errno));
    // Flushing here brings out errors of buffered writes, such as a full disk, while they can
    // still be reported.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || file.write(bytes) != bytes.size()
        || !file.flush())
        return QStringLiteral("Cannot write file \"%1\". %2").arg(ShownFileName(path), file.errorString());
    return {};
}
