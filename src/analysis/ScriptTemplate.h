#pragma once

#include <QString>

#include <cstdint>

// The default template of a program folder.
QString DefaultScriptPath(const QString &programFolder);

// Reads the template at `path` into KeywordTable from slot 0.
// An unreadable file throws AnalysisError and leaves the table as it was;
// a bad "COLOR = " value throws AnalysisError and leaves the table empty.
// Rules beyond the table's capacity are counted in DroppedKeywordCount.
void ReadScriptTemplate(const QString &path);
// The same from a template's decoded text.
void ReadScriptTemplateText(const QString &text);

// The integer syntax of a "COLOR = " value: leading blanks, a sign, decimal
// digits or hexadecimal after "$", "x", "X", "0x" or "0X", nothing after.
// Hexadecimal values wrap into the negative range. Throws AnalysisError.
int32_t ParseColorValue(const QString &text);
