// The checks of a whole 100,000-line script, as `check` runs them, each beside its floor: the
// grammar pass over the same text. With a source, the script is its own original (`check
// --source` of an untranslated script): every line pairs and every literal is checked against
// its source, and the whole-script checks run; without one, only the checks that need none.
#include "grammarpass.h"
#include "scriptgenerator.h"

#include "core/check/scriptcheck.h"
#include "core/script/classifier.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

const std::string& bigView() {
    static const std::string text = vexlor::viewTextOf(vexlor::bench::generateScript(100000));
    return text;
}

void runCheckScript(benchmark::State& state, bool withSource,
                    vexlor::LinePairing pairing = vexlor::LinePairing::AsExport) {
    const std::string_view text = bigView();
    const vexlor::CommandLists lists;
    const vexlor::CheckOptions options;
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto found = vexlor::checkScript(text, withSource ? &text : nullptr, lists, options, {}, pairing);
        findings = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void CheckWithSource_Floor(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigView());
}
BENCHMARK(CheckWithSource_Floor)->Unit(benchmark::kMillisecond);

void CheckWithSource(benchmark::State& state) {
    runCheckScript(state, true);
}
BENCHMARK(CheckWithSource)->Unit(benchmark::kMillisecond);

void CheckSameLines_Floor(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigView());
}
BENCHMARK(CheckSameLines_Floor)->Unit(benchmark::kMillisecond);

// As the window and po import pair them: line n with line n, no alignment.
void CheckSameLines(benchmark::State& state) {
    runCheckScript(state, true, vexlor::LinePairing::SameLines);
}
BENCHMARK(CheckSameLines)->Unit(benchmark::kMillisecond);

void CheckWithoutSource_Floor(benchmark::State& state) {
    vexlor::bench::runGrammarPass(state, bigView());
}
BENCHMARK(CheckWithoutSource_Floor)->Unit(benchmark::kMillisecond);

void CheckWithoutSource(benchmark::State& state) {
    runCheckScript(state, false);
}
BENCHMARK(CheckWithoutSource)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
