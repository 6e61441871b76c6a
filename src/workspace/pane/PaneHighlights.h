#pragma once

#include <QMetaObject>

#include <cstdint>
#include <vector>

class QTextDocument;

// The analysis's bold and colours over the pane's text. They are for display
// only, so they live beside the document, in the layouts of its lines: they
// never become an undo step, never reach the copied text, and appear at once
// for a whole run. They follow the text through edits: a range loses what is
// deleted from it, grows by what is typed inside it, and goes with the text it
// covers when the text is replaced.
class PaneHighlights {
public:
    // One highlight of the analysis: bold is added, a colour other than 0
    // replaces the colour.
    struct Paint {
        int start;
        int length;
        bool bold;
        int32_t color;
    };

    explicit PaneHighlights(QTextDocument &document);
    ~PaneHighlights();
    PaneHighlights(const PaneHighlights &) = delete;
    PaneHighlights &operator=(const PaneHighlights &) = delete;

    // Shows the paints in the order given over what is shown already: the later
    // colour wins, bold accumulates.
    void add(const std::vector<Paint> &paints);
    void clear();

private:
    struct Look {
        bool bold = false;
        int32_t color = 0;

        bool operator==(const Look &) const = default;
        bool isPlain() const { return !bold && color == 0; }
        void paint(const Paint &paint);
    };
    // A run of characters with one look, never across a line break.
    struct Span {
        int start;
        int end;
        Look look;
    };

    struct Line;
    class Lines;
    class Formats;
    using SpanIterator = std::vector<Span>::const_iterator;

    void follow(int position, int removed, int added);
    // Gives the line's layout the formats of its spans, the first of which is
    // at or after `span`; returns the span after them.
    SpanIterator showLine(const Line &line, SpanIterator span, Formats &formats);

    QTextDocument &document_;
    // In text order, not overlapping.
    std::vector<Span> spans_;
    QMetaObject::Connection edits_;
};
