#pragma once

#include "analysis/KeywordRules.h"

#include <QString>

#include <cstdint>

// The default template of a program folder.
QString DefaultScriptPath(const QString &programFolder);

// Reads the rules of the template at `path`, in the order the template gives
// them. An unreadable file or a bad "COLOR = " value throws AnalysisError.
// Rules beyond the table's capacity are left out and counted in the rule
// set's DroppedKeywordCount.
KeywordRules ReadScriptTemplate(const QString &path);
// The same from a template's decoded text.
KeywordRules ReadScriptTemplateText(const QString &text);

// The integer syntax of a "COLOR = " value: leading blanks, a sign, decimal
// digits or hexadecimal after "$", "x", "X", "0x" or "0X", nothing after.
// Hexadecimal values wrap into the negative range. Throws AnalysisError.
int32_t ParseColorValue(const QString &text);

// The line structure the reader follows, for readers of what it passes over:
// the body runs from the line after the first start line to the first stop
// line; a keyword line is followed by up to MaxOptionLines option lines, and
// the first line that is no option ends them.
inline constexpr int MaxOptionLines = 6;
bool IsTemplateStartLine(const QString &line);
bool IsTemplateStopLine(const QString &line);
bool IsKeywordLine(const QString &line);
bool IsOptionLine(const QString &line);
// The rule's name in its keyword line.
QString KeywordName(const QString &line);
