/*
 * Builds the HTML body of an alarm mail around the task's escaped keyword and returns the outcome
 * of SendTaskMail unchanged. One clock reading serves both the body's text and the mail's date, so
 * the two agree.
 */
#include "tasks/mail/AlarmMail.h"

#include "tasks/model/DateTimeText.h"
#include "tasks/mail/TaskMail.h"

#include <QDateTime>

namespace {

// The body is HTML: a keyword holding '<' or '&' must show as typed, not
// become markup.
QByteArray HtmlEscaped(const QByteArray &text)
{
    QByteArray escaped;
    escaped.reserve(text.size());
    // Looks at each typed character once, so the '&' of an entity just written is not escaped
    // again: "a<b" becomes "a&lt;b".
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

SmtpOutcome SendAlarmMail(const ATTask &task, const SmtpLimits &limits)
{
    const QDateTime composed = QDateTime::currentDateTime();
    const QByteArray body = "Keyword " + HtmlEscaped(task.AlarmKeyword) + " has been found in backup text at "
                            + DateTimeText(composed) + "!";
    return SendTaskMail(task, {"Alarm message from tessaly", "text/html; charset=UTF-8", body}, composed, limits);
}
