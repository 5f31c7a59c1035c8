/*
 * Builds the options, settings, script list and error messages that the batch commands share.
 * Functions that may end a command return an optional status: a value means the message or help
 * text is already printed and the command should return that status, none means go on.
 * loadBatchSettings differs in that it stores its error in BatchSettings, and settingsFailure
 * prints it later. Errors and warnings go to stderr; only the help text goes to stdout.
 */
#include "batchcommon.h"

#include "common/settingslocation.h"

#include "core/settings/settingsstore.h"
#include "core/settings/texts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace vexlor {

QCommandLineOption encodingOption() {
    return QCommandLineOption(QStringList{QStringLiteral("encoding")},
                              QStringLiteral("Code page of the scripts (windows-1252, CP949, UTF-8, ...). "
                                             "Default: the CodePage setting, else the system's."),
                              QStringLiteral("NAME"));
}

QCommandLineOption excludeChecksOption() {
    return QCommandLineOption(QStringList{QStringLiteral("exclude")},
                              QStringLiteral("Checks of the translations to leave out, by id, separated by commas."),
                              QStringLiteral("ID,..."));
}

// The option may be repeated and each value may hold a list, so all ids end up in one vector,
// duplicates included. For "a, ,b" the blank middle part is trimmed to nothing and skipped. Ids
// accepted before an unknown one stay in `excluded`.
std::optional<int> readExcludedChecks(const QCommandLineParser& parser, const QCommandLineOption& option,
                                      std::vector<std::string>& excluded) {
    const auto& ids = checkIds();
    for (const QString& value : parser.values(option)) {
        for (const QString& id : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::string trimmed = id.trimmed().toStdString();
            if (trimmed.empty())
                continue;
            if (std::find(ids.begin(), ids.end(), trimmed) == ids.end()) {
                QStringList known;
                // The ids are views with no promised terminator, so the size is passed along.
                for (const std::string_view knownId : ids)
                    known << QString::fromLatin1(knownId.data(), static_cast<qsizetype>(knownId.size()));
                return usageError(QStringLiteral("--exclude: there is no check \"%1\"; the checks are %2")
                                      .arg(QString::fromStdString(trimmed), known.join(QStringLiteral(", "))));
            }
            excluded.push_back(trimmed);
        }
    }
    return std::nullopt;
}

std::string findingLine(std::string_view file, std::size_t line, const CheckFinding& finding) {
    // Ends without a line break; the caller adds it.
    std::string text(file);
    text += ':' + std::to_string(line) + ": ";
    text += severityName(finding.severity);
    text += ": " + finding.id + ": " + finding.message;
    return text;
}

BatchSettings loadBatchSettings(const QCommandLineParser& parser, const QCommandLineOption& encoding) {
    BatchSettings settings;
    const auto store = openSystemStore();
    settings.lists =
        CommandLists(readUserSetting(*store, kLangKey, "AllowedCommands", kDefaultAllowedCommands),
                     readUserSetting(*store, kLangKey, "SpecialAllowedCommands", kDefaultSpecialAllowedCommands),
                     readUserSetting(*store, kLangKey, "MenuCommands", kDefaultMenuCommands));
    // Warnings are only printed. They set no error, so the command goes on with the lists it got.
    for (const SettingsWarning& warning : store->takeWarnings())
        std::fprintf(stderr, "vexlor-batch: %s\n", settingsWarningText(*store, warning).c_str());
    // A page named on the command line wins, and the stored one is then not even read, so a bad
    // CodePage setting cannot stop such a run.
    if (parser.isSet(encoding)) {
        settings.codePage = parser.value(encoding).trimmed();
        if (!isKnownCodePage(settings.codePage)) {
            settings.error = QStringLiteral("unknown code page \"%1\"").arg(settings.codePage);
            settings.errorStatus = kExitUsage;
        }
        return settings;
    }
    const QString stored = QString::fromStdString(readUserSetting(*store, kProgramKey, "CodePage", ""));
    settings.codePage = effectiveCodePage(stored);
    if (!isKnownCodePage(settings.codePage)) {
        settings.error =
            QStringLiteral("the CodePage setting names an unknown code page \"%1\"").arg(settings.codePage);
        // The command line was right and the setting wrong, so this counts as a failure, not as
        // wrong usage.
        settings.errorStatus = kExitFailure;
    }
    return settings;
}

std::optional<int> parseScripts(QCommandLineParser& parser, const QStringList& arguments, QStringList& scripts) {
    // parse() reports errors instead of ending the process as process() would, which also leaves
    // --help to be handled here.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Comes before the test for scripts, so that asking for help without naming a script is no
    // error.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    // The first positional argument is the command's own name: "check a.txt b.txt" gives a.txt and
    // b.txt.
    scripts = positional.mid(1);
    // Every path the tool reports is written as the system writes paths; Qt reads either form.
    for (QString& script : scripts)
        script = QDir::toNativeSeparators(script);
    if (scripts.isEmpty())
        return usageError(QStringLiteral("%1 needs at least one script").arg(positional.value(0)));
    return std::nullopt;
}

std::optional<int> checkSingleFileOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                                         const QStringList& scripts, const QString& what) {
    if (!parser.isSet(option))
        return std::nullopt;
    const QString name = option.names().first();
    const QString flag = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    // A folder counts as several scripts, whatever it holds.
    if (scripts.size() != 1 || QFileInfo(scripts.first()).isDir())
        return usageError(QStringLiteral("%1 names the %2 of one script, not of several").arg(flag, what));
    // An empty value is refused, so after this check an empty value can only mean that the option
    // was not given.
    if (parser.value(option).isEmpty())
        return usageError(QStringLiteral("%1 needs a file name").arg(flag));
    return std::nullopt;
}

std::optional<int> settingsFailure(const BatchSettings& settings) {
    if (settings.error.isEmpty())
        return std::nullopt;
    // Wrong usage adds the hint about --help; any other status ends as kExitFailure.
    return settings.errorStatus == kExitUsage ? usageError(settings.error) : failure(settings.error);
}

int usageError(const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s\nTry 'vexlor-batch --help'.\n", qUtf8Printable(message));
    return kExitUsage;
}

int failure(const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s\n", qUtf8Printable(message));
    return kExitFailure;
}

// Returns no status, unlike the two above: the caller decides what the error means for the run.
void reportFileError(const QString& file, const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s: %s\n", qUtf8Printable(file), qUtf8Printable(message));
}

} // namespace vexlor
