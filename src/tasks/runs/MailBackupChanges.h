#pragma once

#include "tasks/model/ATTask.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"

// For a run that stored its backup: compares the backup with the previous
// one of its device in its database (DiffIgnore.txt from the environment's
// program folder, else its fallback folder) and mails the difference when
// there is one. A mail that fails is only reported; the backup stays stored.
// Never throws.
ChangeReport MailBackupChanges(const ATTask &task, const TaskRunReport &report, const TaskRunEnvironment &env);
