#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons, one item always chosen, the first at
// the start; items are stacked top to bottom.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const char *objectName, const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int ItemIndex() const;
    QRadioButton *Item(int index) const;
    // Called with the new index whenever another item becomes chosen, by the
    // user or by code.
    void OnChoice(std::function<void(int)> handler);

private:
    QButtonGroup *buttons_;
};
