#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Turns the bytes of one device connection into text. Valid UTF-8 decodes as
// UTF-8; every byte that is not part of a valid sequence (old devices send
// 8-bit code pages) shows as its Latin-1 character, so no byte becomes U+FFFD.
// A sequence that a block ends in the middle of is held until the next block,
// so how the stream is cut into blocks never changes the text.
class DeviceTextDecoder {
public:
    QString decode(QByteArrayView block);
    // The held bytes of an unfinished sequence as Latin-1, leaving the decoder
    // as new: for the end of a connection, so nothing it sent is lost.
    QString finish();

private:
    // The start of a sequence that may still be completed, at most three bytes.
    QByteArray held_;
};
