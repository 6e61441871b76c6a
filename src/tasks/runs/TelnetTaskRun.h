#pragma once

#include "tasks/model/TaskSpec.h"
#include "tasks/runs/DeviceCapture.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"

#include <chrono>

// The time bounds of one Telnet run beyond the task's own (LineSeconds,
// QuietSeconds); tests inject shorter ones.
struct TelnetRunLimits {
    std::chrono::milliseconds connect{10'000};
    // After the last line, the prompt the dialogue last waited for, back at
    // the end of the output with nothing after it for this long, ends the capture.
    std::chrono::milliseconds promptSettle{1'000};
    // A run still under way after this long fails: a device that never stops
    // talking gives no whole backup.
    std::chrono::milliseconds overall{10 * 60'000};
    qsizetype captureBytes = MaxCaptureBytes;
    // Nothing the device sends is looked at for this long after a typed line.
    std::chrono::milliseconds pauseAfterLine{1'000};
    // Between stopping the client and freeing the run's state.
    std::chrono::milliseconds releaseWait{1'000};
};

// One run of the Telnet task `spec`, on the calling thread (the run's own):
// connects to the task's target and plays the dialogue as the device's data
// arrives on the client's receiving thread. Each line waits up to the task's
// LineSeconds for its expect string. After the last line the capture ends when
// the device closes the connection, when the prompt the dialogue last waited
// for stands again at the end of the output, or after the task's QuietSeconds
// of silence. Then everything the device sent, less NUL bytes, is stored as a
// backup record unless the task only runs its dialogue. A broken connection,
// a flood beyond limits.captureBytes or a run beyond limits.overall fails the
// run: nothing is stored.
//
// A failed run hands the message "Target host can not be reached or input
// wrong commands!" to env.showMessage (if set), without waiting, and its
// report asks for the task's schedule to end (endsSchedule). A run that
// env.stop interrupts does neither.
TaskRunReport RunTelnetTask(const TaskSpec &spec, const TaskRunEnvironment &env, const TelnetRunLimits &limits = {});
