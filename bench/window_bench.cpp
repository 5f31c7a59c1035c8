// Loading and saving a 100,000-line script in the real window, each beside its floor: the
// view component given the same text unstyled and shown, and the same bytes written through
// QSaveFile. `--memory` instead measures, in a fresh process, how far loading lifts the peak
// resident size above the empty window's, and prints it as a row beside the file's size;
// `--memory-view` does the same for the bare component given the text.
#include "benchwindow.h"
#include "scriptgenerator.h"

#include "gui/app/principal.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"

#include "core/settings/regfilestore.h"

#include <benchmark/benchmark.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace vexlor;

constexpr std::size_t kScriptLines = 100000;

using bench::makeWindow;
using bench::NoFileDialogs;
using bench::SilentPrompter;

// Counts the paints a widget really receives, so that a figure "until shown" cannot quietly
// measure a view that was never drawn.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Lets every posted layout and update request run, which paints what changed.
void settle() {
    QApplication::processEvents();
}

bool writeFile(const QString& path, std::string_view bytes) {
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The component alone, in the window's text mode: UTF-8, and no undo history of a text nobody
// typed.
std::unique_ptr<QsciScintilla> makeBareView(const QSize& size) {
    auto view = std::make_unique<QsciScintilla>();
    view->setUtf8(true);
    view->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    view->resize(size);
    view->show();
    settle();
    return view;
}

// Everything lives in one temporary folder, the settings store included, never the user's.
class Bench final {
public:
    Bench()
        : m_store(QFile::encodeName(m_dir.filePath(QStringLiteral("registry.reg"))).toStdString()),
          m_scriptPath(m_dir.filePath(QStringLiteral("script.txt"))),
          m_savePath(m_dir.filePath(QStringLiteral("saved.txt"))),
          m_floorSavePath(m_dir.filePath(QStringLiteral("saved-floor.txt"))) {
        const std::string script = bench::generateScript(kScriptLines);
        m_fileSize = static_cast<qint64>(script.size());
        m_ok = m_dir.isValid() && writeFile(m_scriptPath, script) && writeFile(m_savePath, script);
    }

    bool ok() const { return m_ok; }
    qint64 fileSize() const { return m_fileSize; }
    const QString& scriptPath() const { return m_scriptPath; }
    const QString& floorSavePath() const { return m_floorSavePath; }

    // An empty window, shown, that the load figure fills again and again.
    Principal& loadWindow() {
        if (!m_loadWindow)
            m_loadWindow = makeWindow(m_store, m_prompter, m_dialogs);
        return *m_loadWindow;
    }

    // A window holding the script from its own copy, so that saving never touches the file
    // the load figure reads.
    Principal& saveWindow() {
        if (!m_saveWindow) {
            m_saveWindow = makeWindow(m_store, m_prompter, m_dialogs);
            m_saveWindow->session().setFilePath(m_savePath);
            m_saveWindow->session().loadScript();
            settle();
        }
        return *m_saveWindow;
    }

    // The text exactly as the view shows it after a load: CR LF after every line.
    const std::string& viewText() {
        if (m_viewText.empty())
            m_viewText = std::string(saveWindow().m_view->textView());
        return m_viewText;
    }

    // The bytes the window writes when it saves the script.
    const QByteArray& savedBytes() {
        if (m_savedBytes.isEmpty() && saveWindow().session().save())
            m_savedBytes = readFile(m_savePath);
        return m_savedBytes;
    }

    // A bare view of the same size as the window's, shown on its own.
    QsciScintilla& floorView() {
        if (!m_floorView)
            m_floorView = makeBareView(saveWindow().m_view->size());
        return *m_floorView;
    }

private:
    QTemporaryDir m_dir;
    RegFileStore m_store;
    SilentPrompter m_prompter;
    NoFileDialogs m_dialogs;
    QString m_scriptPath;
    QString m_savePath;
    QString m_floorSavePath;
    qint64 m_fileSize = 0;
    bool m_ok = false;
    std::unique_ptr<Principal> m_loadWindow;
    std::unique_ptr<Principal> m_saveWindow;
    std::unique_ptr<QsciScintilla> m_floorView;
    std::string m_viewText;
    QByteArray m_savedBytes;
};

void setProcessed(benchmark::State& state, qint64 bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void checkPainted(benchmark::State& state, long paints) {
    if (paints < static_cast<long>(state.iterations()))
        state.SkipWithError("the view was not painted on every iteration");
}

void Load(benchmark::State& state, Bench& bench) {
    Principal& window = bench.loadWindow();
    PaintCounter counter(window.m_view->viewport());
    for (auto _ : state) {
        window.session().setFilePath(bench.scriptPath());
        window.session().loadScript();
        settle();
    }
    if (!window.session().hasEditable() || window.m_view->textLength() == 0)
        state.SkipWithError("the script did not load");
    checkPainted(state, counter.paints);
    setProcessed(state, bench.fileSize());
}

void Load_Floor(benchmark::State& state, Bench& bench) {
    QsciScintilla& view = bench.floorView();
    const std::string& text = bench.viewText();
    PaintCounter counter(view.viewport());
    for (auto _ : state) {
        view.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
        settle();
    }
    if (view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != static_cast<long>(text.size()))
        state.SkipWithError("the view did not take the text");
    checkPainted(state, counter.paints);
    setProcessed(state, bench.fileSize());
}

void Save(benchmark::State& state, Bench& bench) {
    Principal& window = bench.saveWindow();
    if (!window.session().hasEditable()) {
        state.SkipWithError("the script did not load");
        return;
    }
    for (auto _ : state) {
        if (!window.session().save()) {
            state.SkipWithError("save() wrote nothing");
            break;
        }
    }
    setProcessed(state, bench.fileSize());
}

void Save_Floor(benchmark::State& state, Bench& bench);

// A save after one message changed, so that the lines are looked at and the edit encoded.
void SaveEdited(benchmark::State& state, Bench& bench) {
    Principal& window = bench.saveWindow();
    if (!window.session().hasEditable() || window.navigator().current().opening.value == 0) {
        state.SkipWithError("the script did not load");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        window.m_lineEdit->setText(flip ? QStringLiteral("Halt, traveller!") : QStringLiteral("Halt, stranger!"));
        flip = !flip;
        window.editor().applyEdit();
        state.ResumeTiming();
        if (!window.session().save()) {
            state.SkipWithError("save() wrote nothing");
            break;
        }
    }
    setProcessed(state, bench.fileSize());
}

void SaveEdited_Floor(benchmark::State& state, Bench& bench) {
    Save_Floor(state, bench);
}

void Save_Floor(benchmark::State& state, Bench& bench) {
    const QByteArray& bytes = bench.savedBytes();
    if (bytes.isEmpty()) {
        state.SkipWithError("the window's save wrote nothing to compare with");
        return;
    }
    for (auto _ : state) {
        QSaveFile file(bench.floorSavePath());
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            state.SkipWithError("QSaveFile failed");
            break;
        }
    }
    setProcessed(state, bench.fileSize());
}

enum class MemoryFigure { Window, View };

#ifdef __linux__

std::optional<long long> statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return std::nullopt;
}

// Sets the recorded peak back to the current resident size.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    const auto rss = statusBytes("VmRSS");
    const auto peak = statusBytes("VmHWM");
    return clear && rss && peak && *peak <= *rss + 256 * 1024;
}

// The peak is taken in a process that has loaded nothing yet, so no earlier load has grown the
// heap. `Window` loads the script into the empty window; `View` gives the bare component the
// same text (the generated script is already the view's text, CR LF after every line).
int measureLoadMemory(int argc, char* argv[], MemoryFigure figure) {
    // `--lines=N` measures another size than the usual script (1,700,000 lines are 50 MB).
    std::size_t lines = kScriptLines;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).substr(0, 8) == "--lines=")
            lines = static_cast<std::size_t>(std::stoull(argv[i] + 8));
    }
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("script.txt"));
    // A child writes the script, so that nothing of the generator lives in this heap.
    const pid_t child = fork();
    if (child == 0)
        _exit(writeFile(scriptPath, bench::generateScript(lines)) ? 0 : 1);
    int status = 0;
    if (!dir.isValid() || child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "could not write the script\n");
        return 1;
    }
    const qint64 fileSize = QFile(scriptPath).size();

    QApplication app(argc, argv);
    RegFileStore store(QFile::encodeName(dir.filePath(QStringLiteral("registry.reg"))).toStdString());
    SilentPrompter prompter;
    NoFileDialogs dialogs;
    const std::unique_ptr<Principal> window = makeWindow(store, prompter, dialogs);
    std::unique_ptr<QsciScintilla> view;
    QByteArray bytes;
    if (figure == MemoryFigure::View) {
        bytes = readFile(scriptPath);
        view = makeBareView(window->m_view->size());
        window->hide();
    }
    settle();

    if (!resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak resident size (/proc/self/clear_refs)\n");
        return 1;
    }
    const long long baseline = statusBytes("VmRSS").value_or(0);
    if (view) {
        view->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
    } else {
        window->session().setFilePath(scriptPath);
        window->session().loadScript();
    }
    settle();
    const long long peak = statusBytes("VmHWM").value_or(0);
    const bool loaded = view ? view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == static_cast<long>(fileSize)
                             : window->session().hasEditable();
    if (!loaded) {
        std::fprintf(stderr, "the script did not load\n");
        return 1;
    }
    const char* name = view ? "ViewPeakMemory" : "LoadPeakMemory";
    std::printf("[{\"name\": \"%s\", \"value\": %lld, \"floor\": %lld, \"unit\": \"bytes\"}]\n", name, peak - baseline,
                static_cast<long long>(fileSize));
    std::fprintf(stderr, "%s: %lld bytes resident before, peak %lld bytes\n", name, baseline, peak);
    return 0;
}

#else

int measureLoadMemory(int, char*[], MemoryFigure) {
    // The peak resident size is read from /proc; elsewhere there is no row to give.
    std::printf("[]\n");
    return 0;
}

#endif

} // namespace

int main(int argc, char* argv[]) {
    // Real widgets, really painted, without a display.
    bench::useOffscreenPlatform();

    const auto has = [&](std::string_view flag) { return std::find(argv + 1, argv + argc, flag) != argv + argc; };
    if (has("--memory"))
        return measureLoadMemory(argc, argv, MemoryFigure::Window);
    if (has("--memory-view"))
        return measureLoadMemory(argc, argv, MemoryFigure::View);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    Bench bench;
    if (!bench.ok()) {
        std::fprintf(stderr, "could not write the script\n");
        return 1;
    }
    for (const auto& [name, run] :
         {std::pair{"Load", &Load}, std::pair{"Load_Floor", &Load_Floor}, std::pair{"Save", &Save},
          std::pair{"Save_Floor", &Save_Floor}, std::pair{"SaveEdited", &SaveEdited},
          std::pair{"SaveEdited_Floor", &SaveEdited_Floor}}) {
        benchmark::RegisterBenchmark(name, [run = run, &bench](benchmark::State& state) { run(state, bench); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
