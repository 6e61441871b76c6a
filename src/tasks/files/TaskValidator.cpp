/*
 * Checks the parts of a task that must hold before it is kept: its database name, its target and
 * its mail fields. The functions keep no state and report a reason instead of changing the task.
 * CheckMailFields walks MailFields, fetches each value through the member pointer that
 * MailFieldValue gives, and stops at the first one CheckMailField refuses.
 */
#include "tasks/files/TaskValidator.h"

#include "confdb/DatabaseFolder.h"
#include "net/MailAddress.h"
#include "tasks/files/TaskFolder.h"

#include <variant>

namespace {

// The file name is the name and ".db"; most file systems stop at 255 bytes.
constexpr qsizetype LongestDatabaseName = 255 - 3;

}  // namespace

std::optional<QString> BackupDatabaseNameProblem(const QString &name)
{
    if (name == DefaultDatabaseName)
        return QStringLiteral("is the default database, which holds the saved records: name a backup database");
    // So a database can be copied anywhere.
    if (const auto problem = FileNameCharacterProblem(name))
        return problem;
    if (name.contains(QLatin1Char('.')))
        return QStringLiteral("holds \".\": the database lists end a name at its first dot");
    // Bytes, not characters, and without the ".db" that takes 3 of the 255: 252 remain.
    if (name.toUtf8().size() > LongestDatabaseName)
        return QStringLiteral("is too long for a file name");
    return std::nullopt;
}

Expected<QByteArray> TaskTarget(const QByteArray &typed, bool useTelnet, std::chrono::milliseconds lookupLimit)
{
    const auto resolved = ResolveDeviceTarget(typed, lookupLimit);
    if (const QString *refusal = std::get_if<QString>(&resolved))
        return Expected<QByteArray>::failure(*refusal);
    return std::get<DeviceTarget>(resolved).text(useTelnet ? TelnetDefaultPort : SshDefaultPort);
}

// Gives a pointer to member rather than a value, so it needs no task; a caller applies it with
// task.*.
QByteArray ATTask::*MailFieldValue(MailField field)
{
    switch (field) {
    case MailField::AlarmKeyword:
        return &ATTask::AlarmKeyword;
    case MailField::Recipients:
        return &ATTask::AdminEmail;
    case MailField::SmtpUser:
        return &ATTask::SmtpUser;
    case MailField::SmtpPassword:
        return &ATTask::SmtpPassword;
    case MailField::Sender:
        return &ATTask::MailSender;
    case MailField::SmtpServer:
        // Goes to the return after the switch, so the function has a value on every path.
        break;
    }
    return &ATTask::SmtpServer;
}

std::optional<MailFieldFault> CheckMailField(MailField field, const QByteArray &value)
{
    // Tested first, so a missing address is reported as empty and not as malformed.
    if (value.isEmpty())
        return MailFieldFault::Empty;
    if (field == MailField::Recipients && !ParseMailAddressList(value))
        return MailFieldFault::NoMailboxList;
    if (field == MailField::Sender && !ParseMailAddress(value))
        return MailFieldFault::NoMailbox;
    return std::nullopt;
}

std::optional<MailFieldProblem> CheckMailFields(const ATTask &task)
{
    if (!task.SendAlarm && !task.MailChanges)
        return std::nullopt;
    for (const MailField field : MailFields) {
        // A task that mails only its changes may have an empty keyword.
        if (field == MailField::AlarmKeyword && !task.SendAlarm)
            continue;
        if (const auto fault = CheckMailField(field, task.*MailFieldValue(field)))
            return MailFieldProblem{field, *fault};
    }
    return std::nullopt;
}

bool MailPasswordUnprotected(const ATTask &task)
{
    return (task.SendAlarm || task.MailChanges) && task.MailSecurity == SmtpSecurity::None && !task.PlainPassword;
}
