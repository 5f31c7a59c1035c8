// GLS export and merge of a 100,000-line script, each beside its floor: the grammar pass over
// the same text, which both of them repeat with a little work per message.
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "exchange/glsexport.h"
#include "exchange/glsimport.h"
#include "script/classifier.h"
#include "script/grammar.h"

#include <benchmark/benchmark.h>

namespace {

const std::string& bigView() {
    static const std::string text = vexlor::viewTextOf(vexlor::bench::generateScript(100000));
    return text;
}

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
    const std::string& text = bigView();
    const vexlor::CommandLists lists;
    for (auto _ : state) {
        std::size_t records = 0;
        const std::string gls = vexlor::exportGls(text, lists, &records);
        benchmark::DoNotOptimize(gls.data());
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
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
        const vexlor::MergeResult merged = vexlor::mergeGls(text, gls, lists);
        if (!merged.ok())
            state.SkipWithError("the merge failed");
        benchmark::DoNotOptimize(merged.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
