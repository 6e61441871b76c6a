#include "tasks/model/ATCommand.h"

namespace {

bool AppendTo(std::array<QByteArray, ATCommand::Capacity> &strings, int32_t &count, const QByteArray &text)
{
    if (count < 0 || count >= ATCommand::Capacity)
        return false;
    strings[count] = text;
    ++count;
    return true;
}

}  // namespace

bool ATCommand::AppendExpectString(const QByteArray &text)
{
    return AppendTo(ExpectStrings, ExpectCount, text);
}

bool ATCommand::AppendSendString(const QByteArray &text)
{
    return AppendTo(SendStrings, SendCount, text);
}
