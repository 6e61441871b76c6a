#pragma once

// What the end-to-end tests of the change mail share, for either runner: the
// device's configurations, the task, and reading the mail and the run log.
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"

#include "tasks/model/ATTask.h"
#include "tasks/runs/TaskRunLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>

#include <chrono>
#include <optional>
#include <thread>

namespace change_mail {

const QByteArray DiffIgnore = "# The device stamps every configuration it shows.\n"
                              "^! Last configuration change at \n";

// As the device shows it, CR LF line ends.
const QByteArray Configuration = "! Last configuration change at 10:00:00 UTC Mon Dec 14 2026\r\n"
                                 "version 15.2\r\n"
                                 "hostname core-1\r\n"
                                 "interface Gi0/1\r\n"
                                 " description uplink\r\n"
                                 "!\r\n"
                                 "end\r\n";

inline QByteArray Replaced(QByteArray text, const QByteArray &line, const QByteArray &by)
{
    return text.replace(line, by);
}

const QByteArray LaterTimestamp = Replaced(Configuration, "10:00:00", "11:30:00");
const QByteArray Renamed =
    Replaced(LaterTimestamp, "hostname core-1\r\n", "hostname core-2\r\nip name-server 192.0.2.53\r\n");
const QList<QByteArray> RenamedLines{"-hostname core-1", "+hostname core-2", "+ip name-server 192.0.2.53"};

// A record is named after the second of its run, so two runs within one
// second would give their records one name, and a mail that swapped them
// would pass. Each run starts in a later second than the one before ended.
class RunSeconds {
public:
    // Waits until the clock's second has passed the end of the run before.
    void awaitLaterSecond() const
    {
        while (previousEnd_ && QDateTime::currentSecsSinceEpoch() <= *previousEnd_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void ended() { previousEnd_ = QDateTime::currentSecsSinceEpoch(); }

private:
    std::optional<qint64> previousEnd_;
};

inline ATTask MailingChanges(ATTask task)
{
    task.MailChanges = true;
    return MailingThroughTestServer(task);
}

// The text of a mail as its sender wrote it.
inline QByteArray Body(const ReceivedMail &mail)
{
    return QByteArray::fromBase64(mail.data.mid(mail.data.indexOf("\r\n\r\n") + 4));
}

// Whether the mail names `previous` as the previous backup and `stored` as
// this one, in its lines and in its diff's labels.
inline bool NamesRecordsInOrder(const ReceivedMail &mail, const QByteArray &database, const QByteArray &previous,
                                const QByteArray &stored)
{
    const QByteArray body = Body(mail);
    return previous != stored && body.contains("Previous backup: " + previous + "\r\n")
        && body.contains("This backup:     " + stored + "\r\n")
        && body.contains("\r\n--- " + database + '/' + previous + "\r\n+++ " + database + '/' + stored + "\r\n");
}

inline QList<QByteArray> HeaderLines(const ReceivedMail &mail)
{
    return mail.data.left(mail.data.indexOf("\r\n\r\n")).split('\n');
}

// The removed and added lines of the mail's unified diff.
inline QList<QByteArray> ChangedLines(const ReceivedMail &mail)
{
    QList<QByteArray> changed;
    const QByteArray body = Body(mail);
    const QList<QByteArray> lines = body.mid(body.indexOf("\r\n--- ") + 2).split('\n');
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        if ((line.startsWith('+') || line.startsWith('-')) && !line.startsWith("+++ ") && !line.startsWith("--- "))
            changed.append(line);
    }
    return changed;
}

// Event and details of each line the log holds about changes and change
// mails, in order.
inline QList<QByteArray> ChangeEvents(const QString &programFolder)
{
    QFile log(TaskRunLogPath(programFolder));
    QList<QByteArray> events;
    if (!log.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 5 && (fields[4] == "changes" || fields[4] == "change mail"))
            events.append(fields[4] + '\t' + fields.mid(5).join('\t'));
    }
    return events;
}

inline QByteArray LogText(const QString &programFolder)
{
    QFile log(TaskRunLogPath(programFolder));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

const QByteArray FirstBackup = "changes\tfirst backup: nothing earlier to compare with";

inline QByteArray ChangedSince(const QByteArray &record, const QByteArray &counts)
{
    return "changes\tchanged since " + record + ": " + counts;
}

// Through the test server, which takes the login without TLS.
const QByteArray ChangeMailSent = "change mail\tsent (not encrypted)";

// "+2 −1"
const QByteArray RenamedCounts = "+2 \xE2\x88\x92" "1";

}  // namespace change_mail
