/*
 * Runs a template's rules over configuration records on several threads and gathers match counts
 * and unmet expectations. RunAudit reads the rules once, lists the records, then lets workers
 * claim them through a shared index. Each worker writes only to the entry it claimed, so the list
 * needs no lock but must keep its size until the threads are joined. A record's text is loaded by
 * its worker and dropped once that record is done. A failed listing, load or analysis is noted in
 * its own entry, while unreadable rules end the audit before any record is listed.
 */
#include "audit/FleetAudit.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/RecordSummaries.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// The lines of a record, without keeping the highlights the audit never shows.
class CountingDocument : public TextDocument {
public:
    using TextDocument::TextDocument;
    void highlight(int, int, bool, int32_t) override {}
};

// The records to audit, each still without its text; databases that cannot
// be listed come as failed entries.
std::vector<AuditedRecord> ChosenRecords(const AuditRequest &request)
{
    const QStringList databases =
        request.databases.isEmpty() ? ListConfigDatabases(request.programFolder) : request.databases;
    std::vector<AuditedRecord> records;
    for (const QString &database : databases) {
        const RecordSummariesResult listed = ListRecordSummaries(request.programFolder, database);
        if (!listed.status.done()) {
            // The failure text is what marks an entry as failed; the workers then skip it but
            // still count it as done.
            records.push_back({database, 0, {}, listed.status.detail, {}, 0});
            continue;
        }
        if (listed.records.isEmpty())
            continue;
        // The latest is found by highest id, so the result does not depend on the order of the
        // listing.
        const auto latest = std::max_element(listed.records.begin(), listed.records.end(),
                                             [](const RecordSummary &a, const RecordSummary &b) { return a.id < b.id; });
        for (const RecordSummary &summary : listed.records) {
            if (request.allRecords || summary.id == latest->id)
                records.push_back({database, summary.id, summary.name, {}, {}, 0});
        }
    }
    return records;
}

// The template's rules as the analysis reads them.
KeywordRules ReadRules(const AuditTemplate &audited)
{
    KeywordRules rules = ReadScriptTemplateText(audited.text);
    // AuditRecord uses one index for the analysis's matches and for the audit's rules, so both
    // readings must hold the same number of rules.
    if (rules.KeywordCount() != static_cast<int>(audited.rules.size()))
        throw AnalysisError(QStringLiteral("The template's rules were read differently by the audit and the analysis"));
    return rules;
}

void AuditRecord(const AuditRequest &request, const AuditTemplate &audited, const KeywordRules &rules,
                 AuditedRecord &record)
{
    const LoadResult loaded = LoadConfigRecordById(request.programFolder, record.database, record.id);
    if (!loaded.status.done()) {
        record.failure = loaded.status.detail;
        return;
    }
    // The load itself succeeded but found no record: it was there when the list was made and is
    // gone now.
    if (!loaded.record) {
        record.failure = QStringLiteral("The record was deleted during the audit");
        return;
    }
    AnalysisResult found;
    try {
        CountingDocument document(QString::fromUtf8(loaded.record->text));
        found = ApplyKeywords(rules, document, request.selection);
    } catch (const AnalysisError &e) {
        record.failure = e.message();
        return;
    }
    for (std::size_t k = 0; k < found.Matches.size(); ++k) {
        const int32_t count = found.Matches[k].MatchCount;
        // Counts are kept for rules without an expectation too, so that a position in counts is
        // also the rule's position in the template.
        record.counts.push_back(count);
        const auto &expectation = audited.rules[k].expectation;
        if (expectation && !expectation->metBy(count))
            ++record.unmet;
    }
}

// The rules the workers run, read once. Fails now, rather than once per
// record, when the rules cannot be read or an expression does not compile.
// The audit shows counts only, so the rules collect no lines.
KeywordRules CheckedRules(const AuditTemplate &audited)
{
    KeywordRules rules = ReadRules(audited).WithoutDuplicateLines();
    CountingDocument probe(QStringLiteral("\n"));
    // The result is dropped; the run on an almost empty text is there for the AnalysisError it may
    // throw. EveryLine is used whatever selection the request asks for.
    ApplyKeywords(rules, probe, LineSelection::EveryLine);
    return rules;
}

} // namespace

int AuditResult::failedCount() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto &r) { return r.failed(); }));
}

int AuditResult::unmetCount() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto &r) { return r.unmet > 0; }));
}

bool AuditResult::allMet() const
{
    // A failed record has no unmet expectations to count, so passed() is asked rather than unmet
    // alone. With no records at all this is true.
    return !cancelled && std::all_of(records.begin(), records.end(), [](const auto &r) { return r.passed(); });
}

AuditResult RunAudit(const AuditRequest &request, const AuditTemplate &audited, const AuditProgress &progress,
                     const std::atomic<bool> *cancel)
{
    AuditResult result{audited, QDateTime::currentDateTime(), {}, false};
    const KeywordRules checkedRules = CheckedRules(audited);
    result.records = ChosenRecords(request);

    const int total = static_cast<int>(result.records.size());
    // hardware_concurrency() may return 0, which the lower bound turns into one worker. There are
    // never more workers than records: 8 asked for 3 records gives 3, and an empty list still gets
    // one, which ends at once.
    const int workers = std::clamp(request.workers > 0 ? request.workers
                                                       : static_cast<int>(std::thread::hardware_concurrency()),
                                   1, std::max(total, 1));
    std::atomic<int> next{0};
    // Workers set neighbouring elements at the same time, which is sound for char but not for the
    // packed bits of vector<bool>.
    std::vector<char> reached(result.records.size(), 0);
    std::mutex progressMutex;
    int done = 0;
    const auto work = [&] {
        // Each worker's own rule set; the compiled prefilter is built once for all.
        const KeywordRules rules = checkedRules;
        for (;;) {
            // Checked before an index is claimed, so a claimed record is finished and counted even
            // when cancel comes meanwhile.
            if (cancel && cancel->load())
                return;
            const int index = next.fetch_add(1);
            if (index >= total)
                return;
            AuditedRecord &record = result.records[static_cast<std::size_t>(index)];
            reached[static_cast<std::size_t>(index)] = 1;
            if (!record.failed())
                AuditRecord(request, audited, rules, record);
            // The lock guards the count and also keeps the progress calls one at a time and in
            // rising order.
            const std::lock_guard lock(progressMutex);
            ++done;
            if (progress)
                progress(done, total);
        }
    };
    // The calling thread only waits.
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(work);
    for (std::thread &thread : threads)
        thread.join();

    // Workers leave early only on cancel, so a shortfall means records were left out. A cancel
    // that comes after the last record was claimed leaves the result complete. The threads are
    // joined, so done needs no lock here.
    if (done < total) {
        result.cancelled = true;
        std::vector<AuditedRecord> kept;
        for (std::size_t i = 0; i < result.records.size(); ++i) {
            if (reached[i])
                kept.push_back(std::move(result.records[i]));
        }
        result.records = std::move(kept);
    }
    return result;
}
