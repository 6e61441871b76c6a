#pragma once

#include "confdb/ui/RecordWorkspace.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class QListWidget;
class QPushButton;

// Lists the records of the database chosen in the picker and loads the chosen
// one into the workspace.
class TLoadConfForm : public QDialog {
    Q_OBJECT

public:
    explicit TLoadConfForm(RecordWorkspace workspace, QWidget *parent = nullptr);

    // Lists the records of `database` (none chosen: an empty list), then shows the dialog modally.
    int ShowModal(const std::optional<QString> &database);
    // List records: in the order they were stored, a name that several share
    // with what tells them apart.
    void RefillRecords();

    // Load; the delete-record dialog puts Delete in its place.
    virtual void OkClick();
    void LoadConfBoxDblClick();

protected:
    struct ListedRecord {
        qint64 id = 0;    // names need not be unique; ids are
        QByteArray name;  // the stored bytes, which the shown text may not give back
        QString entry;    // as the list shows it
        int sharing = 1;  // entries of the list with this name, itself included
    };
    std::optional<ListedRecord> ChosenRecord() const;
    void showEvent(QShowEvent *event) override;

    const RecordWorkspace workspace_;
    std::optional<QString> database_;
    QListWidget *LoadConfBox;
    QPushButton *Ok;
    QPushButton *Cancel;
};
