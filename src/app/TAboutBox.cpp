/*
 * Builds the whole dialog in its constructor: a sunken panel with the icon and the texts in a
 * grid, and below it a default button that accepts the dialog. The widgets belong to their Qt
 * parents, so nothing is deleted by hand.
 */
#include "app/TAboutBox.h"

#include "workspace/WorkspaceIcons.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Tessaly"));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    auto *icon = new QLabel(panel);
    icon->setPixmap(CommandIcon(20).pixmap(48, 48));
    auto *product = new QLabel(QStringLiteral("Tessaly"), panel);
    QFont bold = product->font();
    bold.setBold(true);
    // Scales the label's own font, so the heading follows the desktop's font size: 10 points
    // become 14.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    product->setFont(bold);
    auto *maker = new QLabel(tr("The Tessaly developers"), panel);
    auto *version = new QLabel(QStringLiteral("Version 1.0.0"), panel);
    auto *notice = new QLabel(tr("Copyright \u00a9 2026 The Tessaly developers.\nAll rights reserved."), panel);

    auto *panelLayout = new QGridLayout(panel);
    // The icon spans the three rows of product, maker and version; the notice takes both columns
    // below them.
    panelLayout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    panelLayout->addWidget(product, 0, 1);
    panelLayout->addWidget(maker, 1, 1);
    panelLayout->addWidget(version, 2, 1);
    panelLayout->addWidget(notice, 3, 0, 1, 2);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
