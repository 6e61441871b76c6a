#pragma once

#include <QColor>
#include <QDialog>

#include <cstdint>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;

// The editor of self-defined keywords. Every "&Add" (or Enter in the keyword
// field) writes a rule straight into KeywordTable; "&Ok" then keeps the names
// and the Duplicate flags the two lists still hold.
class TSelfDefMode : public QDialog {
    Q_OBJECT

public:
    explicit TSelfDefMode(QWidget *parent = nullptr);

    // Empties the keyword table and both lists, then shows the editor modally.
    int ShowModal();

    // Returns whether the key was consumed.
    bool EntKWKeyPress(const QKeyEvent &event);
    void ColorBtnClick();
    void AddBtnClick();
    void KWListDblClick();
    void DpKWListDblClick();
    void ToDpBtnClick();
    void FromDpBtnClick();
    void ClearBtnClick();
    void OkClick();
    void CancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void setEntKWColor(int32_t colorValue);
    // The colour dialog; it opens with the colour last confirmed in it.
    std::optional<QColor> MyColorDialog();

    QLineEdit *EntKW;
    QPushButton *ColorBtn;
    QPushButton *AddBtn;
    QCheckBox *BoldChk;
    QCheckBox *DpChk;
    QCheckBox *FstWrdChk;
    QCheckBox *SumChk;
    QListWidget *KWList;
    QListWidget *DpKWList;
    QPushButton *ToDpBtn;
    QPushButton *FromDpBtn;
    QPushButton *ClearBtn;
    QPushButton *Ok;
    QPushButton *Cancel;

    int32_t entKWColor_;
    QColor myColorDialogColor_ = Qt::black;
};
