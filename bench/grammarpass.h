/*
 * Times splitting a text into lines and parsing them in order, for benchmarks to call with their
 * own text.
 */
#pragma once

#include "core/script/grammar.h"

#include "referencegrammar.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vexlor::bench {

// The line-by-line grammar pass over a whole text: the yardstick of the passes.
inline void runGrammarPass(benchmark::State& state, const std::string& text) {
    const CommandLists lists;
    std::vector<Piece> pieces;
    for (auto _ : state) {
        // Fresh for each round, then carried from line to line within it.
        GrammarState grammar;
        PassResults results;
        for (const std::string_view line : splitLines(text)) {
            // Empties the list but keeps its buffer for the next line.
            pieces.clear();
            parseLine(line, grammar, results, lists, pieces);
            benchmark::DoNotOptimize(pieces.data());
        }
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace vexlor::bench
