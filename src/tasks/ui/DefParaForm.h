#pragma once

#include <QDialog>

#include <array>

class DialogueDraft;
class InteractionRecording;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Default Parameters": builds a ready-made dialogue from login fields and up to
// three commands, one line per filled field, each awaiting any text.
class TDefParaForm : public QDialog {
    Q_OBJECT
public:
    // Builds the dialogue of `draft`; ends `recording`.
    TDefParaForm(DialogueDraft &draft, InteractionRecording &recording, QWidget *parent = nullptr);

    // "&Ok": replaces the dialogue being defined by the lines of the filled
    // fields, in the fields' order, empties the fields and closes; with every
    // field empty the dialogue is left empty and the dialog stays open.
    void BuildDefaultDialogue();
    // "&Cancel": empties the fields and closes; the dialogue stays as it was.
    void CancelClick();

    QGroupBox *Logon;
    QLineEdit *UserName;
    QLineEdit *Password;
    QLineEdit *UpCommand;
    QLineEdit *PriUser;
    QLineEdit *PriPwd;
    QCheckBox *ShowPwd;
    QGroupBox *Commands;
    QLineEdit *Command1;
    QLineEdit *Command2;
    QLineEdit *Command3;
    QPushButton *Ok;
    QPushButton *Cancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The fields in the order their lines are built.
    std::array<QLineEdit *, 8> Fields() const;
    void ShowPwdToggled(bool shown);
    void EmptyFields();

    DialogueDraft &draft_;
    InteractionRecording &recording_;
};
