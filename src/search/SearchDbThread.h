#pragma once

#include "search/SearchDatabases.h"

#include <QThread>

#include <functional>

// Runs one search on a thread of its own. It starts at once, at normal priority;
// its completion runs on the thread that created it (the GUI thread) after the
// search has ended, even when it ends at once, and the worker then deletes itself.
// The program joins it at exit while it runs (OffGuiThreads).
class SearchDbThread final : public QThread {
    Q_OBJECT
public:
    using Completion = std::function<void(SearchResult)>;

    SearchDbThread(QString programFolder, SearchRequest request, Completion completion);

protected:
    void run() override;

private:
    void complete();

    const QString programFolder_;
    const SearchRequest request_;
    Completion completion_;
    SearchResult result_;
};
