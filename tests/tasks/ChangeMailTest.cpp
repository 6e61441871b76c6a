// What a change mail says, and where a long difference is cut.
#include "changes/CompareConfigurations.h"
#include "changes/UnifiedDiff.h"
#include "tasks/mail/ChangeMail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds change mails from differences computed in memory, without a database or a mail server,
// and checks their subject, type and body. The expected diff is not written out: RenderUnifiedDiff
// renders it with the labels the mail must use, and the body is held against that. The second test
// does so on both sides of ChangeMailDiffLimit.
const QByteArray Previous = "Backup_2026-12-15 10:00:00";
const QByteArray Stored = "Backup_2026-12-15 11:30:00";

ATTask Task()
{
    ATTask task;
    task.TargetIp = "192.0.2.10";
    task.DbFileName = "CoreBackups.db";
    return task;
}

// The body as written, before its line ends became CR LF.
QByteArray BodyText(const TaskMailContent &content)
{
    // Works on a copy, as replace changes its array in place.
    return QByteArray(content.body).replace("\r\n", "\n");
}

TEST(ChangeMailContent, NamesTheTargetBothRecordsTheCountsAndGivesTheDiff)
{
    const ConfigDiff diff = CompareConfigurations("hostname core-1\ninterface Gi0/1\n!\n",
                                                  "hostname core-2\ninterface Gi0/1\n!\nip name-server 192.0.2.53\n",
                                                  VolatileLines());

    const TaskMailContent content = ChangeMailContent(Task(), "CoreBackups", Previous, Stored, diff);

    EXPECT_EQ(content.subject, "Configuration of 192.0.2.10 changed");
    EXPECT_EQ(content.contentType, "text/plain; charset=UTF-8");
    // Once the CR LF pairs are gone, any LF left over had no CR before it. BodyText would hide
    // such a line.
    EXPECT_FALSE(QByteArray(content.body).replace("\r\n", "").contains('\n')) << "every line ends in CR LF";
    const QByteArray body = BodyText(content);
    // The plain literals are wrapped because a braced list in a range-for needs one element type.
    // The last literal is split so that the digit 1 is not read as part of the hex escape.
    for (const QByteArray &line : {QByteArray("Database:        CoreBackups\n"), "Previous backup: " + Previous + "\n",
                                   "This backup:     " + Stored + "\n",
                                   QByteArray("Changed lines:   +2 \xE2\x88\x92" "1\n")})
        EXPECT_TRUE(body.contains(line)) << line.constData() << "\nin\n" << body.constData();
    const QByteArray rendered = RenderUnifiedDiff(diff, "CoreBackups/" + Previous, "CoreBackups/" + Stored);
    // Every text ends with an empty one, so the check below would prove nothing.
    ASSERT_FALSE(rendered.isEmpty());
    EXPECT_TRUE(body.endsWith(rendered)) << body.constData();
}

// An added text of `lines` lines, each 64 bytes in the diff.
struct CutCase {
    std::string name;
    int lines;
    bool cut;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

class ChangeMailCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ChangeMailCut, LongDifferenceIsCutAfterItsLastWholeLineWithinTheLimit)
{
    QByteArray after;
    for (int line = 0; line < GetParam().lines; ++line)
        after += "description " + QByteArray::number(line).rightJustified(50, '0') + "\n";
    // Compared with an empty text, every line is an added one: "+", 12 bytes of "description ", 50
    // digits and the LF make 64.
    const ConfigDiff diff = CompareConfigurations({}, after, VolatileLines());
    const QByteArray rendered = RenderUnifiedDiff(diff, "CoreBackups/" + Previous, "CoreBackups/" + Stored);
    // Makes sure the case lies on its intended side of the limit.
    ASSERT_EQ(rendered.size() > ChangeMailDiffLimit, GetParam().cut) << rendered.size() << " bytes";

    const QByteArray body = BodyText(ChangeMailContent(Task(), "CoreBackups", Previous, Stored, diff));

    const qsizetype diffStart = body.indexOf("--- CoreBackups/");
    ASSERT_GE(diffStart, 0);
    const QByteArray mailed = body.mid(diffStart);
    if (!GetParam().cut) {
        // Comparing inside EXPECT_TRUE keeps about a megabyte of text out of a failure message.
        EXPECT_TRUE(mailed == rendered);
        return;
    }
    ASSERT_TRUE(mailed.endsWith("\n"));
    // The search starts before the final LF and so finds the one ending the line before: in
    // "ab\ncd\n" it starts at 4, finds 2 and gives 3.
    const qsizetype cutLineStart = mailed.lastIndexOf('\n', mailed.size() - 2) + 1;
    EXPECT_TRUE(mailed.mid(cutLineStart).startsWith("[The difference is longer than 1 MB and is cut here"))
        << mailed.mid(cutLineStart).constData();
    const QByteArray kept = mailed.left(cutLineStart);
    EXPECT_TRUE(rendered.startsWith(kept));
    EXPECT_LE(kept.size(), ChangeMailDiffLimit);
    // With 64 bytes or more to spare, another whole line would have fitted.
    EXPECT_GT(kept.size(), ChangeMailDiffLimit - 64) << "cut only as far as the last whole line needs";
}

// The added lines alone take 1,024,000 bytes in the first case and 1,088,000 in the second.
INSTANTIATE_TEST_SUITE_P(Sizes, ChangeMailCut,
                         ::testing::Values(CutCase{"UnderTheLimit", 16000, false},
                                           CutCase{"OverTheLimit", 17000, true}),
                         [](const auto &info) { return info.param.name; });

}  // namespace
