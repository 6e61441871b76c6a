/*
 * Keeps the tree's nodes under plain number ids, which are their positions in items_. Nodes are
 * only appended, so an id stays valid until the tree is emptied; then numbering starts at 0 again.
 */
#include "workspace/DocumentTree.h"

DocumentTree::DocumentTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("MyTree"));
    setHeaderHidden(true);
    setIndentation(19);
    setColumnCount(1);
    setUniformRowHeights(true);
    // However the widget is emptied (its clear slot included), no id may outlive its node.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { items_.clear(); });
}

void DocumentTree::removeAllNodes()
{
    clear();
}

Tree::NodeId DocumentTree::addRoot(const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    addTopLevelItem(item);
    return remember(item);
}

Tree::NodeId DocumentTree::addChild(NodeId parent, const QString &text)
{
    // The parent must be an id given out since the tree was last emptied: it indexes items_
    // without a range check. The item's constructor already appends it to that parent.
    return remember(new QTreeWidgetItem(items_[parent], QStringList{text}));
}

void DocumentTree::expandRoot()
{
    if (QTreeWidgetItem *root = topLevelItem(0))
        root->setExpanded(true);
}

Tree::NodeId DocumentTree::remember(QTreeWidgetItem *item)
{
    items_.push_back(item);
    return static_cast<NodeId>(items_.size()) - 1;
}
