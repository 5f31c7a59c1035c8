#pragma once

#include "common/codepage.h"

#include "core/check/translationcheck.h"
#include "core/script/grammar.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCommandLineParser;

namespace vexlor {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

QCommandLineOption encodingOption();
// --exclude ID,...: checks of translations to leave out.
QCommandLineOption excludeChecksOption();
// Adds the ids --exclude names to `excluded`. An id that names no check is wrong usage: a misspelt
// one would leave the check in without a word. Returns the status to end with then.
std::optional<int> readExcludedChecks(const QCommandLineParser& parser, const QCommandLineOption& option,
                                      std::vector<std::string>& excluded);
// A finding as compilers print theirs, so that editors jump to it: "file:line: severity: id: message".
std::string findingLine(std::string_view file, std::size_t line, const CheckFinding& finding);

// What every command reads from the settings store: the code page and the command lists.
struct BatchSettings {
    QString codePage;
    CommandLists lists;
    QString error;
    int errorStatus = kExitOk;
};
BatchSettings loadBatchSettings(const QCommandLineParser& parser, const QCommandLineOption& encoding);

// Parses a command's arguments into its scripts. Returns the status to end with on wrong usage
// or after --help, none when the command goes on.
std::optional<int> parseScripts(QCommandLineParser& parser, const QStringList& arguments, QStringList& scripts);
// An option that names a file for one script only (-o, --gls) given with several or a folder.
std::optional<int> checkSingleFileOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                                         const QStringList& scripts, const QString& what = QStringLiteral("GLS file"));
// The status to end with when the settings could not be used.
std::optional<int> settingsFailure(const BatchSettings& settings);

int usageError(const QString& message);
int failure(const QString& message);
void reportFileError(const QString& file, const QString& message);

} // namespace vexlor
