#pragma once

#include "analysis/Document.h"

#include <QStringList>

#include <vector>

// A Document over plain text that records every highlight in the order applied:
// what the command-line analysis prints, and what tests and benchmarks check.
class TextDocument : public Document {
public:
    struct Highlight {
        int start;
        int length;
        bool bold;
        int32_t color;

        bool operator==(const Highlight &) const = default;
    };

    explicit TextDocument(const QString &text);

    int lineCount() const override { return static_cast<int>(lines_.size()); }
    QString line(int index) const override { return lines_[index]; }
    bool isEmpty() const override { return empty_; }
    void highlight(int start, int length, bool bold, int32_t color) override;

    const std::vector<Highlight> &highlights() const { return highlights_; }

private:
    QStringList lines_;
    bool empty_;
    std::vector<Highlight> highlights_;
};
