/*
 * Renders the diff of two texts as unified diff text, with the two given names in the header, and
 * compares it byte for byte. An identical pair and an empty side are the edge cases.
 */
#include "changes/CompareConfigurations.h"
#include "changes/UnifiedDiff.h"

#include <gtest/gtest.h>

namespace {

TEST(UnifiedDiffTest, RendersHeadersHunksAndMarkedLines)
{
    const QByteArray before = "hostname r1\r\n!\r\ninterface Gi0/1\r\n shutdown\r\n!\r\nline vty 0 4\r\n"
                              " login local\r\n!\r\nend\r\n";
    // Line breaks differ throughout and the last one is absent here, yet only the shutdown and
    // transport lines may show up as changes.
    const QByteArray after = "hostname r1\n!\ninterface Gi0/1\n no shutdown\n!\nline vty 0 4\n"
                             " login local\n transport input ssh\n!\nend";

    const ConfigDiff diff = CompareConfigurations(before, after, VolatileLines(), 1);
    const QByteArray rendered = RenderUnifiedDiff(diff, "ConfDB/Backup_1", "ConfDB/Backup_2");

    EXPECT_EQ(rendered, "--- ConfDB/Backup_1\n"
                        "+++ ConfDB/Backup_2\n"
                        "@@ -3,3 +3,3 @@\n"
                        " interface Gi0/1\n"
                        "- shutdown\n"
                        "+ no shutdown\n"
                        " !\n"
                        "@@ -7,2 +7,3 @@\n"
                        "  login local\n"
                        "+ transport input ssh\n"
                        " !\n");
}

TEST(UnifiedDiffTest, IdenticalTextsRenderNothing)
{
    EXPECT_TRUE(RenderUnifiedDiff(CompareConfigurations("a\r\nb", "a\nb\n", VolatileLines()), "a", "b").isEmpty());
}

TEST(UnifiedDiffTest, EmptySideHasAZeroRange)
{
    EXPECT_EQ(RenderUnifiedDiff(CompareConfigurations("", "x\n", VolatileLines()), "old", "new"),
              "--- old\n+++ new\n@@ -0,0 +1,1 @@\n+x\n");
}

} // namespace
