/*
 * Runs a table of keyword rules over the lines of a document, highlighting, counting and
 * collecting what matches, then shows the outcome as a tree. RunAnalysis drives it: ApplyKeywords
 * produces the AnalysisResult and FillDocumentTree builds the nodes from it. A rule's index in the
 * keyword table ties everything together, since the compiled expressions, the matches and the
 * statistics all use the same slot. Failures to compile or search an expression leave as
 * AnalysisError, so the tree step is then never reached.
 */
#include "analysis/AnalysisEngine.h"

#include "analysis/AnalysisError.h"
#include "analysis/LineCandidates.h"

#include <boost/regex.hpp>

#include <optional>
#include <vector>

namespace {

// A rule's expression, compiled the first time the rule meets a line.
class CompiledExpression {
public:
    explicit CompiledExpression(const Keyword &keyword) : keyword_(keyword) {}

    // Compiling waits for the first call, so a rule whose expression is never tried reports no
    // error, however malformed it is.
    bool matches(const std::wstring &line, int lineIndex)
    {
        if (!regex_)
            compile();
        try {
            return boost::regex_search(line.begin(), line.end(), *regex_, boost::match_default);
        } catch (const std::exception &e) {
            throw AnalysisError(QStringLiteral("The regular expression \"%1\" failed on line %2: %3")
                                    .arg(keyword_.Expression)
                                    .arg(lineIndex + 1)
                                    .arg(QString::fromLocal8Bit(e.what())));
        }
    }

private:
    void compile()
    {
        try {
            regex_.emplace(keyword_.Expression.toStdWString(), boost::regex_constants::normal);
        } catch (const std::exception &e) {
            throw AnalysisError(QStringLiteral("Invalid regular expression \"%1\" of keyword \"%2\": %3")
                                    .arg(keyword_.Expression, keyword_.Name, QString::fromLocal8Bit(e.what())));
        }
    }

    // Refers to the entry in the keyword table, which therefore has to outlive this object.
    const Keyword &keyword_;
    std::optional<boost::wregex> regex_;
};

// The line as the wide string the expressions search, converted at most once.
class WideLine {
public:
    const std::wstring &of(const QString &line)
    {
        if (!valid_) {
            // The UTF-16 length is an upper bound. Where wchar_t has 32 bits a surrogate pair
            // becomes one character, so a letter plus an emoji is sized 3 and then cut to 2.
            text_.resize(line.size());
            text_.resize(line.toWCharArray(text_.data()));
            valid_ = true;
        }
        return text_;
    }
    // Needed before each new line, or the expressions would go on searching the previous one. The
    // buffer stays allocated for reuse.
    void reset() { valid_ = false; }

private:
    std::wstring text_;
    bool valid_ = false;
};

// The document's highlight batch, closed however the run ends.
class HighlightBatch {
public:
    explicit HighlightBatch(Document &document) : document_(document) { document_.beginHighlights(); }
    ~HighlightBatch() { document_.endHighlights(); }
    HighlightBatch(const HighlightBatch &) = delete;
    HighlightBatch &operator=(const HighlightBatch &) = delete;

private:
    Document &document_;
};

} // namespace

AnalysisResult ApplyKeywords(const KeywordRules &rules, Document &document, LineSelection selection,
                             const MatchObserver &onMatch)
{
    const std::vector<Keyword> &table = rules.KeywordTable();
    const int ruleCount = rules.KeywordCount();
    std::vector<CompiledExpression> expressions;
    expressions.reserve(table.size());
    for (const Keyword &keyword : table)
        expressions.emplace_back(keyword);
    AnalysisResult result;
    // Each rule gets a slot even if it never matches, so index k stays valid in the loops below.
    result.Matches.resize(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        result.Matches[k].Name = table[k].Name;

    const HighlightBatch batch(document);
    const int lines = document.lineCount();
    std::vector<QString> text;
    text.reserve(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        text.push_back(document.line(i));
    const LineCandidates candidates = selection == LineSelection::Prefiltered
                                          ? LineCandidates::Prefiltered(text, rules)
                                          : LineCandidates::EveryRule(lines, ruleCount);

    WideLine wide;
    // Offset of the current line in the whole text. With lines "ab" and "cde" the second starts at
    // 3, so a name found at column 1 there is highlighted from 4.
    int lineStart = 0;
    for (int i = 0; i < lines; ++i) {
        const QString &line = text[static_cast<std::size_t>(i)];
        wide.reset();
        // Only rules that can match the line meet it, still in table order.
        candidates.rulesOf(i).forEach([&](int k) {
            const Keyword &keyword = table[static_cast<std::size_t>(k)];
            // The expression decides first, so the name is searched only in lines that match.
            if (!keyword.Expression.isEmpty() && !expressions[static_cast<std::size_t>(k)].matches(wide.of(line), i))
                return;
            // An empty name is never found in a line (indexOf would say 0).
            const qsizetype found = keyword.Name.isEmpty() ? -1 : line.indexOf(keyword.Name);
            // Without an expression the name alone decides, so a rule with neither never matches.
            if (keyword.Expression.isEmpty() && found < 0)
                return;
            // A missing name gives -1, so this also drops lines that only the expression matched.
            if (keyword.FirstWord && found != 0)
                return;
            // A match whose name is not in the line has nothing to highlight.
            if (found >= 0)
                document.highlight(lineStart + static_cast<int>(found), static_cast<int>(keyword.Name.size()),
                                   keyword.Bold, keyword.Color);
            KeywordMatches &matches = result.Matches[static_cast<std::size_t>(k)];
            // Past the collection's capacity lines are still counted, no longer kept.
            if (keyword.Duplicate && matches.MatchCount < Keyword::MaxDuplicateLines)
                matches.DuplicateLines.push_back(line);
            // Counted after the capacity test, which needs the number of earlier matches.
            ++matches.MatchCount;
            if (onMatch)
                onMatch(k, i, found, found < 0 ? 0 : keyword.Name.size());
        });
        lineStart += static_cast<int>(line.size()) + 1;
    }

    result.StatTable.reserve(table.size());
    // Rules without Sum get a default entry instead of being left out, which keeps the slots
    // aligned with Matches.
    for (std::size_t k = 0; k < table.size(); ++k)
        result.StatTable.push_back(table[k].Sum ? StatEntry{table[k].Name, result.Matches[k].MatchCount} : StatEntry{});
    return result;
}

void FillDocumentTree(const Document &document, const AnalysisResult &result, Tree &tree, const QString &modeCaption)
{
    if (document.isEmpty())
        return;
    tree.removeAllNodes();
    const Tree::NodeId root = tree.addRoot(modeCaption);
    for (const KeywordMatches &matches : result.Matches) {
        if (matches.MatchCount == 0)
            continue;
        const Tree::NodeId node = tree.addChild(root, matches.Name);
        for (const QString &collected : matches.DuplicateLines) {
            // An empty line collected ends the list, as an empty slot always did.
            if (collected.isEmpty())
                break;
            tree.addChild(node, collected);
        }
    }
}

AnalysisResult RunAnalysis(const KeywordRules &rules, Document &document, Tree &tree, const QString &modeCaption)
{
    AnalysisResult result = ApplyKeywords(rules, document);
    FillDocumentTree(document, result, tree, modeCaption);
    // The same condition as in FillDocumentTree, so the root is expanded only when this run has
    // built one.
    if (!document.isEmpty())
        tree.expandRoot();
    return result;
}
