#pragma once

#include "TestFolder.h"
#include "UiCapture.h"
#include "WidgetLookup.h"

#include "changes/ui/CompareResultForm.h"
#include "changes/ui/DiffLinesModel.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The comparison windows open now.
inline QList<TCompareResultForm *> ResultWindows()
{
    QList<TCompareResultForm *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *result = qobject_cast<TCompareResultForm *>(window))
            windows << result;
    }
    return windows;
}

// Waits, bounded, until the window shows its comparison.
inline bool WaitForResult(const TCompareResultForm &window)
{
    return QTest::qWaitFor([&window] { return window.hasResult(); }, 60000);
}

inline QString StatusCounts(const TCompareResultForm &window)
{
    return Find<QLabel>(window, "DiffCounts").text();
}

inline QTableView &LinesView(const TCompareResultForm &window)
{
    return Find<QTableView>(window, "DiffLines");
}

// The shown rows as "second|first|line".
inline QStringList ShownRows(const TCompareResultForm &window)
{
    const QAbstractItemModel &model = *LinesView(window).model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// A program folder with its default database and a filter of volatile lines;
// messages captured, and every comparison window closed at the end.
class CompareUiTest : public ::testing::Test {
protected:
    CompareUiTest() { writeIgnoreFile("# timestamps\n^! Last configuration change at\n"); }
    ~CompareUiTest() override { qDeleteAll(ResultWindows()); }

    void writeIgnoreFile(const QByteArray &text) { folder.write("DiffIgnore.txt", text); }

    TestFolder folder;
    MessageCapture capture;
    ModalAnswers modal;
};
