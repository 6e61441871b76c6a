#include "search/ui/SearchCompletion.h"

#include "search/SearchMessages.h"
#include "search/ui/SearchResultForm.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

void ShowSearchResults(const SearchResult &result, const RecordWorkspace &workspace)
{
    // Told before the list opens, so the user reads the list knowing it is partial.
    if (const std::optional<QString> notice = SearchEndNotice(result))
        ShowMessage(*notice);
    if (result.rows.isEmpty()) {
        ShowMessage(NoSearchResultsMessage());
        return;
    }
    TSearchResultForm window(result.rows, workspace);
    ExecModal(window);
}
