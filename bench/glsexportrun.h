#pragma once

#include "core/exchange/glsexport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace vexlor::bench {

// The GLS export of a whole text: a benchmark of its own, and the yardstick of the PO export.
inline void runGlsExport(benchmark::State& state, const std::string& text) {
    const CommandLists lists;
    for (auto _ : state) {
        std::size_t records = 0;
        const std::string gls = exportGls(text, lists, &records);
        benchmark::DoNotOptimize(gls.data());
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace vexlor::bench
