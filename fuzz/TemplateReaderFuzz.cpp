// libFuzzer target for the script template reader and the analysis engine: any
// template bytes either fail with an AnalysisError or give rules whose run over a
// fixed configuration highlights only ranges inside one of its lines and gives
// one result and one statistics entry per rule read.
#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

// Blank and indented lines, a character outside the BMP and a Latin-1 one, so
// positions in UTF-16 units and the expressions' wide lines both get exercised.
const QString Configuration = QStringLiteral("hostname core1\n"
                                             "interface Gi0/1\n"
                                             " ip address 10.0.0.1 255.255.255.0\n"
                                             " shutdown\n"
                                             "\n"
                                             "interface Vlan1\n"
                                             " description caf\u00E9 \U0001F600 [x]\n"
                                             "end");

const QString &TemplatePath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("tessaly-template-fuzz-%1.txt").arg(static_cast<qint64>(getpid())));
    // Registered once the path exists, so it runs before the path is destroyed.
    [[maybe_unused]] static const int removal = std::atexit([] { QFile::remove(path); });
    return path;
}

void WriteTemplate(const uint8_t *bytes, size_t size)
{
    QFile file(TemplatePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(bytes), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

// Every highlight starts where a line does or inside one and ends before its line break.
void CheckHighlights(const TextDocument &document)
{
    for (const TextDocument::Highlight &h : document.highlights()) {
        if (h.length <= 0)
            std::abort();
        int lineStart = 0;
        bool inside = false;
        for (int i = 0; i < document.lineCount() && !inside; ++i) {
            const int lineEnd = lineStart + static_cast<int>(document.line(i).size());
            inside = h.start >= lineStart && h.start + h.length <= lineEnd;
            lineStart = lineEnd + 1;
        }
        if (!inside)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    WriteTemplate(bytes, size);
    KeywordRules read;
    try {
        read = ReadScriptTemplate(TemplatePath());
    } catch (const AnalysisError &) {
        return 0;
    }
    const int rules = read.KeywordCount();
    if (rules < 0 || rules > KeywordCapacity || static_cast<int>(read.KeywordTable().size()) != rules)
        std::abort();

    TextDocument document(Configuration);
    TextTree tree;
    AnalysisResult result;
    try {
        result = RunAnalysis(read, document, tree, QStringLiteral("Import Script Template"));
    } catch (const AnalysisError &) {
        CheckHighlights(document);
        return 0;
    }
    CheckHighlights(document);
    if (static_cast<int>(result.Matches.size()) != rules || result.StatCount() != rules || tree.nodes().empty()
        || !tree.rootExpanded())
        std::abort();
    return 0;
}
