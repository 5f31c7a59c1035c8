#include "importcommand.h"

#include "batchcommon.h"
#include "filejobs.h"

#include "exchange/glsimport.h"
#include "exchange/glspath.h"
#include "exchange/viewtext.h"
#include "settings/texts.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cstdio>
#include <string>

namespace vexlor {

namespace {

QString recordsText(std::size_t records) {
    return records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
}

// A byte-order mark says which encoding the file is in, whatever the script's code page; a
// translator's editor may have saved the GLS file so.
QString glsCodePage(const QByteArray& bytes, const QString& scriptCodePage) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    return scriptCodePage;
}

struct GlsRead {
    QString text;
    QString error;
};

GlsRead readGls(const QString& path, const QString& scriptCodePage) {
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("GLS file not found")};
    if (info.isDir())
        return {{}, QStringLiteral("it is a folder, not a GLS file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    if (bytes.isEmpty())
        return {{}, QStringLiteral("the GLS file is empty")};
    DecodeResult decoded = decodeText(bytes, glsCodePage(bytes, scriptCodePage));
    if (!decoded.ok)
        return {{}, decoded.error};
    if (decoded.text.startsWith(QChar(0xFEFF)))
        decoded.text.remove(0, 1);
    return {decoded.text, {}};
}

// The first character of `text` that the code page cannot hold, described; empty when all fit.
QString firstUnwritable(const QString& text, const QString& codePage) {
    const QByteArray name = codePage.toLatin1();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString one = text.mid(i, width);
        QStringEncoder probe(name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray encoded = probe.encode(one);
        Q_UNUSED(encoded);
        if (probe.hasError()) {
            const auto cp = static_cast<uint>(one.toUcs4().value(0));
            return QStringLiteral("the character \"%1\" (U+%2) cannot be written in %3")
                .arg(one, QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0')), codePage);
        }
        i += width;
    }
    return {};
}

FileOutcome importScript(const QString& script, const QString& gls, const BatchSettings& settings) {
    const DecodeResult read = readTextFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    const GlsRead records = readGls(gls, settings.codePage);
    if (!records.error.isEmpty())
        return fileFailure(gls, records.error);

    const std::string glsText = records.text.toStdString();
    const MergeResult merged = mergeGls(viewTextOf(read.text.toStdString()), glsText, settings.lists);
    switch (merged.outcome) {
    case MergeOutcome::Merged:
        break;
    case MergeOutcome::BadRecord:
        return fileFailure(gls, QString::fromStdString(replacePlaceholder(texts::BadGLSFile.fallback,
                                                                          std::to_string(merged.glsLine))));
    case MergeOutcome::MissingRecord:
        return fileFailure(gls, QStringLiteral("line %1 is the last record, but line %2 of %3 needs another one")
                                    .arg(merged.glsLine)
                                    .arg(merged.scriptLine)
                                    .arg(script));
    }

    // Every character must fit the code page before a byte is written.
    const EncodeResult encoded = encodeText(QString::fromStdString(merged.text), settings.codePage, read.byteOrderMark);
    if (!encoded.ok) {
        const std::vector<std::string_view> lines = splitRecordLines(glsText);
        for (const MergedRecord& record : merged.records) {
            const std::string_view text = recordText(lines[record.glsLine - 1]).value_or(std::string_view{});
            const QString problem =
                firstUnwritable(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), settings.codePage);
            if (!problem.isEmpty())
                return fileFailure(gls, QStringLiteral("line %1: %2").arg(record.glsLine).arg(problem));
        }
        return fileFailure(script, encoded.error);
    }
    if (const QString error = saveFile(script, encoded.bytes); !error.isEmpty())
        return fileFailure(script, error);

    FileOutcome outcome;
    outcome.ok = true;
    outcome.records = merged.records.size();
    outcome.report = QStringLiteral("%1 -> %2: %3").arg(gls, script, recordsText(outcome.records));
    for (const std::size_t line : merged.unbalancedLines) {
        outcome.errors << fileMessage(script, QStringLiteral("warning: line %1 now has an odd number of quotes and "
                                                             "reads as an invalid line")
                                                  .arg(line));
    }
    return outcome;
}

} // namespace

int runImport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Merges a translated GLS file into each script, by default the "
                                                    "one beside it with the extension .gls. A script is rewritten "
                                                    "only when the whole merge succeeds."));
    parser.addHelpOption();
    const QCommandLineOption glsOption(QStringList{QStringLiteral("gls")},
                                       QStringLiteral("The GLS file to merge (one script only)."), QStringLiteral("GLS"));
    parser.addOption(glsOption);
    const QCommandLineOption encoding = encodingOption();
    parser.addOption(encoding);
    const QCommandLineOption recursive = recursiveOption();
    parser.addOption(recursive);
    const QCommandLineOption jobs = jobsOption();
    parser.addOption(jobs);
    parser.addPositionalArgument(QStringLiteral("import"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("Script files, or folders with --recursive."),
                                 QStringLiteral("SCRIPT..."));
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kExitOk;
    }
    const QStringList scripts = parser.positionalArguments().mid(1);
    if (scripts.isEmpty())
        return usageError(QStringLiteral("import needs at least one script"));
    const QString glsPath = parser.value(glsOption);
    if (parser.isSet(glsOption) && (scripts.size() != 1 || QFileInfo(scripts.first()).isDir()))
        return usageError(QStringLiteral("--gls names the GLS file of one script, not of several"));
    if (parser.isSet(glsOption) && glsPath.isEmpty())
        return usageError(QStringLiteral("--gls needs a file name"));
    QString jobsError;
    const int jobCountValue = jobCount(parser, jobs, &jobsError);
    if (jobCountValue == 0)
        return usageError(jobsError);

    const BatchSettings settings = loadBatchSettings(parser, encoding);
    if (!settings.error.isEmpty())
        return settings.errorStatus == kExitUsage ? usageError(settings.error) : failure(settings.error);

    const auto glsOf = [&](const QString& script) {
        return glsPath.isEmpty() ? QString::fromStdString(defaultGlsPath(script.toStdString())) : glsPath;
    };
    std::vector<FileEntry> files = collectFiles(scripts, parser.isSet(recursive));
    for (FileEntry& file : files) {
        if (file.error.isEmpty() && fileIdentity(glsOf(file.path)) == fileIdentity(file.path))
            file.error = QStringLiteral("its GLS file would be the script itself");
    }
    return runFileJobs(files, jobCountValue,
                       [&](const QString& script) { return importScript(script, glsOf(script), settings); });
}

} // namespace vexlor
