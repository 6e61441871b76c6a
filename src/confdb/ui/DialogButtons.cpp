#include "confdb/ui/DialogButtons.h"

#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton *DialogButton(const char *objectName, const QString &caption)
{
    auto *button = NamedWidget<QPushButton>(objectName, caption);
    button->setFixedSize(75, 25);
    return button;
}

QHBoxLayout *ButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}
