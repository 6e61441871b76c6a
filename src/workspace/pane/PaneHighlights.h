#pragma once

#include <QMetaObject>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTextDocument;

// The analysis's bold and colours over the pane's text. They are for display
// only, so they live beside the document, in the layouts of its lines: they
// never become an undo step, never reach the copied text, and appear at once
// for a whole run. They follow the text through edits: a range loses what is
// deleted from it, grows by what is typed inside it, and goes with the text it
// covers when the text is replaced.
//
// Only the lines in view get their formats, when a run ends and again just
// before the pane paints them, so showing a run over a long text costs about
// what it costs over a screenful.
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

    explicit PaneHighlights(QPlainTextEdit &pane);
    ~PaneHighlights();
    PaneHighlights(const PaneHighlights &) = delete;
    PaneHighlights &operator=(const PaneHighlights &) = delete;

    // Shows the paints in the order given over what is shown already: the later
    // colour wins, bold accumulates. `lines` are the text's lines as the
    // document holds them now (one per block), which bound the paints.
    void add(const std::vector<Paint> &paints, const QStringList &lines);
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
    class Formats;
    class PaintWatch;

    void follow(int position, int removed, int added);
    // Gives the lines in view the formats of their spans where they lack them.
    void showLinesInView();
    // Gives the line's layout the formats of its spans, whatever it had.
    void showLine(const Line &line, Formats &formats);

    QPlainTextEdit &pane_;
    QTextDocument &document_;
    // In text order, not overlapping.
    std::vector<Span> spans_;
    // A line's user state holds the generation of the spans its layout shows
    // (-1: none); a new set of spans makes every line's formats out of date.
    int generation_ = 0;
    // Whether some line's layout may hold formats, which clearing must remove.
    bool anyLineShown_ = false;
    QMetaObject::Connection edits_;
    std::unique_ptr<PaintWatch> paintWatch_;
};
