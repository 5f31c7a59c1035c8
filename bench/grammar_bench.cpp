// The grammar pass over a 100,000-line script beside a floor: one plain scan of the same text
// for line breaks and quotes, the least any pass must do.
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

const std::string& bigScript() {
    static const std::string text = vexlor::bench::generateScript(100000);
    return text;
}

void GrammarPass_Floor(benchmark::State& state) {
    const std::string& text = bigScript();
    for (auto _ : state) {
        std::size_t quotes = 0;
        std::size_t breaks = 0;
        for (const char c : text) {
            quotes += c == '"';
            breaks += c == '\n';
        }
        benchmark::DoNotOptimize(quotes);
        benchmark::DoNotOptimize(breaks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(GrammarPass_Floor)->Unit(benchmark::kMillisecond);

// The pass as loading runs it: the decoded text becomes the view text (here moved through, as
// every line ends in CR LF) and one classifier sweep gives its classes and fragments. Filling
// the decoded text stands for reading the file and is not timed; its buffer is handed back
// each time, so that the heap does not shrink and grow again between rounds.
void GrammarPass(benchmark::State& state) {
    const std::string& text = bigScript();
    const vexlor::CommandLists lists;
    std::string decoded;
    for (auto _ : state) {
        state.PauseTiming();
        decoded.assign(text);
        state.ResumeTiming();
        std::string view = vexlor::viewTextOf(std::move(decoded));
        const vexlor::ClassifiedText classified = vexlor::classifyViewText(view, lists);
        benchmark::DoNotOptimize(classified.classes.data());
        benchmark::DoNotOptimize(classified.fragments.data());
        decoded = std::move(view);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(GrammarPass)->Unit(benchmark::kMillisecond);

// The line-by-line pass that renderScript runs, for comparison.
void GrammarPass_ByLine(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigScript());
}
BENCHMARK(GrammarPass_ByLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
