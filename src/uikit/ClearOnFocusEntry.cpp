/*
 * Filters the focus events of its line edits and decides by the focus reason whether to empty
 * them.
 */
#include "uikit/ClearOnFocusEntry.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>

ClearOnFocusEntry::ClearOnFocusEntry(std::initializer_list<QLineEdit *> fields, QObject *parent)
    : QObject(parent), fields_(fields)
{
    for (QLineEdit *field : fields_)
        field->installEventFilter(this);
}

bool ClearOnFocusEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto field = std::find(fields_.begin(), fields_.end(), watched);
        if (field != fields_.end()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool returning = reason == Qt::PopupFocusReason
                                   || (reason == Qt::ActiveWindowFocusReason && !awaitingFirstFocus_);
            // After dialogShown, a focus by window activation clears the field; the next such
            // focus finds the flag false and keeps the text.
            if (!returning)
                (*field)->clear();
            awaitingFirstFocus_ = false;
        }
    }
    // The base returns false, so the field still handles the event itself.
    return QObject::eventFilter(watched, event);
}
