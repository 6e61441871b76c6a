#include "workspace/DocumentTree.h"

#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

// The widget's own clear slot, as a connected signal would call it, empties
// the findings tree too: no node id outlives its node.
TEST(DocumentTree, EmptiedAsAWidgetItForgetsItsNodes)
{
    DocumentTree tree;
    Tree &findings = tree;
    const Tree::NodeId root = findings.addRoot("Default Mode");
    findings.addChild(root, "interface");
    QMetaObject::invokeMethod(&tree, "clear");
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    const Tree::NodeId newRoot = findings.addRoot("Self Defined Mode");
    EXPECT_EQ(newRoot, 0);
    findings.addChild(newRoot, "hostname");
    findings.removeAllNodes();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(findings.addRoot("Import Script Template"), 0);
}

} // namespace
