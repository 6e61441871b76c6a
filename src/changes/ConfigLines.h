#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The lines of a configuration as the pane shows them: CR LF, LF or a lone CR
// ends a line, a final line end adds no empty line. Views into `text`.
std::vector<QByteArrayView> ConfigLines(const QByteArray &text);
