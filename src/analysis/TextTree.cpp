/*
 * Appends each node to one vector, so a NodeId is the node's index there; ids hold until
 * removeAllNodes, and a parent must be in the list before its child is added.
 */
#include "analysis/TextTree.h"

void TextTree::removeAllNodes()
{
    nodes_.clear();
    rootExpanded_ = false;
}

Tree::NodeId TextTree::addRoot(const QString &text)
{
    nodes_.push_back({text, 0, -1});
    return static_cast<NodeId>(nodes_.size()) - 1;
}

Tree::NodeId TextTree::addChild(NodeId parent, const QString &text)
{
    nodes_.push_back({text, nodes_[parent].depth + 1, parent});
    return static_cast<NodeId>(nodes_.size()) - 1;
}

QStringList TextTree::outline() const
{
    QStringList lines;
    for (const Node &node : nodes_)
        lines << QString(node.depth * 2, QLatin1Char(' ')) + node.text;
    return lines;
}
