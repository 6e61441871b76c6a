#pragma once

#include "tasks/TaskModel.h"
#include "tasks/TaskRunEnvironment.h"
#include "tasks/TaskRunReport.h"

#include <chrono>

// The time bounds of one Telnet run; tests inject shorter ones.
struct TelnetRunLimits {
    std::chrono::milliseconds connect{10'000};
    // A dialogue line fails when the device has sent nothing for this long
    // while the line's expect string has not come.
    std::chrono::milliseconds lineSilence{5'000};
    // After the last line is typed the capture ends once the device has been
    // silent for this long (or when it closes the connection).
    std::chrono::milliseconds finalSilence{2'000};
    // A device that never stops talking is cut here; what came is stored.
    std::chrono::milliseconds overall{10 * 60'000};
    // Nothing the device sends is looked at for this long after a typed line.
    std::chrono::milliseconds pauseAfterLine{1'000};
    // Between stopping the client and freeing the run's state.
    std::chrono::milliseconds releaseWait{1'000};
};

// One run of the Telnet task at `index`, on the calling thread (the run's own):
// connects to the task's target, plays the dialogue as the device's data
// arrives on the client's receiving thread, mails an alarm per chunk that
// brings the keyword, then stores everything the device sent as a backup
// record unless the task only runs its dialogue.
//
// Precondition: model.StartTelnetRun(index) gave the run its fresh state; the
// caller frees it (EndTelnetRun) once the run has returned. A failed run hands the message
// "Target host can not be reached or input wrong commands!" to
// env.showMessage (if set) and asks the model to stop the task's schedule,
// waiting for neither; it stores nothing.
TaskRunReport RunTelnetTask(TaskModel &model, int index, const TaskRunEnvironment &env,
                            const TelnetRunLimits &limits = {});
