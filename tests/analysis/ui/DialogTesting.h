#pragma once

#include "WidgetLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

inline void SelectEntry(QListWidget &list, const QString &text)
{
    const QList<QListWidgetItem *> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        throw std::logic_error("no list entry " + text.toStdString());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.front()).center());
}

inline void DoubleClickEntry(QListWidget &list, const QString &text)
{
    const QList<QListWidgetItem *> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        throw std::logic_error("no list entry " + text.toStdString());
    // As a person does it: the first click selects, the second is the double click.
    const QPoint centre = list.visualItemRect(found.front()).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

// The grid's rows below the heading, cell texts left to right.
inline std::vector<QStringList> GridRows(const QTableWidget &grid)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
        rows.push_back(cells);
    }
    return rows;
}

// A template file with one plain rule block per name, each with the given options.
inline void WriteTemplate(const QString &path, const QStringList &names, const QStringList &options = {})
{
    QStringList lines{"[START]"};
    for (const QString &name : names)
        lines << QStringLiteral("[IF KEYWORD = \"%1\"]").arg(name) << options;
    lines << "[STOP]";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write((lines.join('\n') + '\n').toUtf8());
}
