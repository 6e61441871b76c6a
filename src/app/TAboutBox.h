#pragma once

#include <QDialog>

// The About box: icon, product name, maker, version and a short legal notice.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};
