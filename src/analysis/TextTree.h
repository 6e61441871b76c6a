#pragma once

#include "analysis/Tree.h"

#include <QStringList>

#include <vector>

// A Tree kept as a list of nodes in insertion order, each with its depth.
// The analysis adds nodes depth-first, so that order is also the outline's.
class TextTree : public Tree {
public:
    struct Node {
        QString text;
        int depth;
        NodeId parent;
    };

    void removeAllNodes() override;
    NodeId addRoot(const QString &text) override;
    NodeId addChild(NodeId parent, const QString &text) override;
    void expandRoot() override { rootExpanded_ = true; }

    const std::vector<Node> &nodes() const { return nodes_; }
    bool rootExpanded() const { return rootExpanded_; }
    // One node a line in insertion order, two blanks of indent per level.
    QStringList outline() const;

private:
    std::vector<Node> nodes_;
    bool rootExpanded_ = false;
};
