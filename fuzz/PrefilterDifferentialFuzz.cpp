// libFuzzer target for the analysis prefilter: the prefiltered engine and the
// engine that tries every rule on every line must leave the same highlights,
// counts, collected lines and error. The input is read two ways: as rules and a
// configuration written out (lines "EXPRESSION<TAB>NAME<TAB>OPTIONS" up to an
// empty line, then the configuration; OPTIONS letters b, d, f for bold,
// duplicate, first word), and as the seed of the tests' random case generator.
#include "AnalysisDifferential.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

DiffCase WrittenCase(const QString &input)
{
    DiffCase c;
    const qsizetype split = input.indexOf(QStringLiteral("\n\n"));
    const QString rules = split < 0 ? input : input.left(split);
    c.text = split < 0 ? QString() : input.mid(split + 2);
    for (const QString &line : rules.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        DiffRule rule{fields.value(1), fields.value(0)};
        const QString options = fields.value(2);
        rule.bold = options.contains(u'b');
        rule.duplicate = options.contains(u'd');
        rule.firstWord = options.contains(u'f');
        rule.color = rule.bold ? 255 : 0;
        c.rules.push_back(rule);
        if (c.rules.size() == 20)
            break;
    }
    return c;
}

void ExpectSame(const DiffCase &c)
{
    if (Analyse(c.rules, c.text, LineSelection::Prefiltered) == Analyse(c.rules, c.text, LineSelection::EveryLine))
        return;
    std::fprintf(stderr, "prefiltered and every-line runs differ\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ExpectSame(WrittenCase(QString::fromUtf8(bytes)));
    std::seed_seq seed(bytes.begin(), bytes.end());
    std::mt19937 random(seed);
    ExpectSame(RandomDiffCase(random));
    return 0;
}
