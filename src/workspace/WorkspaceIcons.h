#pragma once

#include <QIcon>

// The workspace's own icon set, drawn in code so it scales and stays consistent:
// one 32-pixel glyph per icon index of the command table.
QIcon CommandIcon(int index);
