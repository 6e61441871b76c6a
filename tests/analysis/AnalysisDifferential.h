#pragma once

#include "analysis/AnalysisEngine.h"
#include "analysis/TextDocument.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

// Runs the prefiltered engine against the engine that tries every rule on
// every line; shared by the differential tests and the fuzz target.

struct DiffRule {
    QString name;
    QString expression = {};
    int32_t color = 0;
    bool bold = false;
    bool duplicate = false;
    bool firstWord = false;
};

// Everything a run leaves: highlights, per rule count and collected lines, and
// the message of the error that stopped it (a run that stopped has no counts).
struct AnalysisOutcome {
    std::vector<TextDocument::Highlight> highlights;
    std::vector<int32_t> counts;
    std::vector<QStringList> duplicateLines;
    QString error;

    bool operator==(const AnalysisOutcome &) const = default;
};

// Analyses `text` with a rule set made of `rules`.
AnalysisOutcome Analyse(const std::vector<DiffRule> &rules, const QString &text, LineSelection selection);

struct DiffCase {
    std::vector<DiffRule> rules;
    QString text;
};

// A small template and configuration built from pieces that stress the line
// selection: anchors, classes, word boundaries, options, non-ASCII, CR, tabs,
// invalid expressions and empty names.
DiffCase RandomDiffCase(std::mt19937 &random);
