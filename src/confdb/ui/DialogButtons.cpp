/*
 * Builds the fixed-size buttons, the button row and the starting size that the dialogs share.
 */
#include "confdb/ui/DialogButtons.h"

#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

QPushButton *DialogButton(const char *objectName, const QString &caption)
{
    auto *button = NamedWidget<QPushButton>(objectName, caption);
    button->setFixedSize(75, 25);
    return button;
}

QHBoxLayout *ButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    // This stretch and the one after the buttons take equal shares of the spare width, which keeps
    // the buttons centred.
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

void SetInitialSize(QWidget &window, const QSize &size)
{
    window.resize(size);
    // The starting size is also the smallest, so the content is never squeezed below it.
    window.setMinimumSize(size);
}
