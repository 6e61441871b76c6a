/*
 * Holds the choices for a find and signals when the user asks for the next hit; whoever receives
 * findNext reads the choices and does the search.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless find dialog `CfFindDialog`.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString &text);
    bool matchCase() const;
    bool wholeWord() const;
    bool searchUp() const;

    QLineEdit *FindText;
    QCheckBox *MatchCaseChk;
    QCheckBox *WholeWordChk;
    QRadioButton *UpBtn;
    QRadioButton *DownBtn;
    QPushButton *FindNextBtn;

signals:
    void findNext();
};
