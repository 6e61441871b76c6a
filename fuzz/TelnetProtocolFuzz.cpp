// libFuzzer target for the Telnet protocol engine: any bytes from a peer, in
// any split across reads, give the same data and the same answers, in blocks
// that are never empty and never longer than the maximum.
#include "net/TelnetProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Output {
    QByteArray data;
    QByteArray answer;
};

void Take(const TelnetProtocol::Received &received, Output &output)
{
    for (const QByteArray &block : received.blocks) {
        if (block.isEmpty() || block.size() > TelnetProtocol::MaxBlockSize)
            std::abort();
        output.data += block;
    }
    output.answer += received.answer;
}

Output Feed(QByteArrayView input, uint32_t splitSeed)
{
    TelnetProtocol protocol;
    Output output;
    qsizetype at = 0;
    uint32_t state = splitSeed | 1;
    while (at < input.size()) {
        // A small xorshift picks read sizes of 1 to 16 bytes.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const qsizetype left = input.size() - at;
        const qsizetype size = splitSeed == 0 ? left : std::min<qsizetype>(1 + state % 16, left);
        Take(protocol.receive(input.sliced(at, size)), output);
        at += size;
    }
    output.data += protocol.takePendingData();
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t splitSeed = bytes[0] | (uint32_t(bytes[1]) << 8) | 0x10000;
    const QByteArrayView input(reinterpret_cast<const char *>(bytes) + 2, qsizetype(size - 2));
    const Output whole = Feed(input, 0);
    const Output split = Feed(input, splitSeed);
    if (whole.data != split.data || whole.answer != split.answer)
        std::abort();
    if (whole.data.size() > input.size())
        std::abort();
    return 0;
}
