/*
 * Writes a duration in the largest of three units that divides it evenly: 90000 ms gives "90 s",
 * zero "0 s".
 */
#include "tasks/model/DurationText.h"

QString DurationText(std::chrono::milliseconds duration)
{
    const auto count = duration.count();
    if (count > 0 && count % 60'000 == 0)
        return QStringLiteral("%1 min").arg(count / 60'000);
    if (count % 1000 == 0)
        return QStringLiteral("%1 s").arg(count / 1000);
    return QStringLiteral("%1 ms").arg(count);
}
