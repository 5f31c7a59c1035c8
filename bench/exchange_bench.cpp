// GLS export and merge of a 100,000-line script, and the pairing of its messages with those of
// the same script translated in place, each beside its floor: the grammar pass over the same
// text, which all of them repeat with a little work per message (the pairing reads two scripts).
#include "glsexportrun.h"
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "core/exchange/glsexport.h"
#include "core/exchange/glsimport.h"
#include "core/exchange/poentries.h"
#include "core/exchange/potranslation.h"
#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include <benchmark/benchmark.h>

namespace {

// Generated on the first call and kept until the program ends, so the benchmarks here share one
// text. Each obtains it before its timed loop, which keeps generation out of the figures.
const std::string& bigView() {
    static const std::string text = vexlor::viewTextOf(vexlor::bench::generateScript(100000));
    return text;
}

// Exported from the same view text that Import merges into, so the records and the script belong
// together. Built once, outside the timing.
const std::string& bigGls() {
    static const std::string text = vexlor::exportGls(bigView(), vexlor::CommandLists{});
    return text;
}

void grammarPass(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigView());
}

void Export_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(Export_Floor)->Unit(benchmark::kMillisecond);

void Export(benchmark::State& state) {
    vexlor::bench::runGlsExport(state, bigView());
}
BENCHMARK(Export)->Unit(benchmark::kMillisecond);

void Import_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(Import_Floor)->Unit(benchmark::kMillisecond);

void Import(benchmark::State& state) {
    const std::string& text = bigView();
    const std::string& gls = bigGls();
    const vexlor::CommandLists lists;
    for (auto _ : state) {
        // Script and records are const and the result is a new text, so each round merges the same
        // input instead of the output of the round before.
        const vexlor::MergeResult merged = vexlor::mergeGls(text, gls, lists);
        if (!merged.ok())
            state.SkipWithError("the merge failed");
        benchmark::DoNotOptimize(merged.text.data());
    }
    // The rate counts the script's bytes alone, not those of the records, to be comparable with
    // the floor.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond);

// The script with every message text changed, as translated in place.
const std::string& bigTranslatedView() {
    static const std::string text = [] {
        const std::string& view = bigView();
        const auto lines = vexlor::poLinesOf(vexlor::PoSource{view, {}}, vexlor::CommandLists{}, "big.txt");
        std::string translated;
        // A quarter more room than the source, since each non-empty message grows by the three
        // characters of its prefix.
        translated.reserve(view.size() + view.size() / 4);
        for (const vexlor::PoLine& line : *lines) {
            std::size_t from = 0;
            for (const std::string_view literal : line.messages) {
                // The literal is a view into the line's own text, so the pointer difference is its
                // offset. With a literal of 3 characters at offset 5, characters 0 to 4 are copied
                // as they are, and copying resumes at 8.
                const auto start = static_cast<std::size_t>(literal.data() - line.text.data());
                translated.append(line.text.substr(from, start - from));
                // An empty message stays empty; any other is prefixed and reversed, so "abc"
                // becomes "T: cba".
                if (!literal.empty())
                    translated.append("T: ").append(literal.rbegin(), literal.rend());
                from = start + literal.size();
            }
            // Copies what follows the last message; a line without messages is copied whole, as
            // the offset is still 0.
            translated.append(line.text.substr(from)).append("\r\n");
        }
        return translated;
    }();
    return text;
}

void PoExportTranslated_Floor(benchmark::State& state) {
    grammarPass(state);
}
BENCHMARK(PoExportTranslated_Floor)->Unit(benchmark::kMillisecond);

void PoExportTranslated(benchmark::State& state) {
    const std::string& original = bigView();
    const std::string& translated = bigTranslatedView();
    const vexlor::CommandLists lists;
    std::size_t paired = 0;
    for (auto _ : state) {
        const auto from = vexlor::poLinesOf(vexlor::PoSource{original, {}}, lists, "big.txt");
        const auto to = vexlor::poLinesOf(vexlor::PoSource{translated, {}}, lists, "big.txt");
        const vexlor::TranslatedPo po = vexlor::translatedPoEntriesOf(*from, *to);
        paired = po.paired;
        benchmark::DoNotOptimize(po.translations.data());
    }
    // The count is from the last round. Without this check, a run that matched no messages would
    // still report a time.
    if (paired == 0)
        state.SkipWithError("nothing paired");
    state.counters["paired"] = static_cast<double>(paired);
    // Counts the original only, though each round reads both scripts.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * original.size()));
}
BENCHMARK(PoExportTranslated)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
