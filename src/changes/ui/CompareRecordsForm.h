#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class RecordChooser;
class TCompareResultForm;

// Picks two records, each from any database of the folder, and opens a window
// showing what changed from the second to the first. Choosing the first record
// chooses the one stored just before it in the same database as the second.
class TCompareRecordsForm : public QDialog {
    Q_OBJECT

public:
    explicit TCompareRecordsForm(const QString &programFolder, QWidget *parent = nullptr);

    // Lists the databases and their records anew, chooses the latest record of
    // the first side's database (and so the one before it), then shows the
    // dialog modally.
    int ShowModal();
    void RefillDatabases();

    // Reads the volatile-line filter and both records; when all could be read,
    // closes the dialog and opens the comparison window, which it returns.
    // Otherwise tells the user why, stays open and returns null.
    TCompareResultForm *CompareClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseSecondDefault();

    const QString programFolder_;
    RecordChooser *First;
    RecordChooser *Second;
    QPushButton *CompareButton;
    QPushButton *Cancel;
};

// The databases of the folder, the default one first, then the others by name.
QStringList ComparableDatabases(const QString &programFolder);
