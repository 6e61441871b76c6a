/*
 * Runs one keyword search over the requested databases in turn and gathers the matching lines in a
 * single SearchResult. A DatabaseSearch steps through the records of each database and passes
 * their text to the shared LineMatcher, whose callback appends the rows. A false return travels
 * from the record to the database to the outer loop and ends the search, with the reason already
 * stored in the result.
 */
#include "search/SearchDatabases.h"

#include "confdb/RecordQuery.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"
#include "search/LineMatcher.h"

#include <sqlite3.h>

namespace {

class DatabaseSearch {
public:
    DatabaseSearch(const QString &programFolder, LineMatcher &matcher, SearchResult &result)
        : programFolder_(programFolder), matcher_(matcher), result_(result)
    {
    }

    // False when the search ends at this database.
    bool search(const QString &databaseName)
    {
        // Set before the query opens, because stop reports this name when opening fails.
        fileName_ = databaseName + QStringLiteral(".db");
        RecordQuery query(programFolder_, databaseName, SelectAllRecordsSql(RecordTableFor(databaseName)));
        if (!query.status().done())
            return stop(query.status().detail);
        DbStatement &statement = query.statement();
        int code;
        // SQLite keeps a row's column text only until the next step, so the rows take copies of
        // the name and line.
        while ((code = statement.step()) == SQLITE_ROW) {
            if (!searchRecord(statement.textView(RecordIdColumn).toLongLong(), statement.textView(RecordNameColumn),
                              statement.textView(ConfigTextColumn))) {
                result_.end = SearchEnd::ListCut;
                return false;
            }
        }
        // The loop also leaves on an error; only SQLITE_DONE means that the records were read to
        // the end.
        return code == SQLITE_DONE || stop(statement.failureText());
    }

private:
    // False when the list is full and one more line matches.
    bool searchRecord(qint64 id, QByteArrayView recordName, QByteArrayView text)
    {
        bool full = false;
        QByteArray record;
        matcher_.forEachMatchingLine(text, [&](int lineNumber, QByteArrayView line) {
            // Tested before appending, so the list counts as cut only when a further line matches:
            // with a limit of 2, two matches complete and the third cuts.
            if (result_.rows.size() == result_.maxResults && result_.maxResults > 0) {
                full = true;
                return false;
            }
            // The name is copied at the first match, so a record without a hit costs no copy.
            if (record.isNull())
                record = recordName.toByteArray();
            result_.rows.append(SRTable{fileName_, record, line.toByteArray(), lineNumber, id, text.size()});
            return true;
        });
        return !full;
    }

    bool stop(const QString &detail)
    {
        result_.end = SearchEnd::StoppedAtDatabase;
        result_.stoppedDatabase = fileName_;
        result_.detail = detail;
        return false;
    }

    const QString &programFolder_;
    LineMatcher &matcher_;
    SearchResult &result_;
    QString fileName_;
};

} // namespace

SearchResult SearchDatabases(const QString &programFolder, const SearchRequest &request)
{
    SearchResult result;
    result.maxResults = request.maxResults;
    LineMatcher matcher(request.keyword, request.caseSensitive);
    // Such a keyword gives an empty, completed result without opening a database.
    if (matcher.matchesNothing())
        return result;
    DatabaseSearch search(programFolder, matcher, result);
    for (const QString &databaseName : request.databases) {
        if (!search.search(databaseName))
            break;
    }
    return result;
}
