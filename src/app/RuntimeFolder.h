#pragma once

// Sets XDG_RUNTIME_DIR when the environment lacks it (sudo, runuser and a
// root shell drop it): the session's /run/user/UID, or the private folder Qt
// would fall back to itself, made here so that Qt finds it without warning.
// The single-instance lock lives there. Call before the application object.
void EnsureRuntimeFolder();
