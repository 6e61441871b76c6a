// SearchDatabases over three databases of 300 records of 2,000 lines each,
// against the bare work: the same rows read the same way and one plain byte
// search per line.
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordTable.h"
#include "search/SearchDatabases.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each database gets 300 * 2000 = 600,000 lines, so a pass over all three reads 1.8 million lines;
// with one matching line per record, the rows added here give 900 hits.
constexpr int RecordsPerDatabase = 300;
constexpr int LinesPerRecord = 2000;
const QStringList Databases = {QStringLiteral("ConfDB"), QStringLiteral("R1"), QStringLiteral("R2")};
// One line of each record holds it, so the list stays under MaxSearchResults.
const QByteArray Keyword = "hostname core-sw-";
// Matches the generated lines only when case is ignored, so both searches should report the same
// hits while this one pays for the case folding.
const QByteArray UpperKeyword = "HOSTNAME CORE-SW-";

void Exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The table must exist already; insertSql takes the record name as ?1 and its text as ?2.
void Fill(const QString &path, const char *insertSql, const QByteArray &config)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction around the 300 inserts; without it SQLite would commit, and sync to disk,
    // after every row.
    Exec(db, "BEGIN;");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare(db, insertSql, -1, &insert, nullptr);
    for (int record = 0; record < RecordsPerDatabase; ++record) {
        const QByteArray name = "Backup_" + QByteArray::number(record);
        // Starts from the untouched config each round, because the replacement removes the
        // "core-sw-01" it looks for: record 7 gets "core-sw-7", record 299 "core-sw-299".
        QByteArray text = config;
        text.replace("core-sw-01", "core-sw-" + QByteArray::number(record));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so name and text may go at the end of the
        // round.
        sqlite3_bind_text(insert, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
}

// The program folder with the three databases, made once per run.
QString ProgramFolder()
{
    // Declared before filled, so the folder exists when the lambda runs; as a static it lasts for
    // all benchmarks and is removed at exit, also when Exec ends the process.
    static QTemporaryDir dir;
    static const bool filled = [] {
        const QByteArray config = GeneratedConfiguration(LinesPerRecord).toUtf8();
        EnsureDefaultDatabase(dir.path());
        for (const QString &name : Databases) {
            const bool isDefault = RecordTableFor(name) == RecordTable::ConfigRecord;
            // Only the other databases get their table here; the insert into ConfigRecord relies
            // on EnsureDefaultDatabase having run.
            if (!isDefault) {
                sqlite3 *db = nullptr;
                sqlite3_open(ConfigDbPath(dir.path(), name).toUtf8().constData(), &db);
                Exec(db, CreateBackupTableSql);
                sqlite3_close(db);
            }
            Fill(ConfigDbPath(dir.path(), name),
                 isDefault ? "insert into ConfigRecord values (NULL,?1,?2,NULL);"
                           : "insert into BackupData values (NULL,?1,?2,NULL);",
                 config);
        }
        return true;
    }();
    (void)filled;
    return dir.path();
}

// Reads every row as the search does and looks for the keyword in each "\n" line.
int BaselineHits(const QString &folder)
{
    int hits = 0;
    for (const QString &name : Databases) {
        sqlite3 *db = nullptr;
        sqlite3_open(ConfigDbPath(folder, name).toUtf8().constData(), &db);
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare(db, SelectAllRecordsSql(RecordTableFor(name)), -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // The pointer is valid only until the next step, and the byte count is asked for after
            // the text, so that it is the length of this UTF-8 form.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 2));
            const char *end = text + sqlite3_column_bytes(select, 2);
            for (const char *line = text; line < end;) {
                const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', end - line));
                // A last line without "\n" runs to the end of the text; after a final "\n" the
                // loop stops, with no empty line searched.
                if (!lineEnd)
                    lineEnd = end;
                // Counts a line once, however often the keyword occurs in it.
                if (memmem(line, lineEnd - line, Keyword.constData(), Keyword.size()))
                    ++hits;
                line = lineEnd + 1;
            }
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    return hits;
}

void BM_Baseline(benchmark::State &state)
{
    // Fetched before the timed loop, so the first benchmark to run doesn't count the filling of
    // the databases.
    const QString folder = ProgramFolder();
    int hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = BaselineHits(folder));
    state.counters["hits"] = hits;
}

void Search(benchmark::State &state, const QByteArray &keyword, bool caseSensitive)
{
    const QString folder = ProgramFolder();
    const SearchRequest request{Databases, keyword, caseSensitive};
    qsizetype hits = 0;
    for (auto _ : state) {
        const SearchResult result = SearchDatabases(folder, request);
        if (result.end != SearchEnd::Completed)
            state.SkipWithError("the search did not complete");
        benchmark::DoNotOptimize(hits = result.rows.size());
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_SearchCaseSensitive(benchmark::State &state)
{
    Search(state, Keyword, true);
}

void BM_SearchCaseInsensitive(benchmark::State &state)
{
    Search(state, UpperKeyword, false);
}

// The function names are also the benchmark names that main pairs up as strings, so a rename must
// change both.
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SearchCaseSensitive)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SearchCaseInsensitive)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"case-sensitive search / baseline", {"BM_SearchCaseSensitive", ""}, {"BM_Baseline", ""}, 1.3},
         {"case-insensitive search / baseline", {"BM_SearchCaseInsensitive", ""}, {"BM_Baseline", ""}, 2.0}});
}
