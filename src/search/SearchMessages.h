#pragma once

#include "search/SearchDatabases.h"

#include <QString>

#include <optional>

// The completion step shows "No search results!" for an empty list, otherwise
// the results window; either way it then shows the notice, if there is one.

QString NoSearchResultsMessage();

// Tells that the list was cut, or that the search stopped at a database; none for a completed search.
std::optional<QString> SearchEndNotice(const SearchResult &result);
