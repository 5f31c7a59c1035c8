#include "mergecommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/jsonwriter.h"
#include "common/codepage.h"
#include "common/fileio.h"
#include "common/mergeinput.h"

#include "core/merge/scriptmerge.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexlor {

namespace {

constexpr int kExitConflicts = 1;

// Every error of a merge ends with 2: a git merge driver's 1 means conflicts were written.
int mergeError(const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s\n", qUtf8Printable(message));
    return kExitUsage;
}

// A label goes into the result after a conflict marker, in the script's code page; one the
// page cannot hold, or that would break the marker's line, gives way to the side's name.
std::string labelBytes(const QString& label, const QString& codePage, const char* side) {
    if (!label.contains(QLatin1Char('\n')) && !label.contains(QLatin1Char('\r'))) {
        if (const std::optional<QByteArray> bytes = encodeStrictly(label, codePage))
            return bytes->toStdString();
    }
    return side;
}

const char* kindName(ReviewKind kind) {
    return kind == ReviewKind::SourceChanged ? "source-changed" : "new";
}

QByteArray reviewList(const ScriptMerge& merge) {
    JsonLineWriter out;
    for (const ReviewItem& item : merge.review) {
        out.raw("{\"line\":");
        out.number(static_cast<long long>(item.line));
        // null where the translation restructured the lines and no one literal stands for it.
        out.raw(",\"literal\":");
        if (item.literal == kWholeLine)
            out.raw("null");
        else
            out.number(static_cast<long long>(item.literal));
        out.raw(",\"npc\":");
        out.string(item.npc);
        out.raw(",\"old_source\":");
        out.string(item.oldSource);
        out.raw(",\"new_source\":");
        out.string(item.newSource);
        out.raw(",\"translation\":");
        out.string(item.translation);
        out.raw(",\"kind\":");
        out.string(kindName(item.kind));
        out.raw("}");
        out.endLine();
    }
    const std::string text = out.takeText();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A file the merge read, by its identity; its bytes are taken only if the result goes over it.
struct ReadFile {
    QString identity;
    const ScriptFile* file = nullptr;
};

// Writes `bytes` to `path`. Over one of the files the merge read, only while it still holds what
// was read, so that another program's change since is never lost; empty on success.
QString writeResult(const QString& path, const QByteArray& bytes, const std::vector<ReadFile>& read) {
    const QString identity = fileIdentity(path);
    for (const ReadFile& file : read) {
        if (file.identity != identity)
            continue;
        const FileReplacement written = replaceWholeFile(path, bytes, fileBytesWithMark(*file.file));
        if (written.changed)
            return QStringLiteral("%1 was changed by another program while it was being merged; nothing was written")
                .arg(path);
        return written.error;
    }
    return writeWholeFile(path, bytes);
}

} // namespace

int runMerge(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Carries the translation OURS of an old version of a script (--base) onto its new version "
        "(--theirs), as a three-way merge that knows where each line's texts are. The result "
        "replaces OURS, or goes where -o says. Exit status: 0 when the merge is clean, 1 when "
        "conflict blocks are left in it, 2 on an error (then nothing is written)."));
    parser.addHelpOption();
    const QCommandLineOption base(QStringList{QStringLiteral("base")},
                                  QStringLiteral("The old version, which OURS translates."), QStringLiteral("O1"));
    const QCommandLineOption theirs(QStringList{QStringLiteral("theirs")}, QStringLiteral("The new version."),
                                    QStringLiteral("O2"));
    const QCommandLineOption output(QStringList{QStringLiteral("o")},
                                    QStringLiteral("Where the result goes (default: over OURS)."),
                                    QStringLiteral("OUT"));
    const QCommandLineOption report(
        QStringList{QStringLiteral("report")},
        QStringLiteral("The review list, as JSON lines, always written (default: beside the result as "
                       "NAME.review.jsonl, and only when there is something to review)."),
        QStringLiteral("FILE"));
    const QCommandLineOption name(
        QStringList{QStringLiteral("name")},
        QStringLiteral("The script's own path, for the conflict labels and the review list's name, where OURS "
                       "is a temporary file (a git merge driver's %A; pass %P)."),
        QStringLiteral("PATH"));
    const QCommandLineOption encoding = encodingOption();
    for (const QCommandLineOption& option : {base, theirs, output, report, name, encoding})
        parser.addOption(option);
    parser.addPositionalArgument(QStringLiteral("merge"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("OURS"), QStringLiteral("The translation of the old version."));

    QStringList scripts;
    if (const auto status = parseScripts(parser, arguments, scripts))
        return *status;
    if (scripts.size() != 1)
        return usageError(QStringLiteral("merge takes one script, the translation to carry over"));
    for (const QCommandLineOption* option : {&base, &theirs}) {
        if (parser.value(*option).isEmpty())
            return usageError(QStringLiteral("merge needs --%1").arg(option->names().first()));
    }
    for (const QCommandLineOption* option : {&output, &report, &name}) {
        if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
            const QString flag = option->names().first();
            const QString dashes = flag.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return usageError(QStringLiteral("%1%2 needs a file name").arg(dashes, flag));
        }
    }
    const QString oursPath = scripts.first();
    const QString basePath = QDir::toNativeSeparators(parser.value(base));
    const QString theirsPath = QDir::toNativeSeparators(parser.value(theirs));
    const QString resultPath = parser.isSet(output) ? QDir::toNativeSeparators(parser.value(output)) : oursPath;
    const QString scriptName = parser.isSet(name) ? QDir::toNativeSeparators(parser.value(name)) : QString();
    const QString reportPath = parser.isSet(report)
                                 ? QDir::toNativeSeparators(parser.value(report))
                                 : (scriptName.isEmpty() ? resultPath : scriptName) + QStringLiteral(".review.jsonl");

    const BatchSettings settings = loadBatchSettings(parser, encoding);
    if (!settings.error.isEmpty())
        return mergeError(settings.error);

    // All three must read in the code page before anything is written.
    std::unique_ptr<MergeInput> inputs[3];
    const QString paths[3] = {basePath, oursPath, theirsPath};
    for (int i = 0; i < 3; ++i) {
        MergeInputResult read = readMergeInput(paths[i], settings.codePage, settings.lists);
        if (!read.input)
            return mergeError(read.error);
        inputs[i] = std::move(read.input);
    }
    std::vector<ReadFile> read;
    for (const auto& input : inputs)
        read.push_back(ReadFile{fileIdentity(input->file.path), &input->file});
    const QString reportIdentity = fileIdentity(reportPath);
    if (reportIdentity == fileIdentity(resultPath))
        return usageError(QStringLiteral("the review list would be written over the result, %1").arg(resultPath));
    for (int i = 0; i < 3; ++i) {
        if (read[static_cast<std::size_t>(i)].identity == reportIdentity)
            return usageError(QStringLiteral("the review list would be written over %1").arg(paths[i]));
    }

    // As git merge-file labels them: the names as given, or the script's own where OURS is a
    // stand-in (as git gives %P, whatever the system's separator).
    const QString givenName = parser.value(name);
    const std::string oursLabel =
        labelBytes(givenName.isEmpty() ? parser.positionalArguments().value(1) : QStringLiteral("ours:") + givenName,
                   settings.codePage, "ours");
    const std::string theirsLabel =
        labelBytes(givenName.isEmpty() ? parser.value(theirs) : QStringLiteral("theirs:") + givenName,
                   settings.codePage, "theirs");
    const ScriptMerge merge =
        mergeScripts(inputs[0]->lines, inputs[1]->lines, inputs[2]->lines, MergeLabels{oursLabel, theirsLabel});

    // A byte-order mark OURS opened with stays; the lines never hold one.
    QByteArray bytes;
    if (inputs[1]->file.byteOrderMark)
        bytes.append(kUtf8Mark);
    bytes.append(merge.bytes.data(), static_cast<qsizetype>(merge.bytes.size()));

    // The review list first: where the result cannot be written after it, the list is put back
    // as it was, so that an error leaves no file changed.
    const bool writesReport = parser.isSet(report) || !merge.review.empty();
    std::optional<QByteArray> reportBefore;
    if (writesReport) {
        if (QFileInfo::exists(reportPath)) {
            QByteArray before;
            QString error;
            if (!readFileBytes(reportPath, before, error, QStringLiteral("the review list")))
                return mergeError(QStringLiteral("%1: %2").arg(reportPath, error));
            reportBefore = std::move(before);
        }
        if (const QString error = writeWholeFile(reportPath, reviewList(merge)); !error.isEmpty())
            return mergeError(error);
    }
    if (const QString error = writeResult(resultPath, bytes, read); !error.isEmpty()) {
        if (writesReport) {
            if (reportBefore)
                writeWholeFile(reportPath, *reportBefore);
            else
                QFile::remove(reportPath);
        }
        return mergeError(error);
    }

    const QString shownName = scriptName.isEmpty() ? resultPath : scriptName;
    std::printf("%s: %s\n", qUtf8Printable(shownName), mergeSummary(merge).c_str());
    if (!merge.review.empty())
        std::printf("review list: %s\n", qUtf8Printable(reportPath));
    for (const ConflictBlock& conflict : merge.conflicts) {
        std::fprintf(stderr, "vexlor-batch: %s: line %zu: a conflict is left (%zu lines ours, %zu theirs)\n",
                     qUtf8Printable(shownName), conflict.line, conflict.oursLines, conflict.theirsLines);
    }
    std::fflush(stdout);
    return merge.conflicts.empty() ? kExitOk : kExitConflicts;
}

} // namespace vexlor
