/*
 * Runs keyword rules over a text and records the results as one comparable outcome, and makes up
 * random rules and texts for such runs. Analyse fills a rule table, applies it to an in-memory
 * document and collects the error, highlights, match counts and kept duplicate lines.
 * RandomDiffCase draws from fixed pieces through the generator it is given and no other source, so
 * the same generator state yields the same case again with the same standard library.
 */
#include "AnalysisDifferential.h"

#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"

#include <array>

AnalysisOutcome Analyse(const std::vector<DiffRule> &rules, const QString &text, LineSelection selection)
{
    KeywordRules table;
    for (const DiffRule &rule : rules) {
        Keyword keyword;
        keyword.Name = rule.name;
        keyword.Expression = rule.expression;
        keyword.Color = rule.color;
        keyword.Bold = rule.bold;
        keyword.Duplicate = rule.duplicate;
        keyword.FirstWord = rule.firstWord;
        table.AppendKeyword(std::move(keyword));
    }
    TextDocument document(text);
    AnalysisOutcome outcome;
    AnalysisResult result;
    try {
        // If this throws, the result stays empty, so the outcome has no counts or duplicate lines.
        // The highlights are read from the document either way.
        result = ApplyKeywords(table, document, selection);
    } catch (const AnalysisError &e) {
        outcome.error = e.message();
    }
    outcome.highlights = document.highlights();
    for (const KeywordMatches &matches : result.Matches) {
        outcome.counts.push_back(matches.MatchCount);
        QStringList kept;
        for (const QString &line : matches.DuplicateLines)
            kept << line;
        outcome.duplicateLines.push_back(kept);
    }
    return outcome;
}

namespace {

template <std::size_t N>
QString Pick(std::mt19937 &random, const std::array<const char16_t *, N> &pieces)
{
    // The distribution includes both bounds, hence N - 1.
    return QString::fromUtf16(pieces[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)]);
}

// Pieces of expressions: most the prefilter accepts, some it must refuse, a
// few Boost refuses (an invalid expression stops both runs alike).
constexpr std::array<const char16_t *, 49> ExpressionPieces = {
    u"abc",  u"bca",   u"(?<=a)", u"(?<!b)", u"{0,1}",
    u"a",    u"b",     u"ab",     u" ",     u"\\t",  u".",     u"[ab]",  u"[^a]",   u"[a-c]", u"[0-9]", u"\\s",
    u"\\S",  u"\\d",   u"\\w",    u"\\W",   u"\\b",  u"\\B",   u"\\<",   u"\\>",    u"^",     u"$",     u"(a|b)",
    u"(?:a|ba)", u"*", u"+",      u"?",     u"{1,2}", u"*?",   u"(?i)",  u"(?=a)",  u"(?!b)", u"é",     u"[é]",
    u"\\x41", u"A",    u"\\.",    u"-",     u"_",    u"(",     u")",     u"|",      u"\\1",   u"[[:alpha:]]", u"\\r",
};
constexpr std::array<const char16_t *, 16> NamePieces = {
    u"a", u"b", u"ab", u" ", u"A", u"é", u"1", u"-", u"_", u"\t", u"\u00c9", u"ba", u"a ", u" b", u"\u2028", u".",
};
// Carriage return, form feed and U+2028 occur inside lines here, while the lines themselves are
// joined by line feeds alone. U+212A, the Kelvin sign, lower-cases to a plain "k".
constexpr std::array<const char16_t *, 23> LinePieces = {
    u"abc", u"c", u"bca",
    u"a", u"b", u"ab", u"  ", u"A", u"é", u"1", u"23", u"-", u"_", u"\t", u"\r", u"\u00c9", u"ba",
    u"\u2028", u"\f", u".", u"aab", u"b a", u"\u212a",
};

QString Join(std::mt19937 &random, int most, const auto &pieces)
{
    QString text;
    // The count may be 0, so names, expressions and lines can all come out empty.
    const int count = std::uniform_int_distribution<int>(0, most)(random);
    for (int i = 0; i < count; ++i)
        text += Pick(random, pieces);
    return text;
}

} // namespace

DiffCase RandomDiffCase(std::mt19937 &random)
{
    // Draws 0 to 99, so 75 is true for 0 to 74. Each call uses up random numbers: adding, dropping
    // or moving one changes the cases that follow from a given seed.
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    DiffCase c;
    const int rules = std::uniform_int_distribution<int>(1, 8)(random);
    for (int k = 0; k < rules; ++k) {
        DiffRule rule;
        rule.name = Join(random, 2, NamePieces);
        if (chance(75))
            rule.expression = Join(random, 5, ExpressionPieces);
        // The drawn range starts at 1 because 0 is the value of a rule without a colour.
        rule.color = chance(50) ? std::uniform_int_distribution<int32_t>(1, 0xFFFFFF)(random) : 0;
        rule.bold = chance(50);
        rule.duplicate = chance(50);
        rule.firstWord = chance(25);
        c.rules.push_back(rule);
    }
    QStringList lines;
    const int lineCount = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < lineCount; ++i)
        lines << Join(random, 6, LinePieces);
    c.text = lines.join(u'\n');
    // Covers texts with and without a final line break: "a" and "b" give "a\nb" or "a\nb\n", and
    // no lines at all give an empty text or a lone break.
    if (chance(30))
        c.text += u'\n';
    return c;
}
