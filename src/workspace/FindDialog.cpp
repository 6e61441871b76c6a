/*
 * Lays out the find dialog and wires its buttons; it does no searching itself. Find Next only
 * emits findNext, and the receiver then reads the text, the options and the direction through the
 * getters. Closing hides the dialog without deleting it, so its text and options are still there
 * when it is shown again.
 */
#include "workspace/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent),
      FindText(new QLineEdit(this)),
      MatchCaseChk(new QCheckBox(tr("Match &case"), this)),
      WholeWordChk(new QCheckBox(tr("Match &whole word only"), this)),
      UpBtn(new QRadioButton(tr("&Up"))),
      DownBtn(new QRadioButton(tr("&Down"))),
      FindNextBtn(new QPushButton(tr("&Find Next"), this))
{
    setObjectName(QStringLiteral("CfFindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);

    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(FindText);
    auto *direction = new QGroupBox(tr("Direction"), this);
    auto *directionLayout = new QHBoxLayout(direction);
    // Both buttons were made without a parent; the layout moves them into the group box. As
    // siblings there they exclude each other, so searchUp needs to look at one of them only.
    directionLayout->addWidget(UpBtn);
    directionLayout->addWidget(DownBtn);
    DownBtn->setChecked(true);

    auto *cancel = new QPushButton(tr("Cancel"), this);
    FindNextBtn->setDefault(true);
    // The field starts empty, and the textChanged connection below enables the button while there
    // is text to find.
    FindNextBtn->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(FindText, 0, 1, 1, 2);
    layout->addWidget(FindNextBtn, 0, 3);
    layout->addWidget(MatchCaseChk, 1, 0, 1, 2);
    // Spans rows 1 and 2 of column 2, beside the two check boxes that are stacked in columns 0 and
    // 1.
    layout->addWidget(direction, 1, 2, 2, 1);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(WholeWordChk, 2, 0, 1, 2);

    connect(FindText, &QLineEdit::textChanged, this, [this](const QString &text) { FindNextBtn->setEnabled(!text.isEmpty()); });
    connect(FindNextBtn, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::searchText() const
{
    return FindText->text();
}

void FindDialog::setSearchText(const QString &text)
{
    FindText->setText(text);
}

bool FindDialog::matchCase() const
{
    return MatchCaseChk->isChecked();
}

bool FindDialog::wholeWord() const
{
    return WholeWordChk->isChecked();
}

bool FindDialog::searchUp() const
{
    return UpBtn->isChecked();
}
