// Key presses on a 100,000-line script in the real window, each beside a floor measured in the
// same run: one step that crosses the whole script to its only reachable fragment (in the first
// mode and in the players' mode, which asks every code string whether it is a menu option), and a
// search that misses after visiting every quote, beside a plain scan for quotes; a title
// renamed in 1,000 places, beside a plain replace-all of the same occurrences in a string.
#include "benchwindow.h"
#include "scriptgenerator.h"

#include "gui/view/scriptview.h"

#include "core/settings/regfilestore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using namespace vexlor;

constexpr std::size_t kLines = 100000;
constexpr int kTitleOccurrences = 1000;

// Code strings and titles only, which Secure mode passes over, and one message at the end.
std::string crossingScript() {
    std::string text;
    text.reserve(kLines * 32);
    for (std::size_t i = 0; i + 1 < kLines; ++i)
        text += (i % 2 ? "\tset .@n$, \"code text\";\r\n" : "\tmes \"[Guard]\";\r\n");
    text += "\tmes \"The only message\";\r\n";
    return text;
}

// Code strings that are no menu options, which the players' mode passes over, each asked for its
// mark, and one message at the end.
std::string menuCrossingScript() {
    std::string text;
    text.reserve(kLines * 32);
    for (std::size_t i = 0; i + 1 < kLines; ++i)
        text += (i % 2 ? "\tset .@n$, \"code text\";\r\n" : "\t.@s$ = getd(\"$name\");\r\n");
    text += "\tmes \"The only message\";\r\n";
    return text;
}

// The generated script with one title spread over it 1,000 times.
std::string titleScript() {
    std::string text = bench::generateScript(kLines - kTitleOccurrences);
    std::string out;
    out.reserve(text.size() + kTitleOccurrences * 20);
    const std::size_t every = (kLines - kTitleOccurrences) / kTitleOccurrences;
    std::size_t line = 0;
    std::size_t start = 0;
    int added = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        out.append(text, start, end + 2 - start);
        start = end + 2;
        if (++line % every == 0 && added < kTitleOccurrences) {
            out += "\tmes \"[Captain Ulf]\";\r\n";
            ++added;
        }
    }
    return out;
}

std::size_t scanQuotes(std::string_view text) {
    std::size_t quotes = 0;
    for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1))
        ++quotes;
    return quotes;
}

class Window final {
public:
    explicit Window(const std::string& script, const char* navMode = "0")
        : m_store(m_dir.filePath(QStringLiteral("registry.reg")).toStdString()) {
        const QString path = m_dir.filePath(QStringLiteral("script.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(script.data(), static_cast<qint64>(script.size()));
        file.close();
        m_store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "CodePage", "UTF-8");
        m_store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "NavMode", navMode);
        window = bench::makeWindow(m_store, prompter, m_dialogs);
        window->session().setFilePath(path);
        window->session().loadScript();
        QApplication::processEvents();
    }

    std::unique_ptr<Principal> window;
    bench::SilentPrompter prompter;

private:
    QTemporaryDir m_dir;
    RegFileStore m_store;
    bench::NoFileDialogs m_dialogs;
};

void Step(benchmark::State& state) {
    Window w(crossingScript());
    const std::int32_t only = w.window->navigator().current().opening.value;
    for (auto _ : state)
        w.window->navigator().nextFragment(0);
    if (only == 0 || w.window->navigator().current().opening.value != only)
        state.SkipWithError("the step did not stay on the only message");
}
BENCHMARK(Step)->Unit(benchmark::kMillisecond)->UseRealTime();

void Step_Floor(benchmark::State& state) {
    const std::string text = crossingScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(scanQuotes(text));
}
BENCHMARK(Step_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void StepPlayers(benchmark::State& state) {
    Window w(menuCrossingScript(), "3");
    const std::int32_t only = w.window->navigator().current().opening.value;
    for (auto _ : state)
        w.window->navigator().nextFragment(0);
    if (only == 0 || w.window->navigator().current().opening.value != only)
        state.SkipWithError("the step did not stay on the only message");
}
BENCHMARK(StepPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void StepPlayers_Floor(benchmark::State& state) {
    const std::string text = menuCrossingScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(scanQuotes(text));
}
BENCHMARK(StepPlayers_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void SearchMiss(benchmark::State& state) {
    Window w(bench::generateScript(kLines));
    // In the script, in code only: every quote is visited and every message tested.
    const QString word = QStringLiteral("bc_map");
    for (auto _ : state) {
        w.window->navigator().setSearchStart(OneBasedQuotePosition{0});
        w.window->search().find(word, true);
    }
    if (w.prompter.beeps != static_cast<int>(state.iterations()))
        state.SkipWithError("the search did not miss");
}
BENCHMARK(SearchMiss)->Unit(benchmark::kMillisecond)->UseRealTime();

void SearchMiss_Floor(benchmark::State& state) {
    const std::string text = bench::generateScript(kLines);
    for (auto _ : state)
        benchmark::DoNotOptimize(scanQuotes(text));
}
BENCHMARK(SearchMiss_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void TitleReplace(benchmark::State& state) {
    // Normal mode, so that the search stops at titles.
    Window w(titleScript(), "1");
    Principal& p = *w.window;
    bool toggle = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Put the caret on the title and the other name in the editor.
        p.search().find(toggle ? QStringLiteral("Kapitan Ulf") : QStringLiteral("Captain Ulf"), true);
        p.m_lineEdit->setText(toggle ? QStringLiteral("Captain Ulf") : QStringLiteral("Kapitan Ulf"));
        toggle = !toggle;
        state.ResumeTiming();
        p.editor().applyEdit();
    }
    if (!p.session().isDirty() || p.m_view->classAtCaret() != FragmentClass::Title)
        state.SkipWithError("no title was renamed");
}
BENCHMARK(TitleReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

void TitleReplace_Floor(benchmark::State& state) {
    const std::string text = titleScript();
    const std::string from = "\"[Captain Ulf]\"";
    const std::string to = "\"[Kapitan Ulf]\"";
    for (auto _ : state) {
        std::string out;
        out.reserve(text.size());
        std::size_t start = 0;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
            out.append(text, start, at - start);
            out += to;
            start = at + from.size();
        }
        out.append(text, start);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(TitleReplace_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char* argv[]) {
    bench::useOffscreenPlatform();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
