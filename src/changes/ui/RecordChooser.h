#pragma once

#include "confdb/RecordSummaries.h"

#include <QByteArray>
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QListWidget;

struct ChosenRecord {
    QString database;
    qint64 id = 0;  // names need not be unique; ids are
    QByteArray name;

    // "database / record", as the comparison names a side.
    QString label() const;
};

// One side of a comparison: a database, then one of its records in the order
// they were stored.
class RecordChooser : public QGroupBox {
    Q_OBJECT

public:
    // The object names of the database box and the record list are `objectPrefix`
    // followed by "Database" and "Records".
    RecordChooser(const QString &title, const QString &programFolder, const QString &objectPrefix,
                  QWidget *parent = nullptr);

    // Keeps the chosen database when it is still listed, else takes the first;
    // its records are listed anew, none chosen.
    void setDatabases(const QStringList &databases);
    // Lists the records of `database` anew, none chosen, unless it is already the one listed.
    void showDatabase(const QString &database);
    QString database() const;

    std::optional<ChosenRecord> chosenRecord() const;
    void chooseLatestRecord();
    // The record stored just before `id` in the listed database; none when `id` is the first.
    void chooseRecordBefore(qint64 id);

signals:
    // The user chose another database; its records are listed, none chosen.
    void databaseChosen();
    // The chosen record changed, by the user or by one of the calls above.
    void recordChosen();

private:
    void listRecords();
    void chooseRow(int row);

    const QString programFolder_;
    QString listedDatabase_;
    QComboBox *databaseBox_;
    QListWidget *recordList_;
};
