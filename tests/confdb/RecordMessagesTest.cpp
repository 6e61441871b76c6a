/*
 * Checks the dialog text, or the lack of one, that follows from the result of a save, delete, load
 * or listing. Each case builds a result by hand and passes it to a message function, so no
 * database is involved. Across the four kinds of result, a failed open gives one shared text, a
 * failed statement gives none, and a failed step gives a text ending in the database's own detail.
 */
#include "confdb/RecordMessages.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char *title;
    // Called in the test body, so the message is built while the test runs and not when the cases
    // are listed.
    std::function<std::optional<QString>()> message;
    // Nothing means that no dialog is due, which is not the same as an empty text.
    std::optional<QString> expected;
};

std::ostream &operator<<(std::ostream &out, const MessageCase &c) { return out << c.title; }

class RecordMessage : public ::testing::TestWithParam<MessageCase> {};

// The optionals are compared whole, so a case that expects silence fails on any text, even an
// empty one.
TEST_P(RecordMessage, IsTheDialogsTextOrSilence)
{
    EXPECT_EQ(GetParam().message(), GetParam().expected);
}

// Shared by the save, delete, load and list cases. It is compared character for character, so the
// wording must change here and in the message functions together.
const QString NotOpened = QStringLiteral("Configuration database does not exit or an error occured!");

// The detail is filled in for every outcome, even Done. Cases that expect silence or the fixed
// text therefore also show that the detail is left out there; it appears only after StepFailed.
DbStatus Status(DbOutcome outcome)
{
    return {outcome, QStringLiteral("database is locked")};
}

// The names 50% "core" and %1 must appear unchanged, so a percent sign in a name is never taken
// for a placeholder. Deleted passes a count of 2, yet the text speaks of one record, because the
// count is not shown. LoadGone is a load that worked but found no row, and it stays silent just as
// a successful load does.
INSTANTIATE_TEST_SUITE_P(
    Results, RecordMessage,
    ::testing::Values(
        MessageCase{"Saved", [] { return SaveMessage({SaveOutcome::Saved, {}}, "50% \"core\""); },
                    "Configuration record 50% \"core\" has been saved!"},
        MessageCase{"SaveEmptyText", [] { return SaveMessage({SaveOutcome::EmptyText, {}}, ""); },
                    "Configuration document null or error!"},
        MessageCase{"SaveEmptyName", [] { return SaveMessage({SaveOutcome::EmptyName, {}}, ""); },
                    "Configuration record name null or error!"},
        MessageCase{"SaveNotOpened", [] { return SaveMessage({SaveOutcome::OpenFailed, "x"}, "n"); }, NotOpened},
        MessageCase{"SaveNotPrepared", [] { return SaveMessage({SaveOutcome::StatementFailed, "x"}, "n"); },
                    std::nullopt},
        MessageCase{"SaveStepFailed",
                    [] { return SaveMessage({SaveOutcome::StepFailed, "database is locked"}, "n"); },
                    "Configuration record n has not been saved! database is locked"},
        MessageCase{"Deleted", [] { return DeleteMessage({Status(DbOutcome::Done), 2}, "%1"); },
                    "Record %1 has been deleted!"},
        MessageCase{"DeleteNotOpened", [] { return DeleteMessage({Status(DbOutcome::OpenFailed), 0}, "n"); },
                    NotOpened},
        MessageCase{"DeleteNotPrepared",
                    [] { return DeleteMessage({Status(DbOutcome::StatementFailed), 0}, "n"); }, std::nullopt},
        MessageCase{"DeleteStepFailed", [] { return DeleteMessage({Status(DbOutcome::StepFailed), 0}, "n"); },
                    "Record n has not been deleted! database is locked"},
        MessageCase{"Loaded", [] { return LoadMessage({Status(DbOutcome::Done), StoredRecord{}}, "n"); },
                    std::nullopt},
        MessageCase{"LoadGone", [] { return LoadMessage({Status(DbOutcome::Done), std::nullopt}, "n"); },
                    std::nullopt},
        MessageCase{"LoadNotOpened", [] { return LoadMessage({Status(DbOutcome::OpenFailed), {}}, "n"); },
                    NotOpened},
        MessageCase{"LoadNotPrepared",
                    [] { return LoadMessage({Status(DbOutcome::StatementFailed), {}}, "n"); }, std::nullopt},
        MessageCase{"LoadStepFailed", [] { return LoadMessage({Status(DbOutcome::StepFailed), {}}, "n"); },
                    "Configuration record n can not be read! database is locked"},
        MessageCase{"ListNotOpened", [] { return RecordListMessage({Status(DbOutcome::OpenFailed), {}}); },
                    NotOpened},
        MessageCase{"ListNotPrepared",
                    [] { return RecordListMessage({Status(DbOutcome::StatementFailed), {}}); }, std::nullopt},
        MessageCase{"ListStepFailed", [] { return RecordListMessage({Status(DbOutcome::StepFailed), {}}); },
                    "The record list is incomplete! database is locked"},
        MessageCase{"NoRecordChosen", [] { return std::optional<QString>(NoRecordChosenMessage()); },
                    "Please select a configuration record!"}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
