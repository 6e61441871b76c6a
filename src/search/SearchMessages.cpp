/*
 * Turns the outcome of a search into the words shown to the user, built from the fields that
 * SearchDatabases filled in.
 */
#include "search/SearchMessages.h"

QString NoSearchResultsMessage()
{
    return QStringLiteral("No search results!");
}

std::optional<QString> SearchEndNotice(const SearchResult &result)
{
    switch (result.end) {
    case SearchEnd::Completed:
        return std::nullopt;
    case SearchEnd::ListCut:
        // One arg call replaces both %1 markers, so a limit of 5000 appears twice.
        return QStringLiteral("More than %1 lines match: only the first %1 are shown!").arg(result.maxResults);
    case SearchEnd::StoppedAtDatabase:
        return QStringLiteral("Database ") + result.stoppedDatabase +
               QStringLiteral(" can not be searched, the search stopped there! ") + result.detail;
    }
    return std::nullopt;
}
