/*
 * Builds a column of radio buttons and gives them their positions as ids in a QButtonGroup, so the
 * checked id doubles as the chosen index. With no items nothing is checked and ItemIndex() gives
 * -1.
 */
#include "tasks/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const char *objectName, const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    setObjectName(QLatin1String(objectName));
    auto *layout = new QVBoxLayout(this);
    for (int index = 0; index < items.size(); ++index) {
        auto *item = new QRadioButton(items[index]);
        item->setObjectName(QStringLiteral("%1Item%2").arg(QLatin1String(objectName)).arg(index));
        buttons_->addButton(item, index);
        layout->addWidget(item);
    }
    if (!items.isEmpty())
        Item(0)->setChecked(true);
}

int RadioGroup::ItemIndex() const
{
    return buttons_->checkedId();
}

QRadioButton *RadioGroup::Item(int index) const
{
    return static_cast<QRadioButton *>(buttons_->button(index));
}

void RadioGroup::OnChoice(std::function<void(int)> handler)
{
    // Choosing another item toggles two buttons: going from item 0 to item 2 reports (0, false)
    // and (2, true). Only the second reaches the handler.
    connect(buttons_, &QButtonGroup::idToggled, this, [handler = std::move(handler)](int index, bool checked) {
        if (checked)
            handler(index);
    });
}
