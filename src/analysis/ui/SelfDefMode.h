#pragma once

#include "analysis/Keyword.h"
#include "analysis/KeywordRules.h"

#include <QColor>
#include <QDialog>

#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;

// The editor of self-defined keywords. Every "&Add" (or Enter in the keyword
// field) adds a rule; "&Ok" then keeps the names and the Duplicate flags the
// two lists still hold.
class TSelfDefMode : public QDialog {
    Q_OBJECT

public:
    explicit TSelfDefMode(QWidget *parent = nullptr);

    // Empties the rules and both lists, then shows the editor modally.
    int ShowModal();
    // The rules added since the editor was last shown, in the order added.
    KeywordRules Rules() const;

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

    std::vector<Keyword> added_;
    int32_t entKWColor_;
    QColor myColorDialogColor_ = Qt::black;
};
