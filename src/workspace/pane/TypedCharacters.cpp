#include "workspace/pane/TypedCharacters.h"

#include <QKeyEvent>

QString TypedCharacters(const QKeyEvent &event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(13));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Delete:
        // Some platforms give Delete the text DEL; it edits, it types nothing.
        return {};
    default:
        break;
    }
    // Platforms differ in the text they give Ctrl+letter; the code is what is typed.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool controlOnly = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)
                             && !modifiers.testFlag(Qt::MetaModifier);
    if (controlOnly && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    return event.text();
}
