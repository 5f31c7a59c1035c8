/*
 * Checks translated scripts and reports the findings as text lines or JSON lines. CheckCommand
 * supplies the steps that TreeCommand leaves open: checkOptions turns the parsed options into
 * members, prepare completes them and loads the PO file, and runJob handles one script using those
 * members, so they must be filled before the first job. A job compares the script with the
 * --source original, with the PO file's translations, or with nothing. Its findings travel back as
 * one report string in the FileOutcome, whose ok flag turns false on an error.
 */
#include "checkcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/jsonwriter.h"
#include "batch/treecommand.h"
#include "common/codepage.h"
#include "common/pofilereader.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"

#include "core/check/importcheck.h"
#include "core/check/scriptcheck.h"
#include "core/script/classifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace vexlor {

namespace {

// A script read for the checks: its view text, or the error that kept it from being read.
QString readView(const QString& path, const QString& codePage, std::string& view) {
    ScriptReadResult read = readScriptFile(path, codePage);
    // An empty return value means success, so this relies on the error text being non-empty
    // whenever the read fails. The view is left untouched then.
    if (!read.ok)
        return read.error;
    view = viewTextOf(std::move(read.text));
    return {};
}

// One run of the check command. runJob is const and keeps its work in locals and in the outcome it
// returns, so jobs share the options and the catalogue without changing them.
class CheckCommand final : public TreeCommand {
public:
    CheckCommand()
        : TreeCommand(QStringLiteral("check"),
                      QStringLiteral("Checks the texts of translated scripts for what breaks a script or "
                                     "shows players broken text, against the original with --source, and "
                                     "prints one line per finding: file:line: severity: id: message. "
                                     "Writes no file."),
                      SideFile{QString(), false}) {}

private:
    void addOptions(QCommandLineParser& parser) const override {
        parser.addOption(m_source);
        parser.addOption(m_exclude);
        parser.addOption(m_json);
        parser.addOption(m_length);
        parser.addOption(m_po);
    }

    std::optional<int> checkOptions() override {
        // Must come first: it refuses an empty --source, so that from here on an empty
        // m_sourcePath means that no original was given.
        if (const auto status = checkSingleFileOption(parser(), m_source, scripts(), QStringLiteral("original")))
            return status;
        m_sourcePath = QDir::toNativeSeparators(parser().value(m_source));
        m_poPath = QDir::toNativeSeparators(parser().value(m_po));
        if (!m_sourcePath.isEmpty() && !m_poPath.isEmpty())
            return usageError(QStringLiteral("--source and --po are two sources of the texts: give one"));
        if (const auto status = readExcludedChecks(parser(), m_exclude, m_options.excluded))
            return status;
        m_options.length = parser().isSet(m_length);
        m_isJson = parser().isSet(m_json);
        return std::nullopt;
    }

    // One PO file for every script: read once, and refused before any script is read.
    std::optional<int> prepare() override {
        // Depends on the code page, so the settings must be loaded by the time this runs.
        m_options.concatSpace = concatSpaceByDefault(settings().codePage.toStdString());
        if (!m_poPath.isEmpty()) {
            m_catalog = readPoFile(m_poPath);
            if (!m_catalog.ok) {
                reportFileError(m_poPath, m_catalog.error);
                return kExitFailure;
            }
        }
        return std::nullopt;
    }

    QString sideFileOf(const QString&) const override { return {}; }

    // JSON lines stay JSON lines: the summary goes beside the errors.
    std::FILE* summaryStream() const override { return m_isJson ? stderr : stdout; }

    FileOutcome runJob(const QString& script) const override {
        std::string original;
        if (!m_sourcePath.isEmpty()) {
            // Read within the job, yet only once in a run, since --source allows a single script.
            // A failure is reported under the original's path, so the message names the file that
            // could not be read.
            if (const QString error = readView(m_sourcePath, settings().codePage, original); !error.isEmpty())
                return fileFailure(m_sourcePath, error);
        }
        std::string translated;
        if (const QString error = readView(script, settings().codePage, translated); !error.isEmpty())
            return fileFailure(script, error);
        const QString& codePage = settings().codePage;
        // Sizes are counted in the scripts' code page, not in the UTF-8 held in memory: "é" takes
        // two bytes in UTF-8 but one in windows-1252.
        const EncodedSize encodedSize = [&codePage](std::string_view text) { return encodedLength(text, codePage); };
        std::vector<ScriptFinding> findings;
        if (m_poPath.isEmpty()) {
            // Passed by address, so it has to live through the call. A null pointer says there is
            // no original, which is not the same as an original that is empty.
            const std::string_view originalView(original);
            findings = checkScript(translated, m_sourcePath.isEmpty() ? nullptr : &originalView, settings().lists,
                                   m_options, encodedSize);
        } else {
            // With a PO file the script is the original, and what is checked is the script po import would make.
            CheckedPoImport checked =
                checkedPoImport(translated, settings().lists, QFileInfo(script).fileName().toStdString(),
                                m_catalog.entries, false, m_options, encodedSize);
            // A refused plan fails the script without any findings, and the failure is put down to
            // the PO file.
            if (!checked.plan.ok())
                return fileFailure(m_poPath, poImportRefusal(checked.plan, m_catalog.entries, script));
            // Only the script finding inside each import finding is kept, so both branches feed
            // the same output loop.
            for (ImportFinding& found : checked.findings)
                findings.push_back(std::move(found.found));
        }

        FileOutcome outcome;
        outcome.ok = true;
        // Counts findings of every severity, while only errors clear ok: three findings without an
        // error give 3 records and a file that passes.
        outcome.records = findings.size();
        const std::string file = script.toStdString();
        JsonLineWriter json;
        std::string lines;
        for (const ScriptFinding& found : findings) {
            const CheckFinding& finding = found.finding;
            // An error breaks the script or what players read: the file fails the check.
            if (finding.severity == CheckSeverity::Error)
                outcome.ok = false;
            // The raw pieces carry the keys and punctuation, so the order of these calls is the
            // layout of the object: file, line, severity, id, message.
            if (m_isJson) {
                json.raw("{\"file\":");
                json.string(file);
                json.raw(",\"line\":");
                json.number(static_cast<long long>(found.line));
                json.raw(",\"severity\":");
                json.string(severityName(finding.severity));
                json.raw(",\"id\":");
                json.string(finding.id);
                json.raw(",\"message\":");
                json.string(finding.message);
                json.raw("}");
                json.endLine();
            } else {
                lines += findingLine(file, found.line, finding) + '\n';
            }
        }
        // Both forms end each finding with a break, and only the last one is dropped: two findings
        // "a\nb\n" become "a\nb". Without findings the report stays empty.
        std::string text = m_isJson ? json.takeText() : std::move(lines);
        // Each report is printed as one line with its own break.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        outcome.report = QString::fromStdString(text);
        return outcome;
    }

    // The option objects live as long as the command, so the ones registered in addOptions are the
    // same ones later used to look up values.
    const QCommandLineOption m_source{
        QStringLiteral("source"),
        QStringLiteral("The original the script was translated from: each text is checked against the text it "
                       "translates (one script only)."),
        QStringLiteral("ORIGINAL")};
    const QCommandLineOption m_exclude = excludeChecksOption();
    const QCommandLineOption m_json{QStringLiteral("json"), QStringLiteral("One JSON object per finding.")};
    const QCommandLineOption m_po{QStringLiteral("po"),
                                  QStringLiteral("A PO file made from the scripts: its translations are checked "
                                                 "against their msgids, as po import would take them."),
                                  QStringLiteral("FILE")};
    const QCommandLineOption m_length{QStringLiteral("length"),
                                      QStringLiteral("Also tell of translations much wider than their source.")};
    // Empty when not given; checkOptions lets at most one of the two paths be set.
    QString m_sourcePath;
    QString m_poPath;
    // Filled once in prepare and read by each job; without --po it keeps its default state and is
    // not used.
    PoFileRead m_catalog;
    bool m_isJson = false;
    // Filled in two steps: the excluded ids and length in checkOptions, concatSpace in prepare.
    CheckOptions m_options;
};

} // namespace

int runCheck(const QStringList& arguments) {
    // A new command object for each call, so no options or catalogue carry over from an earlier
    // run.
    return CheckCommand().run(arguments);
}

} // namespace vexlor
