#pragma once

#include "analysis/Document.h"
#include "workspace/pane/PaneHighlights.h"

#include <vector>

class ConfigPane;

// The configuration pane as the analysis reads and formats it. The highlights
// of a batch are shown together when the batch ends, and the pane's selection
// is then left on the last range highlighted.
class PaneDocument : public Document {
public:
    explicit PaneDocument(ConfigPane &pane);

    int lineCount() const override;
    QString line(int index) const override;
    bool isEmpty() const override;

    void beginHighlights() override;
    void highlight(int start, int length, bool bold, int32_t color) override;
    void endHighlights() override;

private:
    ConfigPane &pane_;
    std::vector<PaneHighlights::Paint> batch_;
};
