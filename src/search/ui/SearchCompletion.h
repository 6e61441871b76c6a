#pragma once

#include "confdb/ui/RecordWorkspace.h"
#include "search/SearchDatabases.h"

// The end of a search, on the GUI thread: first tells the user when the list
// was cut or the search stopped at a database, then shows "No search results!"
// or the results window modally. The results go with the window.
void ShowSearchResults(const SearchResult &result, const RecordWorkspace &workspace);
