#pragma once

#include <QString>

#include <cstdint>

// One keyword rule.
struct Keyword {
    // The most matching lines a Duplicate rule collects; further matches are counted only.
    static constexpr int MaxDuplicateLines = 1000;

    QString Name;
    QString Expression;
    int32_t Color = 0;  // red in the lowest byte; 0 means "leave the colour alone"
    bool Bold = false;
    bool Duplicate = false;
    bool FirstWord = false;
    bool Sum = false;
};

struct StatEntry {
    QString Name;
    int32_t Count = 0;
};

// One row of the statistics as the statistics dialog lists it.
struct StatRow {
    int Id;
    QString Name;
    int32_t Count;
};

constexpr int KeywordCapacity = 100;
constexpr int32_t SystemWindowTextColor = static_cast<int32_t>(0xFF000008u);
