#include "tasks/runs/DeviceCapture.h"

#include <algorithm>
#include <iterator>

qsizetype AppendDeviceText(QByteArray &capture, QByteArrayView received)
{
    if (!received.contains('\0')) {
        capture.append(received);
        return 0;
    }
    // No reserve to the exact size: with a NUL in every block it would copy
    // the whole capture each time, where appending grows it geometrically.
    const qsizetype before = capture.size();
    std::copy_if(received.begin(), received.end(), std::back_inserter(capture), [](char c) { return c != '\0'; });
    return received.size() - (capture.size() - before);
}

QString CaptureTooLargeText(qsizetype limit)
{
    if (limit % (1024 * 1024) == 0)
        return QStringLiteral("the device sent more than %1 MiB").arg(limit / (1024 * 1024));
    return QStringLiteral("the device sent more than %1 bytes").arg(limit);
}
