#pragma once

#include <QStringView>

#include <bitset>
#include <optional>

// ASCII characters, by code.
using AsciiSet = std::bitset<128>;

// The ASCII characters a line must start with for a regular expression to
// match it, where the expression makes them plain: "^" and then a literal
// character that is not optional, or a non-capturing group whose alternatives
// each start so. Nothing when the expression leaves the first character open or
// uses syntax this reading does not follow.
std::optional<AsciiSet> LeadingCharacters(QStringView pattern);
