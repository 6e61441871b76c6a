#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// The file and colour choosers, behind an interface that tests replace.
class Choosers {
public:
    virtual ~Choosers() = default;
    // The chosen path, or an empty text when the user cancelled. `filter` uses
    // Qt's ";;"-separated form; the first entry is preselected.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // The path to write, confirmed by the user when the file is there already;
    // an empty text when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // The confirmed colour, or nothing when the user cancelled.
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
};

Choosers &ActiveChoosers();
// Replaces the real choosers; nullptr restores them.
void SetChoosers(Choosers *choosers);
