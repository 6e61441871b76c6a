/*
 * Starts a new line first only when the pane's last one holds text.
 */
#include "terminal/DeviceSession.h"

#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QTextBlock>
#include <QTextDocument>

void AppendSessionLine(ConfigPane &pane, DeviceTextAppender &output, const QString &line)
{
    // A block's length counts its separator, so an empty last line has length 1.
    const bool atLineStart = pane.document()->lastBlock().length() <= 1;
    output.append((atLineStart ? QString() : QStringLiteral("\n")) + line + u'\n');
}
