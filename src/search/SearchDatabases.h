#pragma once

#include "search/SRTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int MaxSearchResults = 5000;

struct SearchRequest {
    QStringList databases;  // bare names, searched in this order
    QByteArray keyword;     // one search string, blanks included
    bool caseSensitive = false;
    int maxResults = MaxSearchResults;  // 0: every matching line
};

enum class SearchEnd {
    Completed,
    ListCut,            // more than maxResults lines match: the rows are the first maxResults
    StoppedAtDatabase,  // a database could not be searched; the rows are those found before the failure
};

struct SearchResult {
    QList<SRTable> rows;
    SearchEnd end = SearchEnd::Completed;
    QString stoppedDatabase;  // file name of the database that could not be searched
    QString detail;           // SQLite's own words for it
    int maxResults = MaxSearchResults;  // the request's, for the notice of a cut
};

// Every line of every record of the databases that holds the keyword, in the
// order databases, records, lines. Nothing is written to any database.
SearchResult SearchDatabases(const QString &programFolder, const SearchRequest &request);
