// The grammar pass over a 100,000-line script beside a floor: one plain scan of the same text
// for line breaks and quotes, the least any pass must do.
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "script/grammar.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

void GrammarPass(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigScript());
}
BENCHMARK(GrammarPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
