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

// Devices word their password prompts in many ways; these words cover the
// usual ones ("Password:", "Enable secret:", "Enter passphrase", "PASSCODE").
bool NamesSecret(const QByteArray &prompt)
{
    const QByteArray lower = prompt.toLower();
    return lower.contains("pass") || lower.contains("secret");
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

bool ATCommand::SendIsSecret(int line) const
{
    if (line < 0 || line >= Capacity)
        return false;
    return SecretSends.test(static_cast<std::size_t>(line)) || NamesSecret(ExpectStrings[line]);
}
