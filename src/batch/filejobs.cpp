/*
 * Finds the files a batch command works on, refuses those whose side files clash, and runs a job
 * for each on several threads. collectFiles builds the list in order, refuseSharedFiles marks
 * entries with an error, and runFileJobs turns each entry into a FileOutcome. An entry with an
 * error stays in the list, so it is reported in its place and counted as a failure. Worker threads
 * only compute outcomes; the calling thread does the printing. fileIdentity supplies the key by
 * which names of one file are matched.
 */
#include "filejobs.h"

#include <QHash>

#include "batch/batchcommon.h"
#include "common/fileio.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <io.h>
#define VEXLOR_ISATTY _isatty
#define VEXLOR_FILENO _fileno
#else
#include <unistd.h>
#define VEXLOR_ISATTY isatty
#define VEXLOR_FILENO fileno
#endif

namespace vexlor {

namespace {

void print(std::FILE* stream, const QString& line) {
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// "done of total" on one terminal line, rewritten in place and wiped before other output.
class ProgressLine final {
public:
    // Off when stderr is not a terminal, so a redirected log gets no carriage returns.
    explicit ProgressLine(std::size_t total) : m_total(total), m_enabled(VEXLOR_ISATTY(VEXLOR_FILENO(stderr)) != 0) {}

    void show(std::size_t done) {
        if (!m_enabled)
            return;
        const QByteArray line = QStringLiteral("%1 of %2 files").arg(done).arg(m_total).toLocal8Bit();
        std::fprintf(stderr, "\r%s", line.constData());
        std::fflush(stderr);
        // Remembered for wipe(), which has to cover exactly this much.
        m_width = static_cast<std::size_t>(line.size());
    }
    void wipe() {
        if (!m_enabled || m_width == 0)
            return;
        // Prints m_width blanks between two carriage returns: "3 of 12 files" is overwritten with
        // 13 blanks, and the cursor ends at the start of the line.
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_width), "");
        std::fflush(stderr);
        m_width = 0;
    }

private:
    std::size_t m_total;
    bool m_enabled;
    std::size_t m_width = 0;
};

} // namespace

QCommandLineOption recursiveOption() {
    return QCommandLineOption(QStringList{QStringLiteral("r"), QStringLiteral("recursive")},
                              QStringLiteral("Work on every *.txt file below each folder given."));
}

QCommandLineOption jobsOption() {
    return QCommandLineOption(QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                              QStringLiteral("Files worked on at once. Default: one per core."), QStringLiteral("N"));
}

void TreeOptions::addTo(QCommandLineParser& parser) const {
    parser.addOption(encoding);
    parser.addOption(recursive);
    parser.addOption(jobs);
}

int jobCount(const QCommandLineParser& parser, const QCommandLineOption& jobs, QString* error) {
    // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound of 1.
    if (!parser.isSet(jobs))
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool ok = false;
    const int n = parser.value(jobs).toInt(&ok);
    // Text that is no number, 0 and negative numbers all end here, so a result of 0 can only mean
    // an error.
    if (!ok || n < 1) {
        *error = QStringLiteral("--jobs needs a positive whole number, not \"%1\"").arg(parser.value(jobs));
        return 0;
    }
    return n;
}

std::vector<FileEntry> collectFiles(const QStringList& arguments, bool recursive) {
    std::vector<FileEntry> files;
    QSet<QString> seen;
    // The first name given for a file wins; a later one with the same identity is dropped without
    // a message.
    const auto add = [&](const QString& path, const QString& identity) {
        if (seen.contains(identity))
            return;
        seen.insert(identity);
        files.push_back(FileEntry{path, {}, identity});
    };
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            add(argument, fileIdentity(argument));
            continue;
        }
        // A refused folder bypasses the check for duplicates, so naming it twice reports it twice.
        if (!recursive) {
            files.push_back(
                FileEntry{argument, QStringLiteral("it is a folder; --recursive works on the scripts below it"), {}});
            continue;
        }
        // The walk runs over the canonical folder, so every path it finds is already its
        // identity; the user sees it under the name given. Links to folders are not followed,
        // so a loop of links cannot trap it.
        const QString base = QDir(argument).canonicalPath();
        QStringList below;
        QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
                below << path;
        }
        // QDirIterator promises no order; sorting makes the output the same from run to run.
        below.sort();
        // The part cut from each path below starts with a separator, so one at the end of the
        // argument must go. With "npc/" for the folder /srv/npc, the file /srv/npc/a/b.txt is
        // shown as npc/a/b.txt.
        const QString shown = argument.endsWith(QDir::separator()) ? argument.chopped(1) : argument;
        for (const QString& path : below)
            add(shown + QDir::toNativeSeparators(path.mid(base.size())), path);
    }
    return files;
}

QString fileIdentity(const QString& path) {
    // The folder's canonical path and the file's own name: two names of one folder meet, while
    // a link to a file stays a file of its own, as it is for the GLS file beside it.
    const QFileInfo info(path);
    // canonicalPath() is empty when the folder does not exist; the cleaned absolute path then
    // stands in, with no links resolved.
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

QString fileMessage(const QString& file, const QString& message) {
    return QStringLiteral("vexlor-batch: %1: %2").arg(file, message);
}

FileOutcome fileFailure(const QString& file, const QString& message) {
    FileOutcome outcome;
    outcome.errors << fileMessage(file, message);
    return outcome;
}

// Goes through the files in order and sets the error of each that clashes, so the first script to
// claim an output keeps it. Identities are compared, while the message shows the paths as the user
// gave them.
void refuseSharedFiles(std::vector<FileEntry>& files, const std::function<QString(const QString&)>& outputOf,
                       const QString& kind, bool exclusive) {
    QHash<QString, QString> writer;
    for (FileEntry& file : files) {
        // An entry already refused writes nothing, so it must not claim an output and block a
        // later script.
        if (!file.error.isEmpty())
            continue;
        const QString id = fileIdentity(outputOf(file.identity));
        if (id == file.identity)
            file.error = QStringLiteral("its %1 would be the script itself").arg(kind);
        else if (const auto it = writer.constFind(id); exclusive && it != writer.constEnd())
            file.error = QStringLiteral("its %1 %2 is already written for %3").arg(kind, outputOf(file.path), *it);
        else
            writer.insert(id, file.path);
    }
}

FileOutcome writeFailure(const QString& message) {
    FileOutcome outcome;
    outcome.errors << QStringLiteral("vexlor-batch: %1").arg(message);
    return outcome;
}

std::optional<FileOutcome> writeImportedScript(const QString& script, const QByteArray& bytes, const QByteArray& read) {
    const FileReplacement written = replaceWholeFile(script, bytes, read);
    // Tested before the error text, so that a script changed meanwhile gets a message of its own.
    if (written.changed) {
        return writeFailure(QStringLiteral("%1 was changed by another program while it was being imported; nothing "
                                           "was written")
                                .arg(script));
    }
    if (!written.error.isEmpty())
        return writeFailure(written.error);
    return std::nullopt;
}

// Workers claim indexes from a shared counter and store each outcome in the slot of its file; the
// calling thread prints the slots in order. The job runs on several threads at once, so it must
// not change shared state without a lock of its own.
int runFileJobs(const std::vector<FileEntry>& files, int jobs, const std::function<FileOutcome(const QString&)>& job,
                std::FILE* summary) {
    const std::size_t total = files.size();
    std::vector<FileOutcome> outcomes(total);
    // vector<bool> packs its elements into shared storage, so even different indexes may only be
    // written under the mutex.
    std::vector<bool> done(total, false);
    std::size_t finished = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};

    const auto work = [&] {
        // The atomic increment gives each index to exactly one thread; a thread ends when it draws
        // one past the last file.
        for (std::size_t i = next++; i < total; i = next++) {
            FileOutcome outcome;
            if (!files[i].error.isEmpty()) {
                outcome = fileFailure(files[i].path, files[i].error);
            } else {
                // An exception that left a thread would end the whole process, so it becomes a
                // failure of this file alone.
                try {
                    outcome = job(files[i].path);
                } catch (const std::exception& e) {
                    outcome = fileFailure(files[i].path, QString::fromLocal8Bit(e.what()));
                }
            }
            {
                // Held only to store the result; the job itself runs unlocked, or the files would
                // be worked on one at a time.
                const std::lock_guard lock(mutex);
                outcomes[i] = std::move(outcome);
                done[i] = true;
                ++finished;
            }
            // One notification is enough, as only the calling thread waits.
            changed.notify_one();
        }
    };
    // No more threads than files: 8 jobs for 3 files start 3 threads, and an empty list starts
    // none and goes straight to the summary.
    const auto threadCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), total);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t)
        threads.emplace_back(work);

    ProgressLine progress(total);
    std::size_t printed = 0;
    std::size_t shown = 0;
    std::size_t records = 0;
    std::size_t failures = 0;
    std::unique_lock lock(mutex);
    while (printed < total) {
        // Wakes for the next file in order or for any change of the count. If the third of three
        // files finishes first, nothing can be printed yet, but the progress line moves to "1 of 3
        // files"; its report waits until the first two are out.
        changed.wait(lock, [&] { return done[printed] || finished != shown; });
        std::vector<FileOutcome> ready;
        while (printed < total && done[printed])
            ready.push_back(std::move(outcomes[printed++]));
        shown = finished;
        // Printing may be slow, so it happens without the lock and the workers can go on storing
        // results.
        lock.unlock();
        if (!ready.empty()) {
            progress.wipe();
            for (const FileOutcome& outcome : ready) {
                if (!outcome.report.isEmpty())
                    print(stdout, outcome.report);
                // Flushed before the errors, so that on a terminal a file's report comes before
                // its warnings.
                std::fflush(stdout);
                for (const QString& error : outcome.errors)
                    print(stderr, error);
                std::fflush(stderr);
                records += outcome.records;
                failures += outcome.ok ? 0 : 1;
            }
        }
        if (printed < total)
            progress.show(shown);
        lock.lock();
    }
    lock.unlock();
    // All outcomes are in by now, but a worker may still be leaving its loop and using the locals
    // here, so each is joined before they go away.
    for (std::thread& thread : threads)
        thread.join();
    progress.wipe();

    std::fprintf(summary, "files: %zu, records: %zu, failures: %zu\n", total, records, failures);
    std::fflush(summary);
    return failures == 0 ? kExitOk : kExitFailure;
}

} // namespace vexlor
