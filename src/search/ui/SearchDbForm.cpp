#include "search/ui/SearchDbForm.h"

#include "uikit/NamedWidget.h"
#include "search/SearchDbThread.h"
#include "search/ui/SearchCompletion.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSearchDbForm::TSearchDbForm(RecordWorkspace workspace, QWidget *parent)
    : TSelectDbForm(workspace.programFolder, parent),
      workspace_(std::move(workspace)),
      KeywordGrp(NamedWidget<QGroupBox>("KeywordGrp", QStringLiteral("Define keywords to be searched"))),
      DefKW(NamedWidget<QLineEdit>("DefKW")),
      CaseSensitive(NamedWidget<QCheckBox>("CaseSensitive", QStringLiteral("Case Sensitive")))
{
    setWindowTitle(QStringLiteral("Search The Database"));
    LoadDbBox->setSelectionMode(QAbstractItemView::ExtendedSelection);

    DefKW->setFixedWidth(195);
    // The caption stands left of its box.
    CaseSensitive->setLayoutDirection(Qt::RightToLeft);
    KeywordGrp->setFixedHeight(78);
    auto *keywordLayout = new QGridLayout(KeywordGrp);
    keywordLayout->addWidget(new QLabel(QStringLiteral("Keywords : ")), 0, 0);
    keywordLayout->addWidget(DefKW, 0, 1, Qt::AlignLeft);
    keywordLayout->addWidget(CaseSensitive, 1, 1, Qt::AlignLeft);
    keywordLayout->setColumnStretch(1, 1);
    formLayout_->insertWidget(0, KeywordGrp);

    // The keyboard goes the way the dialog reads: keyword first, then the databases.
    setTabOrder(DefKW, CaseSensitive);
    setTabOrder(CaseSensitive, LoadDbBox);
    setTabOrder(LoadDbBox, Ok);
    setTabOrder(Ok, Cancel);
    DefKW->setFocus();
}

SearchRequest TSearchDbForm::Request() const
{
    return SearchRequest{ChosenDatabases(), DefKW->text().toUtf8(), CaseSensitive->isChecked()};
}

void TSearchDbForm::OkClick()
{
    // The worker deletes itself; its completion runs here on the GUI thread, even when the search ends at once.
    new SearchDbThread(workspace_.programFolder, Request(),
                       [workspace = workspace_](SearchResult result) { ShowSearchResults(result, workspace); });
    accept();
}
