#pragma once

#include "analysis/Tree.h"

#include <QTreeWidget>

#include <vector>

// The findings tree `MyTree`: filled only by an analysis run, emptied by Close All.
class DocumentTree : public QTreeWidget, public Tree {
    Q_OBJECT
public:
    explicit DocumentTree(QWidget *parent = nullptr);

    void removeAllNodes() override;
    NodeId addRoot(const QString &text) override;
    NodeId addChild(NodeId parent, const QString &text) override;
    void expandRoot() override;

private:
    NodeId remember(QTreeWidgetItem *item);

    std::vector<QTreeWidgetItem *> items_;
};
