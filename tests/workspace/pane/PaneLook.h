#pragma once

#include "workspace/pane/ConfigPane.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <optional>
#include <ostream>

// How one character of the pane looks: what the analysis may change.
struct CharLook {
    bool bold = false;
    std::optional<QColor> color;

    bool operator==(const CharLook &) const = default;
};

inline void PrintTo(const CharLook &look, std::ostream *out)
{
    *out << (look.bold ? "bold" : "regular") << ", "
         << (look.color ? look.color->name().toStdString() : std::string("no colour"));
}

// The character's own format with its line's display formats over it, in
// their order: what the pane paints.
inline CharLook LookAt(const ConfigPane &pane, int position)
{
    const QTextBlock block = pane.document()->findBlock(position);
    QTextCharFormat format;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            format = fragment.charFormat();
    }
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            format.merge(range.format);
    }
    CharLook look;
    look.bold = format.fontWeight() >= QFont::Bold;
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        look.color = format.foreground().color();
    return look;
}

// True when no character of the pane is bold or coloured.
inline bool AllPlain(const ConfigPane &pane)
{
    const int length = pane.document()->characterCount() - 1;
    for (int position = 0; position < length; ++position) {
        if (LookAt(pane, position) != CharLook{})
            return false;
    }
    return true;
}

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
