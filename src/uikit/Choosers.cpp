/*
 * Sends requests for a file or colour to Qt's standard dialogs unless a replacement has been set.
 */
#include "uikit/Choosers.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {

class SystemChoosers : public Choosers {
public:
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    }

    QString saveFileName(QWidget *parent, const QString &title, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, QString(), filter);
    }

    std::optional<QColor> color(QWidget *parent, const QColor &initial) override
    {
        const QColor chosen = QColorDialog::getColor(initial, parent);
        // QColorDialog reports a cancelled choice as an invalid colour.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }
};

// Returns a reference to the stored pointer so that SetChoosers can assign through it.
Choosers *&Replacement()
{
    static Choosers *replacement = nullptr;
    return replacement;
}

} // namespace

Choosers &ActiveChoosers()
{
    static SystemChoosers system;
    return Replacement() ? *Replacement() : system;
}

// Only the pointer is kept: the caller's object must outlive its use here.
void SetChoosers(Choosers *choosers)
{
    Replacement() = choosers;
}
