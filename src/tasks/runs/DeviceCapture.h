#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The most a run keeps of what a device sends: a flood beyond it fails the
// run instead of taking the program's memory.
inline constexpr qsizetype MaxCaptureBytes = qsizetype(256) * 1024 * 1024;

// Appends what the device sent to a run's capture without its NUL bytes
// (Telnet padding, or noise that would end the stored text early); returns
// how many it left out.
qsizetype AppendDeviceText(QByteArray &capture, QByteArrayView received);

// The failure of a run whose capture would pass `limit` bytes.
QString CaptureTooLargeText(qsizetype limit);
