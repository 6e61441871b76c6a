#include "search/SearchDbThread.h"

#include "common/OffGuiThread.h"

SearchDbThread::SearchDbThread(QString programFolder, SearchRequest request, Completion completion)
    : programFolder_(std::move(programFolder)), request_(std::move(request)), completion_(std::move(completion))
{
    OffGuiThreads::Track(this);
    // This object lives on the creating thread, so `finished` (emitted by the worker) arrives queued.
    connect(this, &QThread::finished, this, &SearchDbThread::complete);
    start(QThread::NormalPriority);
}

void SearchDbThread::run()
{
    result_ = SearchDatabases(programFolder_, request_);
}

void SearchDbThread::complete()
{
    wait();
    // The completion may show a modal window; it owns everything it needs, whenever this object goes.
    Completion completion = std::move(completion_);
    SearchResult result = std::move(result_);
    deleteLater();
    completion(std::move(result));
}
