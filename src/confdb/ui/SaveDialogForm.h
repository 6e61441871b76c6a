#pragma once

#include "confdb/ui/RecordWorkspace.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Saves the pane's text with the current topology picture file as a named
// record of the default database, asking before it replaces a record of the
// same name. The typed name stays from one use to the next.
class TSaveDialogForm : public QDialog {
    Q_OBJECT

public:
    explicit TSaveDialogForm(RecordWorkspace workspace, QWidget *parent = nullptr);

    int ShowModal();
    // Save: the dialog closes once the insert has run; a check or database that
    // fails first leaves it open.
    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const RecordWorkspace workspace_;
    QGroupBox *NameGrp;
    QLineEdit *ConfRecordName;
    QPushButton *Ok;
    QPushButton *Cancel;
};
