// The merge of a translated 100,000-line script onto a new upstream version, from the three
// files' bytes as the batch tool has them (decoding, the grammar pass and the lines of each,
// then the merge), beside its floor: the grammar pass over the three texts. It should stay
// within twice its floor.
#include "scriptgenerator.h"

#include "common/mergeinput.h"

#include "core/merge/scriptmerge.h"
#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kLines = 100000;

const std::string& oldVersion() {
    static const std::string text = vexlor::bench::generateScript(kLines);
    return text;
}

// Nine of every ten messages and titles translated in place, the rest left as they were.
const std::string& translation() {
    static const std::string text = [] {
        const std::string& source = oldVersion();
        const vexlor::ClassifiedText classified = vexlor::classifyViewText(source, vexlor::CommandLists{});
        std::string out;
        out.reserve(source.size() + source.size() / 4);
        std::size_t from = 0;
        std::size_t texts = 0;
        for (const vexlor::FragmentSpan& span : classified.fragments) {
            if (span.fragmentClass != vexlor::FragmentClass::Message
                && span.fragmentClass != vexlor::FragmentClass::Title)
                continue;
            if (texts++ % 10 == 0 || span.length == 0)
                continue;
            out.append(source, from, span.start - from);
            out.append("ES ").append(source, span.start, span.length);
            from = span.start + span.length;
        }
        out.append(source, from);
        return out;
    }();
    return text;
}

// About two hundred each of: a code change on a translated line, a source text changed, a
// message inserted into a translated block.
const std::string& newVersion() {
    static const std::string text = [] {
        const std::string& source = oldVersion();
        std::string out;
        out.reserve(source.size() + source.size() / 16);
        std::size_t line = 0;
        for (const std::string_view view : vexlor::splitLines(source)) {
            std::string current(view);
            const std::size_t block = line / 24;
            const std::size_t row = line % 24;
            if (block % 20 == 0 && row == 9)
                current.replace(current.find("< 50"), 4, "< 60");
            if (block % 20 == 7 && row == 18)
                current.replace(current.find("the city"), 8, "our city");
            out.append(current).append("\r\n");
            if (block % 20 == 13 && row == 1)
                out.append("\tmes \"Listen well, traveller.\";\r\n");
            ++line;
        }
        return out;
    }();
    return text;
}

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void Merge_Floor(benchmark::State& state) {
    const vexlor::CommandLists lists;
    const std::string* texts[] = {&oldVersion(), &translation(), &newVersion()};
    std::size_t bytes = 0;
    for (const std::string* text : texts)
        bytes += text->size();
    for (auto _ : state) {
        for (const std::string* text : texts) {
            const vexlor::ClassifiedText classified = vexlor::classifyViewText(*text, lists);
            benchmark::DoNotOptimize(classified.classes.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(Merge_Floor)->Unit(benchmark::kMillisecond);

void Merge(benchmark::State& state) {
    const vexlor::CommandLists lists;
    const QString codePage = QStringLiteral("windows-1252");
    const QByteArray files[] = {bytesOf(oldVersion()), bytesOf(translation()), bytesOf(newVersion())};
    std::size_t bytes = 0;
    for (const QByteArray& file : files)
        bytes += static_cast<std::size_t>(file.size());
    vexlor::ScriptMerge merged;
    for (auto _ : state) {
        vexlor::MergeInputResult inputs[3];
        for (int i = 0; i < 3; ++i) {
            inputs[i] = vexlor::mergeInputFromBytes(files[i], codePage, lists);
            if (!inputs[i].input) {
                state.SkipWithError("a script did not read");
                return;
            }
        }
        merged = vexlor::mergeScripts(inputs[0].input->lines, inputs[1].input->lines, inputs[2].input->lines);
        benchmark::DoNotOptimize(merged.bytes.data());
    }
    if (!merged.conflicts.empty())
        state.SkipWithError("the merge left conflicts");
    state.counters["merged"] = static_cast<double>(merged.linesMerged);
    state.counters["review"] = static_cast<double>(merged.toReview());
    state.counters["new"] = static_cast<double>(merged.newTexts());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(Merge)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
