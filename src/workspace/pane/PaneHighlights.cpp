#include "workspace/pane/PaneHighlights.h"

#include "uikit/ColorValue.h"

#include <QFont>
#include <QHash>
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

    static Line of(const QTextBlock &block) { return {block, block.position(), block.position() + block.length() - 1}; }
};

// Finds the lines that hold positions asked mostly in text order: a block's
// position costs a search of the document, its length and successor do not.
class PaneHighlights::Lines {
public:
    explicit Lines(const QTextDocument &document) : document_(document) {}

    const Line &holding(int position)
    {
        constexpr int LongestWalk = 64;
        if (line_.block.isValid() && position >= line_.start) {
            for (int step = 0; position > line_.end && step < LongestWalk && line_.block.next().isValid(); ++step) {
                const QTextBlock next = line_.block.next();
                line_ = {next, line_.end + 1, line_.end + next.length()};
            }
            if (position <= line_.end)
                return line_;
        }
        line_ = Line::of(document_.findBlock(position));
        return line_;
    }

private:
    const QTextDocument &document_;
    Line line_;
};

// One character format per look, shared by all its ranges.
class PaneHighlights::Formats {
public:
    const QTextCharFormat &of(const Look &look)
    {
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
        return *found;
    }

private:
    QHash<quint64, QTextCharFormat> formats_;
};

void PaneHighlights::Look::paint(const Paint &paint)
{
    bold = bold || paint.bold;
    if (paint.color != 0)
        color = paint.color;
}

PaneHighlights::PaneHighlights(QTextDocument &document)
    : document_(document),
      edits_(QObject::connect(&document, &QTextDocument::contentsChange,
                              [this](int position, int removed, int added) { follow(position, removed, added); }))
{
}

PaneHighlights::~PaneHighlights()
{
    QObject::disconnect(edits_);
}

void PaneHighlights::add(const std::vector<Paint> &paints)
{
    // The paints cut at line breaks, each with its line.
    struct Piece {
        Line line;
        int start;
        int end;
        const Paint *paint;
    };
    std::vector<Piece> pieces;
    pieces.reserve(paints.size());
    const int textEnd = document_.characterCount() - 1;
    Lines lines(document_);
    for (const Paint &paint : paints) {
        if (!paint.bold && paint.color == 0)
            continue;
        const int end = std::min(paint.start + paint.length, textEnd);
        for (int start = std::max(paint.start, 0); start < end;) {
            const Line &line = lines.holding(start);
            if (start < line.end)
                pieces.push_back({line, start, std::min(end, line.end), &paint});
            start = line.end + 1;
        }
    }
    if (pieces.empty())
        return;
    // The analysis paints line by line; the order within a line is what counts.
    const auto byLine = [](const Piece &a, const Piece &b) { return a.line.start < b.line.start; };
    if (!std::is_sorted(pieces.begin(), pieces.end(), byLine))
        std::stable_sort(pieces.begin(), pieces.end(), byLine);

    std::vector<Span> merged;
    merged.reserve(spans_.size() + pieces.size());
    std::vector<Line> paintedLines;
    auto old = spans_.cbegin();
    std::vector<Look> looks;
    for (auto piece = pieces.cbegin(); piece != pieces.cend();) {
        const Line line = piece->line;
        while (old != spans_.cend() && old->start < line.start)
            merged.push_back(*old++);
        looks.assign(line.end - line.start, Look{});
        for (; old != spans_.cend() && old->start < line.end; ++old)
            std::fill(looks.begin() + (old->start - line.start), looks.begin() + (old->end - line.start), old->look);
        for (; piece != pieces.cend() && piece->line.start == line.start; ++piece) {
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
        paintedLines.push_back(line);
    }
    merged.insert(merged.end(), old, spans_.cend());
    spans_ = std::move(merged);

    // Only painted lines get formats: a layout made for every line would cost memory for nothing.
    Formats formats;
    SpanIterator span = spans_.cbegin();
    for (const Line &line : paintedLines) {
        span = std::lower_bound(span, spans_.cend(), line.start, [](const Span &s, int p) { return s.start < p; });
        span = showLine(line, span, formats);
    }
    document_.markContentsDirty(paintedLines.front().start, paintedLines.back().end + 1 - paintedLines.front().start);
}

void PaneHighlights::clear()
{
    if (spans_.empty())
        return;
    const std::vector<Span> shown = std::move(spans_);
    spans_.clear();
    Lines lines(document_);
    int from = -1;
    int to = -1;
    for (const Span &span : shown) {
        if (span.start <= to)
            continue;
        const Line &line = lines.holding(span.start);
        line.block.layout()->clearFormats();
        from = from < 0 ? line.start : from;
        to = line.end;
    }
    document_.markContentsDirty(from, to + 1 - from);
}

void PaneHighlights::follow(int position, int removed, int added)
{
    if (spans_.empty())
        return;
    const int removedEnd = position + removed;
    const int shift = added - removed;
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
    for (; after != spans_.end() && after->start < removedEnd; ++after) {
        const Span &span = *after;
        const bool holdsTheChange = span.start < position && span.end > removedEnd;
        if (holdsTheChange && onOneLine) {
            cut.push_back({span.start, span.end + shift, span.look});
            continue;
        }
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

    // Lines between the first and the last hold only new text, which has no formats yet.
    Formats formats;
    const auto firstSpanOf = [this](const Line &line) {
        return std::lower_bound(spans_.cbegin(), spans_.cend(), line.start,
                                [](const Span &s, int p) { return s.end <= p; });
    };
    showLine(firstLine, firstSpanOf(firstLine), formats);
    if (!onOneLine)
        showLine(lastLine, firstSpanOf(lastLine), formats);
    document_.markContentsDirty(firstLine.start, lastLine.end + 1 - firstLine.start);
}

PaneHighlights::SpanIterator PaneHighlights::showLine(const Line &line, SpanIterator span, Formats &formats)
{
    QList<QTextLayout::FormatRange> ranges;
    for (; span != spans_.cend() && span->start < line.end; ++span)
        ranges.append({span->start - line.start, span->end - span->start, formats.of(span->look)});
    line.block.layout()->setFormats(ranges);
    return span;
}
