#pragma once

#include <QString>

// The findings tree: nodes that hold only a text.
class Tree {
public:
    using NodeId = int;

    virtual ~Tree() = default;

    virtual void removeAllNodes() = 0;
    virtual NodeId addRoot(const QString &text) = 0;
    virtual NodeId addChild(NodeId parent, const QString &text) = 0;
    virtual void expandRoot() = 0;
};
