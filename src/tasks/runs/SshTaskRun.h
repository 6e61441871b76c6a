#pragma once

#include "tasks/model/TaskSpec.h"
#include "tasks/runs/DeviceCapture.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"

#include <chrono>

// Bounds on one SSH run, so that a device that stops answering ends the run
// instead of holding it for ever. Tests inject shorter ones.
struct SshRunLimits {
    // One wait for the socket; also the bound on the connect.
    std::chrono::milliseconds wait = std::chrono::seconds(10);
    // A step (the handshake, the login, each read of a command's output, ...)
    // that gets no answer for this long ends the run.
    std::chrono::milliseconds silence = std::chrono::seconds(60);
    // The whole run, from the connect to the disconnect.
    std::chrono::milliseconds overall = std::chrono::minutes(10);
    qsizetype captureBytes = MaxCaptureBytes;
};

// Called by whoever starts an SSH run, right before it: sets up libssh2 for
// as long as no SSH run of this program has logged in. False when that fails;
// the run must not start then.
bool PrepareSshLibraryForRun();

// One run of the SSH task `spec`, on the calling thread. Logs in
// to the task's target with the task's SSH user and password, checking the
// host key against the program folder's known_hosts (a new key is kept, a
// changed one ends the run); runs each dialogue line whose expect string is in
// what the commands printed so far, or is the wildcard, as a command of its
// own, reading its output to the end; then stores all the output, less NUL
// bytes, as one backup record unless the task only runs. A device silent for
// limits.silence at any step, a run longer than limits.overall, output beyond
// limits.captureBytes or a stop that env.stop requests ends the run as a
// failed connect does: nothing is stored. Shows nothing and leaves the task's
// schedule alone: the report tells what happened.
TaskRunReport RunSshTask(const TaskSpec &spec, const TaskRunEnvironment &env, const SshRunLimits &limits = {});
