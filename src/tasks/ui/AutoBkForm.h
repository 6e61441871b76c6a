#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

struct ATTask;
class InteractionControl;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class RadioGroup;
class TaskModel;

// "Automatic Task": defines one task in five pages (task kind, schedule,
// method, target and dialogue, alarm) and confirms it into the task model,
// which schedules it, and into a task file of the folder Tasks, so it lasts
// beyond the program. Made once and reused: between openings it keeps its
// page and every field; only Cancel brings it back to the first page. It also
// edits a confirmed task: opened on it, Confirm replaces the task, rewrites
// its file and schedules it anew.
class TAutoBkForm : public QDialog {
    Q_OBJECT
public:
    // Backup databases are created in the folder ConfDB of `programFolder`;
    // Confirm checks the start against `clock`, the scheduler's. The pickers
    // start at the first whole minute after the moment the wizard opens,
    // unless the user chose a start of their own.
    TAutoBkForm(TaskModel &tasks, const QString &programFolder, std::function<QDateTime()> clock,
                QWidget *parent = nullptr);

    // 1 to 5.
    int PageNumber() const { return pageNumber_; }

    void NextBtnClick();
    void BackBtnClick();
    // Validates the fields in the order of the pages, creating the task's
    // database once the task kind and the schedule have passed, so a task that
    // could never run leaves nothing behind; the first failure shows its
    // message and keeps the wizard open with the task table unchanged. Success
    // confirms the task, closes the wizard, which keeps its page and fields,
    // and says when the task will first run.
    void ConfirmBtnClick();
    // Back to page 1, the recording stopped and its dialogue dropped; closes.
    void CancelBtnClick();

    // Fills every page from the confirmed task at `index`, its dialogue shown
    // as recorded, on page 1; Confirm then replaces it.
    void EditTask(int index);
    // Whether Confirm replaces a task rather than defining a new one.
    bool Editing() const { return editing_.has_value(); }
    // Back to defining new tasks, if an edit was left without Confirm: the
    // edited dialogue is dropped, the wizard on page 1.
    void LeaveEdit();

    QStackedWidget *Pages;
    RadioGroup *TaskSelect;
    QLineEdit *DbName;
    RadioGroup *TimeSelect;
    QDateEdit *DatePicker;
    QTimeEdit *TimePicker;
    QSpinBox *HourIntEdit;
    QSpinBox *MinIntEdit;
    RadioGroup *MethodSelect;
    QGroupBox *SSHAuth;
    QLineEdit *SSHUser;
    QLineEdit *SSHPwd;
    QLineEdit *Target;
    InteractionControl *Interaction;
    RadioGroup *AlarmSelect;
    // Like the alarm, needs the mail fields; applies only to a task that
    // stores backups, so it is enabled only then.
    QCheckBox *MailChangesBox;
    QLineEdit *KWEdit;
    QLineEdit *MailEdit;
    QLineEdit *UserEdit;
    QLineEdit *PWEdit;
    QLineEdit *SenderEdit;
    QLineEdit *SMTPEdit;
    QSpinBox *SmtpPortEdit;
    // STARTTLS (required), TLS from the start, or none; a port that is one of
    // the defaults (25, 465) follows the choice.
    QComboBox *SecuritySelect;
    // Over TLS only: off for a lab server whose certificate nobody signed.
    QCheckBox *VerifyCertBox;
    // Without TLS only, and needed there: the user's leave to send the
    // password readable.
    QCheckBox *PlainPwdBox;
    QPushButton *BackBtn;
    QPushButton *NextBtn;
    QPushButton *ConfirmBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *TaskKindPage();
    QWidget *SchedulePage();
    QWidget *MethodPage();
    QWidget *TargetPage();
    QWidget *AlarmPage();
    void ShowPage(int number);
    // The pickers at the first whole minute after the clock's present.
    void PresetStart();
    QDateTime PickedStart() const;
    bool MailsChanges() const;
    // The keyword applies to the alarm only, the mail fields to the alarm
    // and to the change mail, each check box to its kind of connection.
    void EnableMailFields();
    void SecurityChosen();

    // Each fills its part of the task; the failure's message, if any.
    std::optional<QString> TakeTaskKind(ATTask &task) const;
    std::optional<QString> TakeSchedule(ATTask &task) const;
    std::optional<QString> CreateDatabase() const;
    // An edited task that stores into the database it stored into before:
    // the database is there and is not made again.
    bool KeepsItsDatabase(const ATTask &task) const;
    void TakeMethod(ATTask &task) const;
    std::optional<QString> TakeTarget(ATTask &task) const;
    std::optional<QString> TakeMail(ATTask &task) const;
    void Confirmed(int index);
    // Writes the task at `index` to its file, or to a new one; says when that
    // fails, as the task then ends with the program.
    void KeepInFile(int index);

    TaskModel &tasks_;
    const QString programFolder_;
    const std::function<QDateTime()> clock_;
    int pageNumber_ = 1;
    // What PresetStart put in the pickers last.
    QDateTime presetStart_;
    std::optional<int> editing_;
};
