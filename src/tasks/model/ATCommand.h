#pragma once

#include <QByteArray>

#include <array>
#include <bitset>
#include <cstdint>

// The recorded dialogue of one task. Dialogue line i is the pair of the expect
// and the send string at index i; an expect string of exactly one blank matches
// any received text. The runners take ExpectCount as the number of lines.
struct ATCommand {
    static constexpr int Capacity = 100;
    // The expect string that matches any received text.
    static constexpr char WildcardExpect[] = " ";

    int32_t ExpectCount = 0;
    int32_t SendCount = 0;
    std::array<QByteArray, Capacity> ExpectStrings;
    std::array<QByteArray, Capacity> SendStrings;
    // Send strings given as passwords where nothing else tells so (the
    // wildcard answers of default parameters); sent as they are.
    std::bitset<Capacity> SecretSends;

    // Stores the string in the next free slot and counts it; false, with
    // nothing written, when all slots are taken.
    [[nodiscard]] bool AppendExpectString(const QByteArray &text);
    [[nodiscard]] bool AppendSendString(const QByteArray &text);
    // Whether the send string of dialogue line `line` (from 0) is a secret to
    // keep off the screen: marked so, or the answer to a password prompt.
    bool SendIsSecret(int line) const;
};
