#pragma once

#include "batch/batchcommon.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

class QCommandLineParser;

namespace vexlor {

QCommandLineOption recursiveOption();
QCommandLineOption jobsOption();

// The options of every command over many files: the code page, --recursive and --jobs.
struct TreeOptions {
    QCommandLineOption encoding = encodingOption();
    QCommandLineOption recursive = recursiveOption();
    QCommandLineOption jobs = jobsOption();
    void addTo(QCommandLineParser& parser) const;
};

// The number of files worked on at once: --jobs N, else one per core. 0 with `error` set when N
// is not a positive whole number.
int jobCount(const QCommandLineParser& parser, const QCommandLineOption& jobs, QString* error);

// One file to work on. A file with an error is reported in its place and not worked on.
struct FileEntry {
    QString path;
    QString error;
    QString identity; // see fileIdentity
};

// The files the arguments name, in order: a file as it is; with `recursive`, every *.txt below a
// folder, sorted; without it, a folder is refused. A file named twice is worked on once.
std::vector<FileEntry> collectFiles(const QStringList& arguments, bool recursive);

// What one file's job reports.
struct FileOutcome {
    bool ok = false;
    std::size_t records = 0;
    QString report;     // a line for stdout
    QStringList errors; // lines for stderr, warnings included
};

FileOutcome fileFailure(const QString& file, const QString& message);
// A failure whose message already names its file ("… is read-only.").
FileOutcome writeFailure(const QString& message);
QString fileMessage(const QString& file, const QString& message);

// Writes what an import made of `script` over it, only while it still holds `read`, the bytes the
// import was made from; checked right before the file is replaced. A script another program
// changed in the meantime (another import, say) keeps that program's bytes and is refused, so
// that no one's work is lost without a word. None on success.
std::optional<FileOutcome> writeImportedScript(const QString& script, const QByteArray& bytes, const QByteArray& read);

// The same text for two names of one file; a file need not exist yet.
QString fileIdentity(const QString& path);

// The file each script's job reads or writes beside it ("GLS file", "PO file"): `outputOf` names it
// for a script's path or identity. A script whose file would be the script itself is refused; with
// `exclusive`, so is one whose file another script's job already writes, since only the last
// would be kept.
void refuseSharedFiles(std::vector<FileEntry>& files, const std::function<QString(const QString&)>& outputOf,
                       const QString& kind, bool exclusive);

// Runs `job` for every entry on `jobs` threads. Each outcome is printed as soon as those of the
// files before it are, so the output keeps the order of the files. A progress line goes to a
// terminal, and a summary follows the last file, on `summary`. Returns the exit status: 0 only
// when every file succeeded.
int runFileJobs(const std::vector<FileEntry>& files, int jobs, const std::function<FileOutcome(const QString&)>& job,
                std::FILE* summary = stdout);

} // namespace vexlor
