#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;
class QVBoxLayout;
class TDelRecordForm;
class TLoadConfForm;

// Picks a configuration database, then opens the load-record or the
// delete-record dialog on it, as the command that showed it asked.
class TSelectDbForm : public QDialog {
    Q_OBJECT

public:
    enum class PickMode { Load, Delete };

    TSelectDbForm(TLoadConfForm &loadConfForm, TDelRecordForm &delRecordForm, const QString &programFolder,
                  QWidget *parent = nullptr);

    // Set by the command that shows the picker; it lasts until the next one sets it.
    void setMode(PickMode mode);
    PickMode mode() const;

    // Refills the database list, the first database chosen, then shows the dialog modally.
    int ShowModal();
    void RefillDatabases();

    // Pick: closes the picker, then shows the record dialog of the mode on the
    // chosen database, even when none is chosen.
    virtual void OkClick();
    void LoadDbBoxDblClick();

protected:
    // For a dialog that keeps the picker's list and buttons but acts otherwise on its Ok.
    TSelectDbForm(const QString &programFolder, QWidget *parent);

    // The chosen entries in list order.
    QStringList ChosenDatabases() const;
    void showEvent(QShowEvent *event) override;
    // Enter acts on the databases shown chosen, as Ok does, and says so when none is.
    void keyPressEvent(QKeyEvent *event) override;

    const QString programFolder_;
    QVBoxLayout *formLayout_;
    QListWidget *LoadDbBox;
    QPushButton *Ok;
    QPushButton *Cancel;

private:
    std::optional<QString> chosenDatabase() const;

    // Null in a derived dialog, which never picks for them.
    TLoadConfForm *loadConfForm_ = nullptr;
    TLoadConfForm *delRecordForm_ = nullptr;
    PickMode mode_ = PickMode::Load;
};
