// PO export and import of a 100,000-line script, each beside its floor: the grammar pass over the
// same text; the export also beside the GLS export. The export makes the file's bytes as the
// batch tool does; the import reads one through gettext's own library.
#include "glsexportrun.h"
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "common/pofilereader.h"
#include "common/pofilewriter.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"

#include "core/check/importcheck.h"
#include "core/exchange/poentries.h"
#include "core/exchange/poimport.h"
#include "core/script/classifier.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// The script's bytes as they would stand in a file. The import needs them beside the view text,
// because poImportBytes takes both.
const std::string& bigSource() {
    static const std::string text = vexlor::bench::generateScript(100000);
    return text;
}

const std::string& bigView() {
    static const std::string text = vexlor::viewTextOf(bigSource());
    return text;
}

// A PO text escaped as gettext wants it.
std::string quoted(const std::string& text) {
    // The text say "hi" comes out as "say \"hi\"", with the outer quotes included.
    std::string out = "\"";
    for (const char c : text) {
        // Only the backslash is added here; the character itself follows at the end of the loop
        // body.
        if (c == '"' || c == '\\')
            out += '\\';
        // A tab is replaced, not prefixed, so the continue keeps the raw character out.
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Every message of the script translated: the PO file a translator gives back.
const QString& translatedPo() {
    static QTemporaryDir folder;
    static const QString path = [] {
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (const vexlor::PoEntry& entry : vexlor::poEntriesOf(bigView(), vexlor::CommandLists{}, "big.txt"))
            po += "msgctxt " + quoted(entry.context) + "\nmsgid " + quoted(entry.text) + "\nmsgstr "
                + quoted("ES " + entry.text) + "\n\n";
        const QString file = folder.filePath(QStringLiteral("big.po"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(po.data(), static_cast<qint64>(po.size())) != static_cast<qint64>(po.size()))
            return QString();
        return file;
    }();
    return path;
}

void grammarPass(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigView());
}

void PoExport_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(PoExport_Floor)->Unit(benchmark::kMillisecond);

// The entries and the PO file's bytes, as the batch tool makes them before it writes.
void runPoExport(benchmark::State& state) {
    const std::string& text = bigView();
    const vexlor::CommandLists lists;
    for (auto _ : state) {
        const std::vector<vexlor::PoEntry> entries = vexlor::poEntriesOf(text, lists, "big.txt");
        const vexlor::PoFileText po = vexlor::poFileText(entries, QStringLiteral("big.txt"), QStringLiteral("es"));
        if (!po.ok)
            state.SkipWithError("the PO file was not made");
        benchmark::DoNotOptimize(po.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void PoExport(benchmark::State& state) {
    runPoExport(state);
}
BENCHMARK(PoExport)->Unit(benchmark::kMillisecond);

// The same export beside the GLS export of the same script, which also reads the whole text and
// writes out its messages: the PO export should take at most twice as long (bench/report.py).
void PoExportBesideGls_Floor(benchmark::State& state) {
    vexlor::bench::runGlsExport(state, bigView());
}
BENCHMARK(PoExportBesideGls_Floor)->Unit(benchmark::kMillisecond);

void PoExportBesideGls(benchmark::State& state) {
    runPoExport(state);
}
BENCHMARK(PoExportBesideGls)->Unit(benchmark::kMillisecond);

// The writer alone, on entries made once: the rest of the export is making them.
void PoExportWrite(benchmark::State& state) {
    const std::vector<vexlor::PoEntry> entries = vexlor::poEntriesOf(bigView(), vexlor::CommandLists{}, "big.txt");
    for (auto _ : state) {
        const vexlor::PoFileText po = vexlor::poFileText(entries, QStringLiteral("big.txt"), QStringLiteral("es"));
        if (!po.ok)
            state.SkipWithError("the PO file was not made");
        benchmark::DoNotOptimize(po.bytes.data());
    }
}
BENCHMARK(PoExportWrite)->Unit(benchmark::kMillisecond);

void PoImport_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(PoImport_Floor)->Unit(benchmark::kMillisecond);

// Reading the PO file, placing its translations and putting the script's bytes together.
void PoImport(benchmark::State& state) {
    const QString& po = translatedPo();
    vexlor::ScriptReadResult read =
        vexlor::scriptFromBytes(QByteArray::fromStdString(bigSource()), QStringLiteral("windows-1252"));
    read.file.viewText = bigView();
    const vexlor::CommandLists lists;
    for (auto _ : state) {
        const vexlor::PoFileRead catalog = vexlor::readPoFile(po);
        const vexlor::PoImportPlan plan =
            vexlor::planPoImport(read.file.viewText, lists, "big.txt", catalog.entries, false);
        const vexlor::PoImportBytes bytes = vexlor::poImportBytes(read.file, bigSource(), plan, catalog.entries);
        if (!catalog.ok || !plan.ok() || !bytes.ok || plan.untranslated != 0)
            state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(bytes.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bigView().size()));
}
BENCHMARK(PoImport)->Unit(benchmark::kMillisecond);

void PoImportChecked_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(PoImportChecked_Floor)->Unit(benchmark::kMillisecond);

// As po import runs it: the same, with the checks of the script it makes against the original.
void PoImportChecked(benchmark::State& state) {
    const QString& po = translatedPo();
    vexlor::ScriptReadResult read =
        vexlor::scriptFromBytes(QByteArray::fromStdString(bigSource()), QStringLiteral("windows-1252"));
    read.file.viewText = bigView();
    const vexlor::CommandLists lists;
    std::size_t leftOut = 0;
    for (auto _ : state) {
        const vexlor::PoFileRead catalog = vexlor::readPoFile(po);
        const vexlor::CheckedPoImport checked = vexlor::checkedPoImport(read.file.viewText, lists, "big.txt",
                                                                        catalog.entries, false, vexlor::CheckOptions{});
        const vexlor::PoImportBytes bytes =
            vexlor::poImportBytes(read.file, bigSource(), checked.plan, catalog.entries);
        if (!catalog.ok || !checked.plan.ok() || !bytes.ok)
            state.SkipWithError("the import failed");
        leftOut = checked.plan.leftOut;
        benchmark::DoNotOptimize(bytes.bytes.data());
    }
    state.counters["leftOut"] = static_cast<double>(leftOut);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bigView().size()));
}
BENCHMARK(PoImportChecked)->Unit(benchmark::kMillisecond);

// The parts, to see where the time goes: the library's reading of the PO file is most of it.
void PoOccurrences(benchmark::State& state) {
    // Finds the messages without building PO entries or touching a file.
    for (auto _ : state) {
        const auto occurrences = vexlor::poOccurrencesOf(bigView(), vexlor::CommandLists{}, "big.txt");
        benchmark::DoNotOptimize(occurrences.data());
    }
}
BENCHMARK(PoOccurrences)->Unit(benchmark::kMillisecond);

void PoExportEntries(benchmark::State& state) {
    const vexlor::CommandLists lists;
    for (auto _ : state) {
        const std::vector<vexlor::PoEntry> entries = vexlor::poEntriesOf(bigView(), lists, "big.txt");
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(PoExportEntries)->Unit(benchmark::kMillisecond);

// The first step of PoImport alone.
void PoImportRead(benchmark::State& state) {
    for (auto _ : state) {
        const vexlor::PoFileRead catalog = vexlor::readPoFile(translatedPo());
        benchmark::DoNotOptimize(catalog.entries.data());
    }
}
BENCHMARK(PoImportRead)->Unit(benchmark::kMillisecond);

void PoImportPlan(benchmark::State& state) {
    const vexlor::PoFileRead catalog = vexlor::readPoFile(translatedPo());
    state.counters["entries"] = static_cast<double>(catalog.entries.size());
    for (auto _ : state) {
        const vexlor::PoImportPlan plan =
            vexlor::planPoImport(bigView(), vexlor::CommandLists{}, "big.txt", catalog.entries, false);
        benchmark::DoNotOptimize(plan.replacements.data());
    }
}
BENCHMARK(PoImportPlan)->Unit(benchmark::kMillisecond);

void PoImportBytes(benchmark::State& state) {
    const vexlor::PoFileRead catalog = vexlor::readPoFile(translatedPo());
    vexlor::ScriptReadResult read =
        vexlor::scriptFromBytes(QByteArray::fromStdString(bigSource()), QStringLiteral("windows-1252"));
    read.file.viewText = bigView();
    const vexlor::PoImportPlan plan =
        vexlor::planPoImport(bigView(), vexlor::CommandLists{}, "big.txt", catalog.entries, false);
    for (auto _ : state) {
        const vexlor::PoImportBytes bytes = vexlor::poImportBytes(read.file, bigSource(), plan, catalog.entries);
        benchmark::DoNotOptimize(bytes.bytes.data());
    }
}
BENCHMARK(PoImportBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
