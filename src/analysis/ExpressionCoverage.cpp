/*
 * Reads a rule's expression once, left to right, to decide whether it can go to the prefilter, and
 * gathers what the prefilter needs. CheckExpressionCoverage narrows the text to ASCII; a Reader
 * then descends from alternation to sequence to atom and quantifier, and a group calls alternation
 * again. Each character taken is copied to the pattern, while top-level literals build runs of
 * which the longest is kept. The first failure stays in failed_, which the loops test so that
 * reading stops. A Reader serves one read(), as its position and output are not reset.
 */
#include "analysis/ExpressionCoverage.h"

#include <string_view>

namespace {

bool IsPrintableAscii(char16_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Metacharacters that both engines read as themselves when escaped.
constexpr std::string_view EscapedLiterals = ".*+?()[]{}|\\^$/-";
// Shorthand classes both engines define alike on ASCII.
constexpr std::string_view ShorthandClasses = "dDsSwW";

// A recursive-descent reader over the accepted syntax; it checks, copies and
// notes the longest literal, the matching is Hyperscan's and Boost's.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    ExpressionCoverage read()
    {
        alternation();
        // At the top level alternation() stops early without a failure only at a ")" that no group
        // opened.
        if (failed_.isEmpty() && pos_ != text_.size())
            fail(QStringLiteral("an unbalanced \")\""));
        if (!failed_.isEmpty())
            return {false, {}, {}, failed_};
        // An expression such as "abc" meets nothing that ends its run, so the last run must be
        // compared here.
        endRun();
        // With a top-level "|" no single text is in every match: "abc|def" gives no literal, but
        // its pattern can still be used.
        return {true, lookAround_ ? std::string() : out_, alternatives_ ? std::string() : literal_, {}};
    }

private:
    void alternation()
    {
        sequence();
        while (failed_.isEmpty() && peek() == '|') {
            alternatives_ = alternatives_ || depth_ == 0;
            take();
            sequence();
        }
    }

    void sequence()
    {
        bool any = false;
        while (failed_.isEmpty() && pos_ < text_.size() && peek() != '|' && peek() != ')') {
            const bool quantifiable = atom();
            if (failed_.isEmpty())
                quantifier(quantifiable);
            any = true;
        }
        if (!any)
            fail(QStringLiteral("an empty alternative or group"));
    }

    // Returns whether a quantifier may follow the atom read.
    bool atom()
    {
        // Cleared for each atom, so that a quantifier after a group, class or shorthand takes
        // nothing off the run.
        lastLiteral_ = false;
        const char c = take();
        if (c == '\\')
            return escape();
        if (c != '^' && c != '$' && c != '.' && c != '(' && c != '[' && c != ')' && c != ']'
            && c != '{' && c != '}' && c != '*' && c != '+' && c != '?') {
            addLiteral(c);
            return true;
        }
        endRun();
        switch (c) {
        case '^':
        case '$':
            return false;
        case '.':
            return true;
        case '(':
            return group();
        case '[':
            characterClass();
            return true;
        case ')':
        case ']':
        case '{':
        case '}':
            fail(QStringLiteral("a stray \"%1\"").arg(QChar(c)));
            return false;
        default:  // '*', '+' or '?'
            fail(QStringLiteral("a quantifier with nothing to repeat"));
            return false;
        }
    }

    // Returns whether a quantifier may follow: not after a look-around.
    bool group()
    {
        // While depth_ is above 0 addLiteral() does nothing, so text inside a group, which may be
        // optional or one of several alternatives, never enters the literal.
        ++depth_;
        bool lookAround = false;
        if (peek() == '?') {
            const std::string_view kind = text_.substr(pos_ + 1, 2);
            if (kind.starts_with(':')) {
                take();
                take();
            } else if (kind.starts_with('=') || kind.starts_with('!') || kind == "<=" || kind == "<!") {
                // An assertion only narrows what the text around it matches, so
                // that text's literal still holds; Hyperscan reads no look-around.
                lookAround = lookAround_ = true;
                // Takes "?=" or "?!" as two characters, "?<=" or "?<!" as three, leaving the
                // reader at the assertion's own expression.
                for (std::size_t n = kind.starts_with('<') ? 3 : 2; n > 0; --n)
                    take();
            } else {
                fail(QStringLiteral("a \"(?\" construct (options, named or atomic group)"));
                return false;
            }
        }
        alternation();
        --depth_;
        if (failed_.isEmpty() && peek() != ')')
            fail(QStringLiteral("an unclosed group"));
        else if (failed_.isEmpty())
            take();
        return !lookAround;
    }

    bool escape()
    {
        if (pos_ >= text_.size()) {
            fail(QStringLiteral("a trailing backslash"));
            return false;
        }
        const char c = text_[pos_];
        if (c == '<' || c == '>') {
            endRun();
            // Word start and end are word boundaries too; Hyperscan knows only \b.
            ++pos_;
            // The backslash is already in out_, and the "<" or ">" was skipped without take(), so
            // replacing the last character turns "\<ab" into "\bab".
            out_.replace(out_.size() - 1, 1, "\\b");
            return false;
        }
        take();
        if (c == 't' || EscapedLiterals.find(c) != std::string_view::npos) {
            addLiteral(c == 't' ? '\t' : c);
            return true;
        }
        endRun();
        if (c == 'b' || c == 'B')
            return false;
        if (ShorthandClasses.find(c) != std::string_view::npos)
            return true;
        fail(QStringLiteral("the escape \"\\%1\"").arg(QChar(c)));
        return false;
    }

    void characterClass()
    {
        if (peek() == '^')
            take();
        // A "]" right after "[" or "[^" does not close the class but is refused below, so an empty
        // class is never accepted.
        bool first = true;
        while (failed_.isEmpty()) {
            if (pos_ >= text_.size()) {
                fail(QStringLiteral("an unclosed class"));
                return;
            }
            const char c = take();
            if (c == ']' && !first)
                return;
            const bool last = peek() == ']';
            if (c == ']' || c == '[') {
                fail(QStringLiteral("a \"%1\" inside a class").arg(QChar(c)));
            } else if (c == '\\') {
                const char e = pos_ < text_.size() ? take() : '\0';
                if (e != 't' && ShorthandClasses.find(e) == std::string_view::npos
                    && EscapedLiterals.find(e) == std::string_view::npos)
                    fail(QStringLiteral("the escape \"\\%1\" inside a class").arg(QChar(e)));
            } else if (c == '-' && !first && !last) {
                // A "-" stands for itself only as the first or last character; "[a-c-e]" fails at
                // its second dash and "[\d-x]" at its only one.
                fail(QStringLiteral("a \"-\" that is no range inside a class"));
            } else if (peek() == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] != ']') {
                take();
                const char high = take();
                if (!IsAlnum(c) || !IsAlnum(high) || high < c)
                    fail(QStringLiteral("a range of a class that is not plain"));
            }
            first = false;
        }
    }

    void quantifier(bool quantifiable)
    {
        const char c = peek();
        if (c != '*' && c != '+' && c != '?' && c != '{')
            return;
        if (!quantifiable) {
            fail(QStringLiteral("a quantifier on an anchor or a word boundary"));
            return;
        }
        take();
        // A repeated character stays in every match at most once in a row with
        // its run, and an optional one not even that.
        const bool optional = c == '*' || c == '?' || (c == '{' && peek() == '0');
        // In "colou?r" the "u" may be missing, so the run "colou" shrinks to "colo" before it is
        // ended, and "r" starts a new one. A bound starting with 0 counts as optional too.
        if (lastLiteral_ && optional)
            run_.pop_back();
        // The run ends even when the character must occur: "abc+d" also matches "abccd", so "abc"
        // is held by every match but "abcd" is not.
        endRun();
        if (c == '{' && !bound())
            return;
        // This "?" makes the quantifier lazy, which changes how much is matched but not whether a
        // line matches.
        if (peek() == '?')
            take();
        if (peek() == '+')
            fail(QStringLiteral("a possessive quantifier"));
        else if (peek() == '*' || peek() == '?' || peek() == '{')
            fail(QStringLiteral("a quantifier on a quantifier"));
    }

    // {n}, {n,} or {n,m} with n <= m, the opening brace taken.
    bool bound()
    {
        // "{,3}" is refused because number() returns -1 without a digit; "{2,}" passes with high
        // set to low, as its missing upper limit needs no check.
        const int low = number();
        int high = low;
        if (low >= 0 && peek() == ',') {
            take();
            high = peek() == '}' ? low : number();
        }
        if (low < 0 || high < low || peek() != '}') {
            fail(QStringLiteral("a \"{\" that is no plain bound"));
            return false;
        }
        take();
        return true;
    }

    int number()
    {
        int value = -1;
        // Stopping once the value reaches 10000 keeps it within int. Of "123456" it reads 12345
        // and leaves the "6", which bound() then refuses because it is not "}".
        while (pos_ < text_.size() && IsDigit(text_[pos_]) && value < 10000)
            value = (value < 0 ? 0 : value * 10) + (take() - '0');
        return value;
    }

    // Characters at the top level that every match holds in a row.
    void addLiteral(char c)
    {
        if (depth_ > 0)
            return;
        // Since lastLiteral_ is set only together with this append, quantifier() never pops from
        // an empty run.
        run_ += c;
        lastLiteral_ = true;
    }

    void endRun()
    {
        // Of runs equally long the first is kept.
        if (run_.size() > literal_.size())
            literal_ = run_;
        run_.clear();
    }

    // The '\0' at the end cannot be confused with text, because only printable ASCII reaches the
    // reader.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // Callers must know that a character is left; peek() returning a real one is proof enough.
    char take()
    {
        out_ += text_[pos_];
        return text_[pos_++];
    }

    void fail(const QString &reason)
    {
        // Later failures may only follow from the first, so the first reason is the one reported.
        if (failed_.isEmpty())
            failed_ = reason;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // The expression as read, except that "\<" and "\>" have become "\b".
    std::string out_;
    QString failed_;
    int depth_ = 0;
    bool alternatives_ = false;
    bool lookAround_ = false;  // at the top level: no one literal is in every match
    bool lastLiteral_ = false;
    std::string run_;
    std::string literal_;
};

} // namespace

ExpressionCoverage CheckExpressionCoverage(const QString &expression)
{
    std::string ascii;
    ascii.reserve(expression.size());
    for (const QChar c : expression) {
        // A raw tab in the expression is refused here as well; a tab has to be written as "\t".
        if (!IsPrintableAscii(c.unicode()))
            return {false, {}, {}, QStringLiteral("a character outside printable ASCII")};
        ascii += static_cast<char>(c.unicode());
    }
    return Reader(ascii).read();
}
