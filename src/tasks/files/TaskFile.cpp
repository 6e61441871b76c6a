/*
 * Turns an INI task file into a checked task and dialogue, or into one message naming the first
 * thing wrong with it. The raw text goes through the syntax check before QSettings parses it; then
 * unknown keys are refused, then a file whose permissions expose a secret, and only after that are
 * the groups read into the task one by one. The steps share one TaskFileValues and report trouble
 * by throwing Refusal, which ReadTaskFile turns into the result's problem. Their order counts: the
 * method decides how the target is resolved, and the database decides whether changes can be
 * mailed.
 */
#include "tasks/files/TaskFile.h"

#include "tasks/files/TaskFileSyntax.h"
#include "tasks/files/TaskFolder.h"
#include "tasks/files/TaskValidator.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/StartMoments.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

// Keys are spelt as QSettings reports them, with a slash between group and key. The lists further
// down copy these strings while the program starts, and constants of one source file are set up
// from top to bottom, so a key has to stand above the list that holds it.
const QString MethodKey = QStringLiteral("Task/Method");
const QString TargetKey = QStringLiteral("Task/Target");
const QString DatabaseKey = QStringLiteral("Task/Database");
const QString SshUserKey = QStringLiteral("Task/SshUser");
const QString SshPasswordKey = QStringLiteral("Task/SshPassword");
const QString LineSecondsKey = QStringLiteral("Task/LineSeconds");
const QString QuietSecondsKey = QStringLiteral("Task/QuietSeconds");
const QString KeywordKey = QStringLiteral("Alarm/Keyword");
const QString MailToKey = QStringLiteral("Alarm/MailTo");
const QString SmtpUserKey = QStringLiteral("Alarm/SmtpUser");
const QString SmtpPasswordKey = QStringLiteral("Alarm/SmtpPassword");
const QString SenderKey = QStringLiteral("Alarm/Sender");
const QString SmtpServerKey = QStringLiteral("Alarm/SmtpServer");
const QString MailChangesKey = QStringLiteral("Alarm/MailChanges");
const QString SmtpPortKey = QStringLiteral("Alarm/SmtpPort");
const QString MailSecurityKey = QStringLiteral("Alarm/MailSecurity");
const QString PlainPasswordKey = QStringLiteral("Alarm/PlainPassword");
const QString VerifyCertificateKey = QStringLiteral("Alarm/VerifyCertificate");
const QString StartKey = QStringLiteral("Schedule/Start");
const QString IntervalHoursKey = QStringLiteral("Schedule/IntervalHours");
const QString IntervalMinutesKey = QStringLiteral("Schedule/IntervalMinutes");
const QString DialogueSizeKey = QStringLiteral("Dialogue/size");
const QStringList TaskKeys{MethodKey,      TargetKey,      DatabaseKey,    SshUserKey,
                           SshPasswordKey, LineSecondsKey, QuietSecondsKey};
// A wait beyond an hour is a typing error, not a slow device.
constexpr int LongestWaitSeconds = 3600;
// Any one of these makes the task a scheduled one, and Start is needed from then on.
const QStringList ScheduleKeys{StartKey, IntervalHoursKey, IntervalMinutesKey};
// The ranges of the wizard's interval fields.
constexpr int MostIntervalHours = 1000;
// Sixty minutes are written as an hour, so each interval has one spelling.
constexpr int MostIntervalMinutes = 59;
// MailChanges is in neither this list nor the next, because ReadAlarm goes by its value and not by
// its presence: MailChanges=no alone does not call for the rest of the group.
const QStringList AlarmKeys{KeywordKey, MailToKey, SmtpUserKey, SmtpPasswordKey, SenderKey, SmtpServerKey};
// How the mail travels: each has a default, so none is needed.
const QStringList MailTransportKeys{SmtpPortKey, MailSecurityKey, PlainPasswordKey, VerifyCertificateKey};
// The first capture is the line, the second the part. A line number has no leading zero, so
// "Dialogue/03/Send" is no key and each dialogue line can be written in one way only.
const QRegularExpression DialogueKeyPattern(QStringLiteral("^Dialogue/([1-9][0-9]*)/(Expect|Send|Secret)$"));

// Ends the reading of a task file with what is wrong with it.
struct Refusal {
    // Shown to the user unchanged, so it has to name the key and make sense on its own.
    QString problem;
};

// "Dialogue/3/Send" as a person wrote it: "[Dialogue] 3\Send".
QString KeyName(const QString &key)
{
    return SettingsKeyName(key);
}

// A value as a message may show it: control characters become "?".
QString Printable(QString text)
{
    // The parameter is a copy, so the caller's value stays as it was read. Without this a line
    // break decoded from "\n" would split the message in two.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return text;
}

// The values of one task file.
class TaskFileValues {
public:
    explicit TaskFileValues(const QString &path) : settings_(path, QSettings::IniFormat) {}

    // QSettings reports a file it can not parse by its status alone, so this has to be asked
    // before its keys are relied on.
    bool readable() const { return settings_.status() == QSettings::NoError; }
    QStringList keys() const { return settings_.allKeys(); }
    bool has(const QString &key) const { return settings_.contains(key); }

    // QSettings reads an unquoted value with commas as a list; only MailTo is one.
    QByteArray text(const QString &key) const
    {
        // An absent key gives an empty text here, the same as an empty value. Callers for which
        // the two differ ask has() first.
        const QVariant value = settings_.value(key);
        if (value.typeId() != QMetaType::QStringList)
            return value.toString().toUtf8();
        // The parts of a list can not be put back together as they were written: "a , b" arrives
        // as "a" and "b" without the blanks. Refusing keeps a password or send string from being
        // changed unnoticed.
        if (key != MailToKey)
            throw Refusal{KeyName(key) + QStringLiteral(" holds a comma outside double quotes, which would make "
                                                        "it a list: write the value in double quotes")};
        // Blanks around the commas do not matter between mailboxes, so MailTo=a, b may become
        // "a,b". A quoted MailTo arrives as one string and is returned further up.
        return value.toStringList().join(QLatin1Char(',')).toUtf8();
    }

    // Demands the key but accepts an empty value, as for an SSH password or a send string. `why`
    // is appended as it is, so it brings its own colon or blank.
    QByteArray present(const QString &key, const QString &why = {}) const
    {
        if (!has(key))
            throw Refusal{KeyName(key) + QStringLiteral(" is missing") + why};
        return text(key);
    }

    // Demands a value as well, and tells a missing key from an empty one in the message.
    QByteArray filled(const QString &key, const QString &why = {}) const
    {
        const QByteArray value = present(key, why);
        if (value.isEmpty())
            throw Refusal{KeyName(key) + QStringLiteral(" is empty") + why};
        return value;
    }

private:
    // Nothing here sets a value, so QSettings has no change to write back to the task file.
    QSettings settings_;
};

// Has to run before ResolveTarget, which passes UseTelnet on.
void ReadMethodAndLogin(const TaskFileValues &values, ATTask &task)
{
    const QByteArray method = values.filled(MethodKey, QStringLiteral(": Telnet or SSH"));
    if (method.compare("Telnet", Qt::CaseInsensitive) == 0)
        task.UseTelnet = true;
    else if (method.compare("SSH", Qt::CaseInsensitive) == 0)
        task.UseTelnet = false;
    else
        throw Refusal{KeyName(MethodKey) + QStringLiteral(" must be Telnet or SSH, not \"%1\"")
                                               .arg(QString::fromUtf8(method))};
    if (task.UseTelnet) {
        // Presence alone is refused, even with an empty value, so the file can not suggest a login
        // that a Telnet task would ignore.
        for (const QString &key : {SshUserKey, SshPasswordKey})
            if (values.has(key))
                throw Refusal{KeyName(key) + QStringLiteral(" belongs to SSH tasks only; this one uses Telnet")};
        return;
    }
    // The user has to be filled in, while the password only has to be there: "SshPassword=" states
    // an empty one on purpose.
    const QString why = QStringLiteral(": an SSH task logs in with it");
    task.SshUser = values.filled(SshUserKey, why);
    task.SshPassword = values.present(SshPasswordKey, why);
}

int ReadSeconds(const TaskFileValues &values, const QString &key, int fallback)
{
    if (!values.has(key))
        return fallback;
    // Text such as "30s" or an empty value leaves isNumber false and is refused like 0 or 3601;
    // only an absent key gives the fallback.
    bool isNumber = false;
    const int seconds = values.text(key).toInt(&isNumber);
    if (!isNumber || seconds < 1 || seconds > LongestWaitSeconds)
        throw Refusal{KeyName(key)
                      + QStringLiteral(" must be a number of seconds from 1 to %1").arg(LongestWaitSeconds)};
    return seconds;
}

void ReadWaits(const TaskFileValues &values, ATTask &task)
{
    // The values ATTask starts with serve as the fallbacks, so the defaults are kept in one place.
    task.LineSeconds = ReadSeconds(values, LineSecondsKey, task.LineSeconds);
    task.QuietSeconds = ReadSeconds(values, QuietSecondsKey, task.QuietSeconds);
}

// Sets RunOnly, which ReadMailChanges tests, so it has to run before ReadAlarm.
void ReadDatabase(const TaskFileValues &values, ATTask &task)
{
    const QString name = QString::fromUtf8(values.has(DatabaseKey) ? values.text(DatabaseKey) : QByteArray());
    task.RunOnly = name.isEmpty();
    if (task.RunOnly)
        return;
    // The name is checked without its ending, which is added afterwards: "core" becomes "core.db".
    // For a task that only runs its dialogue, DbFileName is left alone.
    if (const auto problem = BackupDatabaseNameProblem(name))
        throw Refusal{KeyName(DatabaseKey) + QStringLiteral(" \"%1\" ").arg(Printable(name)) + *problem};
    task.DbFileName = (name + QStringLiteral(".db")).toUtf8();
}

// yes or no, in any case; `fallback` when the key is absent.
bool ReadYesNo(const TaskFileValues &values, const QString &key, bool fallback)
{
    if (!values.has(key))
        return fallback;
    // An empty value is neither yes nor no and is refused; it does not count as absent.
    const QByteArray answer = values.text(key);
    if (answer.compare("no", Qt::CaseInsensitive) == 0)
        return false;
    if (answer.compare("yes", Qt::CaseInsensitive) != 0)
        throw Refusal{KeyName(key) + QStringLiteral(" must be yes or no, not \"%1\"")
                                         .arg(Printable(QString::fromUtf8(answer)))};
    return true;
}

bool ReadMailChanges(const TaskFileValues &values, const ATTask &task)
{
    if (!ReadYesNo(values, MailChangesKey, false))
        return false;
    // Only a yes conflicts with a task without a database; MailChanges=no passes there too.
    if (task.RunOnly)
        throw Refusal{KeyName(MailChangesKey) + QStringLiteral("=yes needs a ") + KeyName(DatabaseKey)
                      + QStringLiteral(": a task that stores no backup has no changes to mail")};
    return true;
}

QString MailFieldKey(MailField field)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // field without a case. Such a field would otherwise be read from SmtpServer.
    switch (field) {
    case MailField::AlarmKeyword:
        return KeywordKey;
    case MailField::Recipients:
        return MailToKey;
    case MailField::SmtpUser:
        return SmtpUserKey;
    case MailField::SmtpPassword:
        return SmtpPasswordKey;
    case MailField::Sender:
        return SenderKey;
    case MailField::SmtpServer:
        break;
    }
    return SmtpServerKey;
}

// One field of [Alarm], read and checked; `why` tells what the group needs.
QByteArray ReadMailField(const TaskFileValues &values, MailField field, const QString &why)
{
    // A missing key is checked as an empty value, so CheckMailField alone decides whether a field
    // may be empty; has() is asked again below only to choose between "missing" and "empty".
    const QString key = MailFieldKey(field);
    const QByteArray value = values.has(key) ? values.text(key) : QByteArray();
    const std::optional<MailFieldFault> fault = CheckMailField(field, value);
    if (!fault)
        return value;
    const QString printable = Printable(QString::fromUtf8(value));
    switch (*fault) {
    case MailFieldFault::Empty:
        throw Refusal{KeyName(key) + (values.has(key) ? QStringLiteral(" is empty") : QStringLiteral(" is missing"))
                      + why};
    case MailFieldFault::NoMailboxList:
        throw Refusal{KeyName(key) + QStringLiteral(" \"%1\" is no list of mail addresses: write addr or "
                                                    "Name <addr>, separated by commas")
                                         .arg(printable)};
    case MailFieldFault::NoMailbox:
        // Leaves the switch for the throw below it, so no fault gets past this function.
        break;
    }
    throw Refusal{KeyName(key) + QStringLiteral(" \"%1\" is no mail address: write addr or Name <addr>").arg(printable)};
}

SmtpSecurity ReadMailSecurity(const TaskFileValues &values)
{
    if (!values.has(MailSecurityKey))
        return SmtpSecurity::StartTls;
    // An empty value matches none of the three names and is refused, where an absent key means
    // starttls.
    const QByteArray security = values.text(MailSecurityKey);
    for (const auto &[name, value] : {std::pair{"starttls", SmtpSecurity::StartTls},
                                      std::pair{"tls", SmtpSecurity::Tls}, std::pair{"none", SmtpSecurity::None}}) {
        if (security.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    throw Refusal{KeyName(MailSecurityKey) + QStringLiteral(" must be starttls, tls or none, not \"%1\"")
                                                 .arg(Printable(QString::fromUtf8(security)))};
}

uint16_t ReadSmtpPort(const TaskFileValues &values, SmtpSecurity security)
{
    if (!values.has(SmtpPortKey))
        return DefaultSmtpPort(security);
    bool isNumber = false;
    const int port = values.text(SmtpPortKey).toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535)
        throw Refusal{KeyName(SmtpPortKey) + QStringLiteral(" must be a port number from 1 to 65535")};
    // The range check makes the cast exact, as 65535 is the largest value a uint16_t holds.
    return static_cast<uint16_t>(port);
}

// Each key applies to one kind of connection only, so a file never says
// something the mail does not do.
void ReadMailTransport(const TaskFileValues &values, ATTask &task)
{
    // The security comes first because it settles both the default port and which of the two
    // remaining keys may be given.
    task.MailSecurity = ReadMailSecurity(values);
    task.SmtpPort = ReadSmtpPort(values, task.MailSecurity);
    if (task.MailSecurity != SmtpSecurity::None) {
        // Even PlainPassword=no is refused here, as the key has no meaning on an encrypted
        // connection.
        if (values.has(PlainPasswordKey))
            throw Refusal{KeyName(PlainPasswordKey) + QStringLiteral(" belongs to MailSecurity=none only: over TLS "
                                                                     "the password is encrypted")};
        task.VerifyCertificate = ReadYesNo(values, VerifyCertificateKey, true);
        return;
    }
    if (values.has(VerifyCertificateKey))
        throw Refusal{KeyName(VerifyCertificateKey) + QStringLiteral(" belongs to MailSecurity=starttls or tls "
                                                                     "only: plain SMTP has no certificate")};
    // Has to be set before MailPasswordUnprotected looks at the task, as do the mail fields that
    // ReadAlarm has stored by then.
    task.PlainPassword = ReadYesNo(values, PlainPasswordKey, false);
    if (MailPasswordUnprotected(task))
        throw Refusal{KeyName(MailSecurityKey) + QStringLiteral("=none would send ") + KeyName(SmtpPasswordKey)
                      + QStringLiteral(" unencrypted: use starttls or tls, or allow it with ")
                      + KeyName(PlainPasswordKey) + QStringLiteral("=yes")};
}

void ReadAlarm(const TaskFileValues &values, ATTask &task)
{
    task.MailChanges = ReadMailChanges(values, task);
    const auto given = [&values](const QString &key) { return values.has(key); };
    // A single transport key is enough to count: SmtpPort alone, without MailChanges=yes, makes
    // this an alarm that needs all six keys, so a half-written group is not passed over in
    // silence.
    const bool anyAlarmKey = std::any_of(AlarmKeys.begin(), AlarmKeys.end(), given)
                             || std::any_of(MailTransportKeys.begin(), MailTransportKeys.end(), given);
    if (!anyAlarmKey && !task.MailChanges)
        return;
    // Without a keyword the group only says where the changes go.
    task.SendAlarm = !task.MailChanges || values.has(KeywordKey);
    // With MailChanges=yes and no Keyword, SendAlarm is false and five fields are needed. With
    // MailChanges=yes and an empty "Keyword=", SendAlarm is true, because the key is there, and
    // the keyword is checked like the other fields.
    const QString why = task.SendAlarm ? QStringLiteral(": an [Alarm] group needs all six keys")
                                       : QStringLiteral(": mailing the changes needs all keys of [Alarm] but "
                                                        "Keyword");
    // MailFieldValue gives a pointer to the ATTask member for the field, so one loop reads, checks
    // and stores them all. The first faulty field in the order of MailFields is the one reported.
    for (const MailField field : MailFields)
        if (field != MailField::AlarmKeyword || task.SendAlarm)
            task.*MailFieldValue(field) = ReadMailField(values, field, why);
    // Comes after the loop, since whether a password would travel unprotected is judged on the
    // filled task.
    ReadMailTransport(values, task);
}

int ReadIntervalPart(const TaskFileValues &values, const QString &key, int most, const QString &unit)
{
    // A part left out counts as 0, so IntervalHours=2 alone means two hours and no minutes.
    if (!values.has(key))
        return 0;
    bool isNumber = false;
    const int number = values.text(key).toInt(&isNumber);
    if (!isNumber || number < 0 || number > most)
        throw Refusal{KeyName(key) + QStringLiteral(" must be a number of %1 from 0 to %2").arg(unit).arg(most)};
    return number;
}

// The wall clock a person set the start by; whether it has passed is the
// scheduler's to say, as a task may be loaded long after it was written.
void ReadSchedule(const TaskFileValues &values, TaskFileTask &read)
{
    const auto given = [&values](const QString &key) { return values.has(key); };
    // An interval without a Start therefore counts as a schedule too, and is refused for the
    // missing Start.
    read.scheduled = std::any_of(ScheduleKeys.begin(), ScheduleKeys.end(), given);
    if (!read.scheduled)
        return;
    ATTask &task = read.task;
    const QString format = QStringLiteral(": the date and time of the first start, yyyy-MM-dd HH:mm:ss");
    const QByteArray start = values.filled(StartKey, format);
    // Splits at the first blank. Without one the time stays empty, and any further blank stays in
    // the time; ParseDateTimeText judges the result either way.
    const qsizetype blank = start.indexOf(' ');
    task.StartDate = start.left(blank);
    task.StartTime = blank < 0 ? QByteArray() : start.mid(blank + 1);
    if (!ParseDateTimeText(task.StartDate, task.StartTime))
        throw Refusal{KeyName(StartKey) + QStringLiteral(" \"%1\" is no date and time")
                                              .arg(Printable(QString::fromUtf8(start))) + format};
    // Presence decides, not the number: IntervalHours=0 alone still asks for a loop, and is then
    // refused as shorter than a minute.
    task.LoopEnabled = values.has(IntervalHoursKey) || values.has(IntervalMinutesKey);
    if (!task.LoopEnabled)
        return;
    const int hours = ReadIntervalPart(values, IntervalHoursKey, MostIntervalHours, QStringLiteral("hours"));
    const int minutes = ReadIntervalPart(values, IntervalMinutesKey, MostIntervalMinutes, QStringLiteral("minutes"));
    // LoopIntervalSeconds works on the task, so both parts have to be stored before it is called.
    // Each part may be 0 on its own, which is why the sum needs this check as well.
    task.LoopHours = QByteArray::number(hours);
    task.LoopMinutes = QByteArray::number(minutes);
    if (!LoopIntervalSeconds(task))
        throw Refusal{KeyName(IntervalHoursKey) + QStringLiteral(" and ") + KeyName(IntervalMinutesKey)
                      + QStringLiteral(" give an interval shorter than a minute")};
}

QString DialogueKey(int line, const char *part)
{
    // Written "3\Send" in the file, the key is "Dialogue/3/Send" to QSettings, which turns the
    // backslash into a slash.
    return QStringLiteral("Dialogue/%1/%2").arg(line).arg(QLatin1String(part));
}

void ReadDialogue(const TaskFileValues &values, ATCommand &dialogue)
{
    // Used in two messages, for a size that is missing or empty and for one outside the range.
    const QString range = QStringLiteral("a number of lines from 1 to %1").arg(ATCommand::Capacity);
    bool isNumber = false;
    const int size = values.filled(DialogueSizeKey, QStringLiteral(": ") + range).toInt(&isNumber);
    if (!isNumber || size < 1 || size > ATCommand::Capacity)
        throw Refusal{KeyName(DialogueSizeKey) + QStringLiteral(" must be ") + range};
    // Without this pass, size=2 with a 3\Send in the file would quietly drop the third line. Gaps
    // below the size are found by the loop that follows, which demands every Expect and Send.
    for (const QString &key : values.keys()) {
        const QRegularExpressionMatch match = DialogueKeyPattern.match(key);
        if (match.hasMatch() && match.captured(1).toInt() > size)
            throw Refusal{KeyName(key) + QStringLiteral(" lies beyond the dialogue's size=%1").arg(size)};
    }
    for (int line = 1; line <= size; ++line) {
        // Append cannot fail: size is within the capacity.
        (void)dialogue.AppendExpectString(
            values.filled(DialogueKey(line, "Expect"), QStringLiteral(" (write \" \" for the wildcard)")));
        (void)dialogue.AppendSendString(values.present(DialogueKey(line, "Send")));
        // Lines count from 1 and the bits from 0, so 3\Secret=yes marks bit 2.
        if (ReadYesNo(values, DialogueKey(line, "Secret"), false))
            dialogue.SecretSends.set(static_cast<std::size_t>(line - 1));
    }
}

// Whoever can read the file has its logins; whoever can change it can point
// its target elsewhere and collect them. Every send string counts: it may
// answer a password prompt however the device words it, or the wildcard.
std::optional<QString> SecretKey(const TaskFileValues &values)
{
    // Empty values hold no secret and do not count. The key is returned, not its value, so the
    // message can say what makes the file private without showing it.
    for (const QString &key : {SshPasswordKey, SmtpPasswordKey})
        if (values.has(key) && !values.text(key).isEmpty())
            return key;
    for (const QString &key : values.keys()) {
        const QRegularExpressionMatch match = DialogueKeyPattern.match(key);
        if (match.hasMatch() && match.captured(2) == QLatin1String("Send") && !values.text(key).isEmpty())
            return key;
    }
    return std::nullopt;
}

void CheckPrivate(const QString &path, const TaskFileValues &values)
{
    // A file without a password or send string may have any permissions.
    const std::optional<QString> secretKey = SecretKey(values);
    if (!secretKey)
        return;
    // The owner's bits and the execute bits are left out: 0600 and 0700 pass, 0640 and 0604 do
    // not.
    constexpr QFile::Permissions Others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (QFile::permissions(path) & Others)
        throw Refusal{QStringLiteral("the file holds a password or a send string (%1) and can be read or changed by "
                                     "its group or by others: make it private with chmod 600 %2")
                          .arg(KeyName(*secretKey), path)};
}

void ResolveTarget(const TaskFileValues &values, ATTask &task, std::chrono::milliseconds lookupLimit)
{
    const QByteArray target =
        values.filled(TargetKey, QStringLiteral(": an IPv4 address or a host name, with :PORT for another port"));
    // TaskTarget gets the method because the default port depends on it. The task keeps the form
    // TaskTarget returns, not the text of the file.
    const Expected<QByteArray> kept = TaskTarget(target, task.UseTelnet, lookupLimit);
    if (!kept)
        throw Refusal{KeyName(TargetKey)
                      + QStringLiteral(" \"%1\" names no device: %2").arg(QString::fromUtf8(target), kept.error())};
    task.TargetIp = *kept;
}

TaskFileTask Read(const QString &path, std::chrono::milliseconds lookupLimit)
{
    // Opened here first because QSettings treats a file that does not exist as one without keys,
    // which would end in a misleading message about a missing Method.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal{QStringLiteral("the file can not be read: ") + file.errorString()};
    // Has to look at the raw text: once parsed, a key given twice has only one value left and a
    // stray backslash is gone.
    if (const auto problem = TaskFileSyntaxProblem(file.readAll()))
        throw Refusal{*problem};
    const TaskFileValues values(path);
    if (!values.readable())
        throw Refusal{QStringLiteral("the file is not in QSettings' INI format")};
    // A misspelt optional key would otherwise be ignored and its default used without a word.
    for (const QString &key : values.keys())
        if (!IsTaskFileKey(key))
            throw Refusal{KeyName(key) + QStringLiteral(" is not a key of a task file")};
    CheckPrivate(path, values);

    // Local until the end, so a refusal halfway discards whatever was filled in by then.
    TaskFileTask read;
    ReadMethodAndLogin(values, read.task);
    ReadWaits(values, read.task);
    ReadDatabase(values, read.task);
    ReadAlarm(values, read.task);
    ReadSchedule(values, read);
    ReadDialogue(values, read.dialogue);
    // Last, as the one check that may take seconds.
    ResolveTarget(values, read.task, lookupLimit);
    return read;
}

}  // namespace

TaskFileResult ReadTaskFile(const QString &path, std::chrono::milliseconds lookupLimit)
{
    // Only a Refusal becomes a problem text; other exceptions pass through to the caller. The
    // result holds either a task or a problem, not both.
    try {
        return {Read(path, lookupLimit), {}};
    } catch (const Refusal &refusal) {
        return {std::nullopt, refusal.problem};
    }
}

bool IsTaskFileKey(const QString &key)
{
    // The comparison minds case, so "task/method" is no key. MailChanges and the dialogue's size
    // belong to no list and are named singly.
    return TaskKeys.contains(key) || ScheduleKeys.contains(key) || AlarmKeys.contains(key)
           || MailTransportKeys.contains(key) || key == MailChangesKey || key == DialogueSizeKey
           || DialogueKeyPattern.match(key).hasMatch();
}
