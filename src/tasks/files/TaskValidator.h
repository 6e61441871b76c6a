#pragma once

#include "common/Expected.h"
#include "net/DeviceTarget.h"
#include "tasks/model/ATTask.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// The checks a task passes before it is kept, whichever way it came: the
// wizard, a task file, or an inventory row through the task file it makes.
// A check says what is wrong as a reason; each caller words it in its own
// terms (the wizard's short messages, the task file's keys), so the rules are
// written once while every caller keeps its texts.

// Why `name` cannot name a backup database of the folder ConfDB; nothing when
// it can. The default database ConfDB is refused: it holds the saved records.
std::optional<QString> BackupDatabaseNameProblem(const QString &name);

// The target as typed, looked up (a host name up to `lookupLimit`) and in the
// form a task keeps, with its port when not the method's default; why it
// names no device otherwise.
Expected<QByteArray> TaskTarget(const QByteArray &typed, bool useTelnet,
                                std::chrono::milliseconds lookupLimit = TargetLookupLimit);

// The mail fields of a task that mails (an alarm, or its changes), in the
// order the wizard shows them and a task file's [Alarm] is checked.
enum class MailField { AlarmKeyword, Recipients, SmtpUser, SmtpPassword, Sender, SmtpServer };
inline constexpr MailField MailFields[] = {MailField::AlarmKeyword, MailField::Recipients, MailField::SmtpUser,
                                           MailField::SmtpPassword, MailField::Sender,     MailField::SmtpServer};
// Where the task keeps the field.
QByteArray ATTask::*MailFieldValue(MailField field);

enum class MailFieldFault {
    Empty,
    // The SMTP commands end at '>' or a blank: an address with one would add
    // recipients or parameters of its own.
    NoMailboxList,  // Recipients: not "addr" or "Name <addr>", separated by commas
    NoMailbox,      // Sender: not "addr" or "Name <addr>"
};

// What is wrong with `value` as the field; nothing when the mail can use it.
std::optional<MailFieldFault> CheckMailField(MailField field, const QByteArray &value);

struct MailFieldProblem {
    MailField field;
    MailFieldFault fault;
};

// The first mail field of the task, in MailFields' order, that the mail
// cannot use; the keyword counts for an alarm only. Nothing for a task that
// mails nothing.
std::optional<MailFieldProblem> CheckMailFields(const ATTask &task);

// Whether the task's mail would carry its SMTP login readable without the
// user having allowed it: plain SMTP without PlainPassword.
bool MailPasswordUnprotected(const ATTask &task);
