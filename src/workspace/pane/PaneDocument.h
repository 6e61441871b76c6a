#pragma once

#include "analysis/Document.h"
#include "workspace/pane/PaneHighlights.h"

#include <QMetaObject>
#include <QStringList>

#include <optional>
#include <vector>

class ConfigPane;

// The configuration pane as the analysis reads and formats it. The highlights
// of a batch are shown together when the batch ends, and the pane's selection
// is then left on the last range highlighted.
class PaneDocument : public Document {
public:
    explicit PaneDocument(ConfigPane &pane);
    ~PaneDocument() override;
    PaneDocument(const PaneDocument &) = delete;
    PaneDocument &operator=(const PaneDocument &) = delete;

    int lineCount() const override;
    QString line(int index) const override;
    bool isEmpty() const override;

    void beginHighlights() override;
    void highlight(int start, int length, bool bold, int32_t color) override;
    void endHighlights() override;

private:
    // One string per text block, the empty one after a final line break included.
    const QStringList &textLines() const;

    ConfigPane &pane_;
    std::vector<PaneHighlights::Paint> batch_;
    // A line taken from the document costs a search of it; the analysis reads
    // every line, so all are taken from one copy of the text, made at the first
    // read and dropped when the text changes or the batch ends.
    mutable std::optional<QStringList> lines_;
    QMetaObject::Connection edits_;
};
