#pragma once

#include <QString>

class QKeyEvent;

// The characters a key press types, as a terminal receives them: Enter is CR (13),
// Backspace BS (8), Ctrl+letter its control code (Ctrl+C is 3), a printable key
// its text. Keys that type nothing (arrows, function keys, Delete) give none.
QString TypedCharacters(const QKeyEvent &event);
