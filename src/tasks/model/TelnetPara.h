#pragma once

#include <QByteArray>

#include <cstdint>

// The state of one Telnet run of a task, made when the run starts and freed
// when it ends.
struct TelnetPara {
    int32_t LineIndex = 0;  // the dialogue line whose expect string is awaited
    QByteArray BackupText;  // everything received, in arrival order
    bool Connected = false;
};
