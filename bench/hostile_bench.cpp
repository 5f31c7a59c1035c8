// Hostile inputs in the real window, each beside a floor measured in the same run: a script
// that is one 10 MB line (refused), the longest line the window takes, a line of 120,000 quotes
// stepped through 200 times, 10 MB of random bytes opened as a script, and a GLS file of
// 1,000,000 records merged.
#include "benchwindow.h"
#include "grammarpass.h"

#include "gui/view/scriptview.h"

#include "core/exchange/glsimport.h"
#include "core/script/fragments.h"
#include "core/settings/regfilestore.h"

#include <benchmark/benchmark.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace vexlor;

constexpr std::size_t kLongLine = 10 * 1024 * 1024;
// As many as the longest line the window takes holds.
constexpr int kQuotes = 120'000;
constexpr int kSteps = 200;
constexpr std::size_t kRecords = 1'000'000;

void settle() {
    QApplication::processEvents();
}

std::string longLine() {
    return "mes \"" + std::string(kLongLine, 'x') + "\";\n";
}

// 60,000 short messages on one line: 120,000 quotes.
std::string manyQuotes() {
    std::string line = "mes ";
    line.reserve(static_cast<std::size_t>(kQuotes) * 3);
    for (int i = 0; i < kQuotes / 2; ++i)
        line += i == 0 ? "\"a\"" : ",\"a\"";
    return line + ";\n";
}

class Bench final {
public:
    Bench() : m_store(QFile::encodeName(m_dir.filePath(QStringLiteral("registry.reg"))).toStdString()) {
        m_store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "CodePage", "windows-1252");
    }

    QString write(const char* name, const std::string& bytes) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    Principal& window() {
        if (!m_window)
            m_window = bench::makeWindow(m_store, m_prompter, m_dialogs);
        return *m_window;
    }

    QsciScintilla& bareView() {
        if (!m_bare) {
            m_bare = std::make_unique<QsciScintilla>();
            m_bare->setUtf8(true);
            m_bare->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
            m_bare->resize(window().m_view->size());
            m_bare->show();
            settle();
        }
        return *m_bare;
    }

private:
    QTemporaryDir m_dir;
    RegFileStore m_store;
    bench::SilentPrompter m_prompter;
    bench::NoFileDialogs m_dialogs;
    std::unique_ptr<Principal> m_window;
    std::unique_ptr<QsciScintilla> m_bare;
};

// Made after the application object and gone before it.
std::unique_ptr<Bench> g_bench;

Bench& shared() {
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

// The window refuses a line longer than it shows; the figure is how soon it says so.
void LongLineLoad(benchmark::State& state) {
    Principal& w = shared().window();
    const QString path = shared().write("long.txt", longLine());
    for (auto _ : state) {
        w.session().setFilePath(path);
        w.session().loadScript();
        settle();
    }
    if (w.session().hasEditable())
        state.SkipWithError("a line longer than the view shows was loaded");
}

// The longest line the window takes, loaded and shown.
void LongestLineLoad(benchmark::State& state) {
    Principal& w = shared().window();
    const QString path =
        shared().write("longest.txt", "mes \"" + std::string(ScriptView::kLongestLine - 7, 'x') + "\";\n");
    for (auto _ : state) {
        w.session().setFilePath(path);
        w.session().loadScript();
        settle();
    }
    if (!w.session().hasEditable())
        state.SkipWithError("the script did not load");
}

// The bare component given the same text and shown.
void LongLineLoad_Floor(benchmark::State& state) {
    QsciScintilla& view = shared().bareView();
    const std::string text = "mes \"" + std::string(kLongLine, 'x') + "\";\r\n";
    for (auto _ : state) {
        view.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
        settle();
    }
}

// No floor: the bare component re-lays the whole line for every selection shown on it, which the
// window's frozen scan does not, so it would stand above the figure it is to bound.
void ManyQuotesSteps(benchmark::State& state) {
    Principal& w = shared().window();
    w.session().setFilePath(shared().write("quotes.txt", manyQuotes()));
    w.session().loadScript();
    settle();
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i)
            w.navigator().nextFragment(0);
        settle();
    }
    if (w.navigator().current().opening.value == 0)
        state.SkipWithError("no fragment was reached");
}

// 10 MB of random bytes opened as a script: refused, naming the first line that is not text.
std::string binaryBytes() {
    std::string bytes(kLongLine, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

void BinaryLoad(benchmark::State& state) {
    Principal& w = shared().window();
    const QString path = shared().write("binary.txt", binaryBytes());
    for (auto _ : state) {
        w.session().setFilePath(path);
        w.session().loadScript();
        settle();
    }
    if (w.session().hasEditable())
        state.SkipWithError("random bytes were taken for a script");
}

// Reading the same bytes from the file.
void BinaryLoad_Floor(benchmark::State& state) {
    const QString path = shared().write("binary.txt", binaryBytes());
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().size());
    }
}

std::string millionRecordScript() {
    std::string text;
    text.reserve(kRecords * 12);
    for (std::size_t i = 0; i < kRecords; ++i)
        text += "mes \"a\";\r\n";
    return text;
}

std::string millionRecords() {
    std::string gls;
    gls.reserve(kRecords * 12);
    for (std::size_t i = 0; i < kRecords; ++i)
        gls += std::to_string(i + 1) + ":b\r\n";
    return gls;
}

void MillionRecordMerge(benchmark::State& state) {
    const std::string script = millionRecordScript();
    const std::string gls = millionRecords();
    for (auto _ : state) {
        const MergeResult merged = mergeGls(script, gls, CommandLists{});
        benchmark::DoNotOptimize(merged.text.data());
        if (!merged.ok())
            state.SkipWithError("the merge failed");
    }
}

// The grammar pass over the same script, the yardstick of the passes.
void MillionRecordMerge_Floor(benchmark::State& state) {
    bench::runGrammarPass(state, millionRecordScript());
}

BENCHMARK(LongLineLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LongestLineLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LongLineLoad_Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ManyQuotesSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryLoad_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(MillionRecordMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(MillionRecordMerge_Floor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset();
    return 0;
}
