/*
 * Keeps bold and colour as a sorted list of character spans and copies them into the layouts of
 * lines as these come into view. A batch is merged into the list, an edit shifts or cuts the spans
 * it touches, and clearing empties the list and the layouts. A block's user state records which
 * generation of spans its layout shows, so lines that are up to date are skipped. The event filter
 * refreshes the lines in view ahead of a paint event, which is how lines reached by scrolling get
 * their formats.
 */
#include "workspace/pane/PaneHighlights.h"

#include "uikit/ColorValue.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

// A text line with its bounds: `end` is the position of its line break.
struct PaneHighlights::Line {
    QTextBlock block;
    int start = 0;
    int end = -1;

    // A block's length counts its separator, hence the - 1: a block at 3 holding "c" has length 2
    // and gives the bounds 3 to 4. An empty line has equal bounds.
    static Line of(const QTextBlock &block) { return {block, block.position(), block.position() + block.length() - 1}; }
};

// One character format per look, shared by all its ranges.
class PaneHighlights::Formats {
public:
    const QTextCharFormat &of(const Look &look)
    {
        // Bold takes bit 32, above the 32 bits of the colour, so two different looks cannot share
        // a key. The cast to unsigned keeps a negative colour from spilling into the bold bit.
        const quint64 key = (quint64(look.bold) << 32) | quint32(look.color);
        auto found = formats_.find(key);
        if (found == formats_.end()) {
            QTextCharFormat format;
            if (look.bold)
                format.setFontWeight(QFont::Bold);
            if (look.color != 0)
                format.setForeground(ColorFromValue(look.color));
            found = formats_.insert(key, format);
        }
        // The reference holds only until another look is inserted; showLine copies the format at
        // once.
        return *found;
    }

private:
    QHash<quint64, QTextCharFormat> formats_;
};

// Brings the lines in view up to date before the pane paints them.
class PaneHighlights::PaintWatch : public QObject {
public:
    explicit PaintWatch(PaneHighlights &highlights) : highlights_(highlights) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            highlights_.showLinesInView();
        // False passes the event on, so the viewport still paints itself.
        return false;
    }

private:
    PaneHighlights &highlights_;
};

void PaneHighlights::Look::paint(const Paint &paint)
{
    bold = bold || paint.bold;
    if (paint.color != 0)
        color = paint.color;
}

PaneHighlights::PaneHighlights(QPlainTextEdit &pane)
    : pane_(pane),
      document_(*pane.document()),
      edits_(QObject::connect(&document_, &QTextDocument::contentsChange,
                              [this](int position, int removed, int added) { follow(position, removed, added); })),
      paintWatch_(std::make_unique<PaintWatch>(*this))
{
    pane.viewport()->installEventFilter(paintWatch_.get());
}

PaneHighlights::~PaneHighlights()
{
    // The connection has no receiver object whose end would cut it, so a document that outlives
    // this object would otherwise call follow on a destroyed one.
    QObject::disconnect(edits_);
}

void PaneHighlights::add(const std::vector<Paint> &paints, const QStringList &lines)
{
    // A line's bounds: `end` is the position of its line break.
    struct Bounds {
        int start;
        int end;
    };
    std::vector<Bounds> bounds;
    bounds.reserve(lines.size());
    // Each line starts one past the break of the line before: "ab" and "c" give the bounds 0 to 2
    // and 3 to 4.
    for (int start = 0; const QString &line : lines) {
        bounds.push_back({start, start + static_cast<int>(line.size())});
        start = bounds.back().end + 1;
    }
    if (bounds.empty())
        return;

    // The paints cut at line breaks, each with its line.
    struct Piece {
        int line;
        int start;
        int end;
        const Paint *paint;
    };
    std::vector<Piece> pieces;
    pieces.reserve(paints.size());
    const int textEnd = bounds.back().end;
    // The analysis paints in text order, so the line is mostly the last one or a little further.
    int line = 0;
    // Walks at most 64 lines on from the last line found, then falls back to a binary search for
    // the last line that starts at or before the position. The position must not be negative, or
    // the search would yield index -1. A position on a line break belongs to the line it ends.
    const auto lineHolding = [&](int position) {
        constexpr int LongestWalk = 64;
        if (position >= bounds[line].start) {
            const int last = std::min(line + LongestWalk, static_cast<int>(bounds.size()) - 1);
            while (line < last && position > bounds[line].end)
                ++line;
            if (position <= bounds[line].end)
                return line;
        }
        const auto after = std::upper_bound(bounds.cbegin(), bounds.cend(), position,
                                            [](int p, const Bounds &b) { return p < b.start; });
        line = static_cast<int>(after - bounds.cbegin()) - 1;
        return line;
    };
    for (const Paint &paint : paints) {
        if (!paint.bold && paint.color == 0)
            continue;
        const int end = std::min(paint.start + paint.length, textEnd);
        // With lines at 0 to 2 and 3 to 4, a paint of length 3 from 1 becomes the pieces 1 to 2
        // and 3 to 4. A start on the break itself adds no piece, and the loop goes on with the
        // next line.
        for (int start = std::max(paint.start, 0); start < end;) {
            const int index = lineHolding(start);
            const Bounds &holding = bounds[index];
            if (start < holding.end)
                pieces.push_back({index, start, std::min(end, holding.end), &paint});
            start = holding.end + 1;
        }
    }
    if (pieces.empty())
        return;
    // The order within a line is what counts.
    const auto byLine = [](const Piece &a, const Piece &b) { return a.line < b.line; };
    // The merge below walks pieces and old spans forward together, so the pieces must be in line
    // order. The sort has to be stable: within a line the later paint must still come later for
    // its colour to win.
    if (!std::is_sorted(pieces.begin(), pieces.end(), byLine))
        std::stable_sort(pieces.begin(), pieces.end(), byLine);

    std::vector<Span> merged;
    merged.reserve(spans_.size() + pieces.size());
    auto old = spans_.cbegin();
    std::vector<Look> looks;
    for (auto piece = pieces.cbegin(); piece != pieces.cend();) {
        const Bounds line = bounds[piece->line];
        while (old != spans_.cend() && old->start < line.start)
            merged.push_back(*old++);
        // A single piece on a line without old spans is a finished span already, which spares the
        // character-by-character merge.
        const bool alone = (piece + 1 == pieces.cend() || (piece + 1)->line != piece->line)
                           && (old == spans_.cend() || old->start >= line.end);
        if (alone) {
            Look look;
            look.paint(*piece->paint);
            merged.push_back({piece->start, piece->end, look});
            ++piece;
            continue;
        }
        // One look per character of the line: old spans are laid down first, then the pieces over
        // them, and equal neighbours are joined again. With an old coloured span 10 to 14 and a
        // bold piece 12 to 16, the result is 10 to 12 coloured, 12 to 14 bold and coloured, 14 to
        // 16 bold.
        looks.assign(line.end - line.start, Look{});
        for (; old != spans_.cend() && old->start < line.end; ++old)
            std::fill(looks.begin() + (old->start - line.start), looks.begin() + (old->end - line.start), old->look);
        for (const int paintedLine = piece->line; piece != pieces.cend() && piece->line == paintedLine; ++piece) {
            for (int position = piece->start; position < piece->end; ++position)
                looks[position - line.start].paint(*piece->paint);
        }
        for (int run = 0; run < static_cast<int>(looks.size());) {
            int runEnd = run + 1;
            while (runEnd < static_cast<int>(looks.size()) && looks[runEnd] == looks[run])
                ++runEnd;
            if (!looks[run].isPlain())
                merged.push_back({line.start + run, line.start + runEnd, looks[run]});
            run = runEnd;
        }
    }
    merged.insert(merged.end(), old, spans_.cend());
    spans_ = std::move(merged);
    // Lines out of view keep their old formats under the old number and are refreshed once they
    // come into view.
    ++generation_;
    showLinesInView();
}

void PaneHighlights::clear()
{
    spans_.clear();
    ++generation_;
    // Without this flag each call would walk all the blocks, even when no layout holds formats.
    if (!anyLineShown_)
        return;
    anyLineShown_ = false;
    // Lines shown once keep their formats until now, in view or not.
    int from = -1;
    int to = -1;
    for (QTextBlock block = document_.firstBlock(); block.isValid(); block = block.next()) {
        if (block.userState() < 0)
            continue;
        block.setUserState(-1);
        block.layout()->clearFormats();
        const Line line = Line::of(block);
        from = from < 0 ? line.start : from;
        to = line.end + 1;
    }
    if (from >= 0)
        document_.markContentsDirty(from, to - from);
}

void PaneHighlights::follow(int position, int removed, int added)
{
    if (spans_.empty())
        return;
    // This position counts in the text before the edit, as the spans still do; the lines looked up
    // below are those of the text after it.
    const int removedEnd = position + removed;
    const int shift = added - removed;
    // The character count includes the last block's separator, so this is the last position that
    // has a block. The clamps below keep the lookups from giving an invalid one.
    const int textEnd = document_.characterCount() - 1;
    const Line firstLine = Line::of(document_.findBlock(std::min(position, textEnd)));
    const Line lastLine = Line::of(document_.findBlock(std::min(position + added, textEnd)));
    // Text put inside a span joins it while the span stays on one line.
    const bool onOneLine = firstLine.start == lastLine.start;

    // From the first span that reaches past `position`, those that start in the
    // removed text or hold the change are cut, the rest move with the text after it.
    const auto first = std::lower_bound(spans_.begin(), spans_.end(), position,
                                        [](const Span &s, int p) { return s.end <= p; });
    auto after = first;
    std::vector<Span> cut;
    // Text typed exactly at a span's start or end stays outside it: a span ending at the position
    // is not reached by the search, and one starting there moves along whole.
    for (; after != spans_.end() && after->start < removedEnd; ++after) {
        const Span &span = *after;
        const bool holdsTheChange = span.start < position && span.end > removedEnd;
        if (holdsTheChange && onOneLine) {
            cut.push_back({span.start, span.end + shift, span.look});
            continue;
        }
        // The parts before and after the change survive, and the new text between them stays
        // plain. If three characters with a line break go in at 7, a span 5 to 10 becomes 5 to 7
        // and 10 to 13, so no span crosses a line.
        if (span.start < position)
            cut.push_back({span.start, position, span.look});
        if (span.end > removedEnd)
            cut.push_back({position + added, span.end + shift, span.look});
    }
    for (auto moved = after; moved != spans_.end(); ++moved) {
        moved->start += shift;
        moved->end += shift;
    }
    spans_.insert(spans_.erase(first, after), cut.begin(), cut.end());

    // Lines between the first and the last hold only new text, which has no
    // formats yet; the lines the edit brings into view are shown when painted.
    Formats formats;
    showLine(firstLine, formats);
    if (!onOneLine)
        showLine(lastLine, formats);
    document_.markContentsDirty(firstLine.start, lastLine.end + 1 - firstLine.start);
}

void PaneHighlights::showLinesInView()
{
    if (spans_.empty() && !anyLineShown_)
        return;
    const QTextBlock top = pane_.cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock bottom = pane_.cursorForPosition(QPoint(0, pane_.viewport()->height())).block();
    Formats formats;
    int from = -1;
    int to = -1;
    for (QTextBlock block = top; block.isValid(); block = block.next()) {
        if (block.userState() != generation_) {
            const Line line = Line::of(block);
            const bool hadFormats = block.userState() >= 0;
            showLine(line, formats);
            // Marking a line dirty asks for a new paint, and this runs ahead of paints. Lines
            // plain before and after are therefore left out, or painting would keep causing
            // itself.
            if (hadFormats || block.userState() >= 0) {
                from = from < 0 ? line.start : from;
                to = line.end + 1;
            }
        }
        if (block == bottom)
            break;
    }
    if (from >= 0)
        document_.markContentsDirty(from, to - from);
}

void PaneHighlights::showLine(const Line &line, Formats &formats)
{
    // Spans are sorted and do not overlap, so their ends ascend too and a binary search finds the
    // first one reaching past the line's start.
    auto span = std::lower_bound(spans_.cbegin(), spans_.cend(), line.start,
                                 [](const Span &s, int p) { return s.end <= p; });
    QList<QTextLayout::FormatRange> ranges;
    // Layout formats count from the start of the line: a span 12 to 16 in a line at 10 becomes
    // start 2, length 4.
    for (; span != spans_.cend() && span->start < line.end; ++span)
        ranges.append({span->start - line.start, span->end - span->start, formats.of(span->look)});
    QTextBlock block = line.block;
    if (ranges.isEmpty() && block.userState() < 0)
        return;
    block.layout()->setFormats(ranges);
    block.setUserState(ranges.isEmpty() ? -1 : generation_);
    anyLineShown_ = anyLineShown_ || !ranges.isEmpty();
}
