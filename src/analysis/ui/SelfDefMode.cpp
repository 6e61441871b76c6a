/*
 * Lets the user put together a set of keyword rules by hand. Two things are kept side by side:
 * added_, the full rules in the order added, and two list widgets that show names only.
 * AddBtnClick writes to both, while the list buttons and double clicks change just the lists.
 * OkClick carries the state of the lists back into added_, matching by name, and Rules() builds
 * the rule set from that. A caller therefore runs ShowModal first and reads Rules() once it was
 * accepted.
 */
#include "analysis/ui/SelfDefMode.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "uikit/Choosers.h"
#include "uikit/ColorValue.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QStringList Entries(const QListWidget &list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

QListWidgetItem *SelectedEntry(const QListWidget &list)
{
    const QList<QListWidgetItem *> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Like a list box, nothing is selected after the selected entry went.
void DeleteSelectedEntry(QListWidget &list)
{
    // Deleting an item also takes it out of its list, and deleting null does nothing, so this
    // works without a selection.
    delete SelectedEntry(list);
    list.setCurrentRow(-1);
}

QPushButton *SmallButton(const char *objectName, const QString &caption)
{
    auto *button = NamedWidget<QPushButton>(objectName, caption);
    button->setFixedSize(25, 25);
    return button;
}

} // namespace

TSelfDefMode::TSelfDefMode(QWidget *parent)
    : QDialog(parent),
      EntKW(NamedWidget<QLineEdit>("EntKW")),
      ColorBtn(NamedWidget<QPushButton>("ColorBtn", QStringLiteral("&Color"))),
      AddBtn(NamedWidget<QPushButton>("AddBtn", QStringLiteral("&Add"))),
      BoldChk(NamedWidget<QCheckBox>("BoldChk", QStringLiteral("Bold"))),
      DpChk(NamedWidget<QCheckBox>("DpChk", QStringLiteral("Duplicate"))),
      FstWrdChk(NamedWidget<QCheckBox>("FstWrdChk", QStringLiteral("First Words"))),
      SumChk(NamedWidget<QCheckBox>("SumChk", QStringLiteral("Sum"))),
      KWList(NamedWidget<QListWidget>("KWList")),
      DpKWList(NamedWidget<QListWidget>("DpKWList")),
      ToDpBtn(SmallButton("ToDpBtn", QStringLiteral("→"))),
      FromDpBtn(SmallButton("FromDpBtn", QStringLiteral("←"))),
      ClearBtn(SmallButton("ClearBtn", QStringLiteral("C"))),
      Ok(NamedWidget<QPushButton>("Ok", QStringLiteral("&Ok"))),
      Cancel(NamedWidget<QPushButton>("Cancel", QStringLiteral("Cance&l")))
{
    setWindowTitle(QStringLiteral("Self Defined Mode"));
    resize(443, 435);
    setMinimumSize(443, 435);
    EntKW->setPlaceholderText(QStringLiteral("(enter keyword here)"));
    // Has to run before the findChildren loop below: putting the widgets into this dialog's
    // layouts makes them its descendants, and the loop finds only those.
    buildLayout();
    connectHandlers();
    setEntKWColor(SystemWindowTextColor);
    // No button answers Enter: Qt would otherwise make the first one ("&Color")
    // the default, and Enter in a check box would open the colour dialog.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

void TSelfDefMode::buildLayout()
{
    auto *input = new QGroupBox(QStringLiteral("Input Keyword"));
    auto *inputLayout = new QGridLayout(input);
    inputLayout->addWidget(EntKW, 0, 0, 1, 2);
    inputLayout->addWidget(ColorBtn, 0, 2);
    inputLayout->addWidget(AddBtn, 0, 3);
    inputLayout->addWidget(BoldChk, 1, 0);
    inputLayout->addWidget(DpChk, 1, 1);
    inputLayout->addWidget(FstWrdChk, 1, 2);
    inputLayout->addWidget(SumChk, 1, 3);

    auto *listButtons = new QVBoxLayout;
    listButtons->addStretch();
    listButtons->addWidget(ToDpBtn);
    listButtons->addWidget(FromDpBtn);
    listButtons->addWidget(ClearBtn);
    listButtons->addStretch();

    auto *lists = new QGroupBox(QStringLiteral("Keyword List"));
    auto *listsLayout = new QGridLayout(lists);
    listsLayout->addWidget(new QLabel(QStringLiteral("Keyword :")), 0, 0);
    listsLayout->addWidget(new QLabel(QStringLiteral("Duplicate Keywords :")), 0, 2);
    listsLayout->addWidget(KWList, 1, 0);
    listsLayout->addLayout(listButtons, 1, 1);
    listsLayout->addWidget(DpKWList, 1, 2);

    auto *closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(Ok);
    closeButtons->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(lists, 1);
    layout->addLayout(closeButtons);
}

void TSelfDefMode::connectHandlers()
{
    // Lets eventFilter see the field's key presses before the field handles them.
    EntKW->installEventFilter(this);
    connect(ColorBtn, &QPushButton::clicked, this, &TSelfDefMode::ColorBtnClick);
    connect(AddBtn, &QPushButton::clicked, this, &TSelfDefMode::AddBtnClick);
    connect(KWList, &QListWidget::itemDoubleClicked, this, &TSelfDefMode::KWListDblClick);
    connect(DpKWList, &QListWidget::itemDoubleClicked, this, &TSelfDefMode::DpKWListDblClick);
    connect(ToDpBtn, &QPushButton::clicked, this, &TSelfDefMode::ToDpBtnClick);
    connect(FromDpBtn, &QPushButton::clicked, this, &TSelfDefMode::FromDpBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TSelfDefMode::ClearBtnClick);
    connect(Ok, &QPushButton::clicked, this, &TSelfDefMode::OkClick);
    connect(Cancel, &QPushButton::clicked, this, &TSelfDefMode::CancelClick);
}

int TSelfDefMode::ShowModal()
{
    // Only the rules and lists start afresh; the field's text, its colour and the check boxes
    // carry over from the last showing.
    added_.clear();
    KWList->clear();
    DpKWList->clear();
    return ExecModal(*this);
}

bool TSelfDefMode::EntKWKeyPress(const QKeyEvent &event)
{
    // Key_Return is the main Enter key and Key_Enter the one on the keypad. For other keys the
    // false result lets the field handle them as normal input.
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    AddBtnClick();
    // Consumed: Enter in the field must not also press a button of the dialog.
    return true;
}

void TSelfDefMode::ColorBtnClick()
{
    // A cancelled chooser gives no colour, and the field keeps the one it had.
    if (const std::optional<QColor> chosen = MyColorDialog())
        setEntKWColor(ValueFromColor(*chosen));
}

void TSelfDefMode::AddBtnClick()
{
    const QString name = EntKW->text();
    if (!name.isEmpty())
        KWList->addItem(name);

    // The rule takes the colour and check boxes as they are now; changing them later affects only
    // rules added after that.
    Keyword rule;
    rule.Color = entKWColor_;
    rule.Name = name;
    rule.Bold = BoldChk->isChecked();
    rule.FirstWord = FstWrdChk->isChecked();
    if (DpChk->isChecked()) {
        rule.Duplicate = true;
        // This entry is what preserves the flag: OkClick clears Duplicate on a rule whose name is
        // not in DpKWList.
        DpKWList->addItem(name);
    }
    rule.Sum = SumChk->isChecked();
    added_.push_back(std::move(rule));
}

KeywordRules TSelfDefMode::Rules() const
{
    // Built anew on each call, so a caller's set does not change when the editor is used again.
    // Rules whose names OkClick emptied are appended too.
    KeywordRules rules;
    for (const Keyword &rule : added_)
        rules.AppendKeyword(rule);
    return rules;
}

void TSelfDefMode::KWListDblClick()
{
    // Takes away the list entry only; the rule stays in added_ untouched until OkClick compares
    // the names.
    DeleteSelectedEntry(*KWList);
}

void TSelfDefMode::DpKWListDblClick()
{
    DeleteSelectedEntry(*DpKWList);
}

void TSelfDefMode::ToDpBtnClick()
{
    // The entry is copied, not moved: the name stays in KWList, so its rule keeps the name at
    // OkClick.
    if (const QListWidgetItem *selected = SelectedEntry(*KWList))
        DpKWList->addItem(selected->text());
}

void TSelfDefMode::FromDpBtnClick()
{
    DeleteSelectedEntry(*DpKWList);
}

void TSelfDefMode::ClearBtnClick()
{
    // added_ is not cleared here. OkClick refuses an empty KWList, and once another keyword is
    // added, it empties the name of each earlier rule that is not listed again.
    KWList->clear();
    DpKWList->clear();
}

void TSelfDefMode::OkClick()
{
    if (KWList->count() == 0) {
        ShowMessage(QStringLiteral("Keyword null or error!"));
        return;
    }
    // The lists only take away: a name or a Duplicate flag is never given here.
    const QStringList keptNames = Entries(*KWList);
    const QStringList duplicateNames = Entries(*DpKWList);
    // Example: "if" and "for" were both added with Duplicate, then "for" was deleted from KWList
    // and "if" from DpKWList. "if" keeps its name but loses Duplicate; "for" keeps Duplicate but
    // its name becomes empty. Neither rule is removed, so the number and order of rules stay the
    // same. Matching is by whole name and case-sensitive, and rules with the same name share one
    // outcome.
    for (Keyword &rule : added_) {
        // Checked before the name may be cleared below, because this lookup needs the name as it
        // was added.
        if (!duplicateNames.contains(rule.Name))
            rule.Duplicate = false;
        if (!keptNames.contains(rule.Name))
            rule.Name.clear();
    }
    accept();
}

void TSelfDefMode::CancelClick()
{
    reject();
}

bool TSelfDefMode::eventFilter(QObject *watched, QEvent *event)
{
    // The cast relies on the type check: a KeyPress event is a QKeyEvent. Returning true stops the
    // event before it reaches the field.
    if (watched == EntKW && event->type() == QEvent::KeyPress)
        return EntKWKeyPress(static_cast<const QKeyEvent &>(*event));
    return QDialog::eventFilter(watched, event);
}

void TSelfDefMode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}

void TSelfDefMode::setEntKWColor(int32_t colorValue)
{
    // Stored for the next rule added, and shown as the field's text colour so that the two agree.
    // The constructor's call gives entKWColor_ its first value, before AddBtnClick can read it.
    entKWColor_ = colorValue;
    QPalette palette = EntKW->palette();
    palette.setColor(QPalette::Text, ColorFromValue(colorValue));
    EntKW->setPalette(palette);
}

std::optional<QColor> TSelfDefMode::MyColorDialog()
{
    // Kept apart from the field's colour: the dialog first opens with black, while the field
    // starts with the system's text colour. Cancelling leaves the remembered colour as it was.
    const std::optional<QColor> chosen = ActiveChoosers().color(this, myColorDialogColor_);
    if (chosen)
        myColorDialogColor_ = *chosen;
    return chosen;
}
