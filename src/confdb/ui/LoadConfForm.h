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
    // List records: the names in the order the database yields them.
    void RefillRecords();

    // Load; the delete-record dialog puts Delete in its place.
    virtual void OkClick();
    void LoadConfBoxDblClick();

protected:
    // The stored bytes of the chosen record's name, which its shown text may not give back.
    std::optional<QByteArray> ChosenRecord() const;
    void showEvent(QShowEvent *event) override;

    const RecordWorkspace workspace_;
    std::optional<QString> database_;
    QListWidget *LoadConfBox;
    QPushButton *Ok;
    QPushButton *Cancel;
};
