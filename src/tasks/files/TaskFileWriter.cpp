/*
 * Renders a task as INI text, group by group, and hands it to a private file write. The group
 * functions append to one IniText in a fixed order; text values are escaped by TaskFileValue, and
 * narrow ones must first pass a UTF-8 check. A field that cannot be written throws Unwritable,
 * which TaskFileText turns into its error text, so half-made text never leaves it.
 */
#include "tasks/files/TaskFileWriter.h"

#include "tasks/files/PrivateFileWrite.h"
#include "tasks/files/TaskFileSyntax.h"
#include "tasks/model/DateTimeText.h"

#include <QStringDecoder>

namespace {

// Ends the making of a text with the field that no task file can hold.
struct Unwritable {
    QString problem;
};

// Grows the text in the order of the calls: group must come before the keys that belong to it,
// since a key lands under the last header written. Keys go out as given and must already be in the
// file's spelling; only values are escaped.
class IniText {
public:
    void group(const char *name)
    {
        if (!text_.isEmpty())
            text_ += '\n';
        // Kept for the error text, so a refused value is named as "[Group] Key".
        group_ = QString::fromLatin1(name);
        text_ += '[' + QByteArray(name) + "]\n";
    }

    // Narrow text of the task, which must be UTF-8 to read back the same.
    void bytes(const QString &key, const QByteArray &value)
    {
        // Stateless makes a sequence cut off at the end an error, where a stateful decoder would
        // wait for its remaining bytes. The decoding runs as the result becomes a QString, so
        // hasError means something only after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(value);
        if (decoder.hasError())
            throw Unwritable{TaskFileKeyName(group_, key) + QStringLiteral(" is not UTF-8 text")};
        text(key, decoded);
    }

    void text(const QString &key, const QString &value) { text_ += key.toUtf8() + '=' + TaskFileValue(value) + '\n'; }
    void number(const QString &key, int value) { text_ += key.toUtf8() + '=' + QByteArray::number(value) + '\n'; }
    void yesNo(const QString &key, bool value) { text_ += key.toUtf8() + (value ? "=yes\n" : "=no\n"); }

    const QByteArray &written() const { return text_; }

private:
    QByteArray text_;
    QString group_;
};

void WriteTaskGroup(IniText &ini, const ATTask &task)
{
    ini.group("Task");
    ini.text(QStringLiteral("Method"), task.UseTelnet ? QStringLiteral("Telnet") : QStringLiteral("SSH"));
    ini.bytes(QStringLiteral("Target"), task.TargetIp);
    // The file names the database without its suffix: "core.db" is written as "core". A run-only
    // task gets no Database key.
    if (!task.RunOnly)
        ini.bytes(QStringLiteral("Database"),
                  task.DbFileName.endsWith(".db") ? task.DbFileName.chopped(3) : task.DbFileName);
    if (!task.UseTelnet) {
        ini.bytes(QStringLiteral("SshUser"), task.SshUser);
        ini.bytes(QStringLiteral("SshPassword"), task.SshPassword);
    }
    ini.number(QStringLiteral("LineSeconds"), task.LineSeconds);
    ini.number(QStringLiteral("QuietSeconds"), task.QuietSeconds);
}

void WriteScheduleGroup(IniText &ini, const ATTask &task)
{
    ini.group("Schedule");
    // Checked before the two parts are joined, as they would otherwise be written whatever they
    // hold.
    if (!ParseDateTimeText(task.StartDate, task.StartTime))
        throw Unwritable{TaskFileKeyName(QStringLiteral("Schedule"), QStringLiteral("Start"))
                         + QStringLiteral(": the task's start is no date and time")};
    ini.bytes(QStringLiteral("Start"), task.StartDate + ' ' + task.StartTime);
    if (!task.LoopEnabled)
        return;
    ini.bytes(QStringLiteral("IntervalHours"), task.LoopHours);
    ini.bytes(QStringLiteral("IntervalMinutes"), task.LoopMinutes);
}

QString SecurityName(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::Tls: return QStringLiteral("tls");
    case SmtpSecurity::None: return QStringLiteral("none");
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case SmtpSecurity::StartTls: break;
    }
    return QStringLiteral("starttls");
}

void WriteAlarmGroup(IniText &ini, const ATTask &task)
{
    if (!task.SendAlarm && !task.MailChanges)
        return;
    ini.group("Alarm");
    // A task that only mails its changes has no use for a keyword, so the key is left out.
    if (task.SendAlarm)
        ini.bytes(QStringLiteral("Keyword"), task.AlarmKeyword);
    ini.bytes(QStringLiteral("MailTo"), task.AdminEmail);
    ini.bytes(QStringLiteral("SmtpServer"), task.SmtpServer);
    ini.bytes(QStringLiteral("SmtpUser"), task.SmtpUser);
    ini.bytes(QStringLiteral("SmtpPassword"), task.SmtpPassword);
    ini.bytes(QStringLiteral("Sender"), task.MailSender);
    ini.yesNo(QStringLiteral("MailChanges"), task.MailChanges);
    ini.text(QStringLiteral("MailSecurity"), SecurityName(task.MailSecurity));
    ini.number(QStringLiteral("SmtpPort"), task.SmtpPort);
    // Just one of the two keys is written: the certificate matters only where TLS or STARTTLS is
    // used, the permission for a readable login only where neither is.
    if (task.MailSecurity == SmtpSecurity::None)
        ini.yesNo(QStringLiteral("PlainPassword"), task.PlainPassword);
    else
        ini.yesNo(QStringLiteral("VerifyCertificate"), task.VerifyCertificate);
}

void WriteDialogueGroup(IniText &ini, const ATCommand &dialogue)
{
    ini.group("Dialogue");
    const QString sizeKey = TaskFileKeyName(QStringLiteral("Dialogue"), QStringLiteral("size"));
    // Must come before the loop: the count bounds the index into the expect strings, and the next
    // check makes it valid for the send strings too.
    if (dialogue.ExpectCount < 1 || dialogue.ExpectCount > ATCommand::Capacity)
        throw Unwritable{sizeKey + QStringLiteral(": the dialogue must have from 1 to %1 lines, not %2")
                                       .arg(ATCommand::Capacity)
                                       .arg(dialogue.ExpectCount)};
    if (dialogue.SendCount != dialogue.ExpectCount)
        throw Unwritable{sizeKey + QStringLiteral(": the dialogue has %1 expect and %2 send strings")
                                       .arg(dialogue.ExpectCount)
                                       .arg(dialogue.SendCount)};
    ini.number(QStringLiteral("size"), dialogue.ExpectCount);
    for (int line = 0; line < dialogue.ExpectCount; ++line) {
        // QSettings numbers array entries from 1, so index 0 becomes "1\Expect".
        const QString expectKey = QStringLiteral("%1\\Expect").arg(line + 1);
        if (dialogue.ExpectStrings[line].isEmpty())
            throw Unwritable{TaskFileKeyName(QStringLiteral("Dialogue"), expectKey)
                             + QStringLiteral(" is empty: an expect string is some text or \" \", the wildcard")};
        ini.bytes(expectKey, dialogue.ExpectStrings[line]);
        ini.bytes(QStringLiteral("%1\\Send").arg(line + 1), dialogue.SendStrings[line]);
        // Written only for a secret line; the other lines have no Secret key.
        if (dialogue.SecretSends.test(static_cast<std::size_t>(line)))
            ini.yesNo(QStringLiteral("%1\\Secret").arg(line + 1), true);
    }
}

}  // namespace

std::variant<QByteArray, QString> TaskFileText(const TaskFileTask &task)
{
    try {
        IniText ini;
        WriteTaskGroup(ini, task.task);
        if (task.scheduled)
            WriteScheduleGroup(ini, task.task);
        WriteAlarmGroup(ini, task.task);
        WriteDialogueGroup(ini, task.dialogue);
        return ini.written();
    } catch (const Unwritable &unwritable) {
        return unwritable.problem;
    }
}

std::optional<QString> WriteTaskFile(const QString &path, const TaskFileTask &task)
{
    const auto text = TaskFileText(task);
    if (const QString *problem = std::get_if<QString>(&text))
        return QStringLiteral("%1 can not be written: %2").arg(path, *problem);
    return WritePrivateFile(path, std::get<QByteArray>(text));
}
