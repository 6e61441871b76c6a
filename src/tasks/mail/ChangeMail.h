#pragma once

#include "changes/ConfigDiff.h"
#include "tasks/model/ATTask.h"
#include "tasks/mail/TaskMail.h"

#include <QByteArray>

// The part of a change mail's difference that is sent; the rest is cut.
inline constexpr qsizetype ChangeMailDiffLimit = 1024 * 1024;

// "+N −M": lines added and removed.
QByteArray ChangeCountsText(int added, int removed);

// Subject "Configuration of TARGET changed"; a plain text body naming the
// database and both records, with the counts and the unified diff, cut after
// ChangeMailDiffLimit bytes with a line saying so.
TaskMailContent ChangeMailContent(const ATTask &task, const QByteArray &databaseName,
                                  const QByteArray &previousRecord, const QByteArray &storedRecord,
                                  const ConfigDiff &diff);
