#include "batchcommon.h"

#include "settingslocation.h"

#include "settings/settingsstore.h"

#include <QCommandLineParser>

#include <cstdio>

namespace vexlor {

QCommandLineOption encodingOption() {
    return QCommandLineOption(QStringList{QStringLiteral("encoding")},
                              QStringLiteral("Code page of the scripts (windows-1252, CP949, UTF-8, ...). "
                                             "Default: the CodePage setting, else the system's."),
                              QStringLiteral("NAME"));
}

BatchSettings loadBatchSettings(const QCommandLineParser& parser, const QCommandLineOption& encoding) {
    BatchSettings settings;
    const auto store = openSystemStore();
    settings.lists.allowed = ReadSetting(*store, HKEY_LOCAL_MACHINE_VALUE, kLangKey, "AllowedCommands",
                                         kDefaultAllowedCommands);
    settings.lists.special = ReadSetting(*store, HKEY_LOCAL_MACHINE_VALUE, kLangKey, "SpecialAllowedCommands",
                                         kDefaultSpecialAllowedCommands);
    if (parser.isSet(encoding)) {
        settings.codePage = parser.value(encoding).trimmed();
        if (!isKnownCodePage(settings.codePage)) {
            settings.error = QStringLiteral("unknown code page \"%1\"").arg(settings.codePage);
            settings.errorStatus = kExitUsage;
        }
        return settings;
    }
    const QString stored = QString::fromStdString(
        ReadSetting(*store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "CodePage", ""));
    settings.codePage = effectiveCodePage(stored);
    if (!isKnownCodePage(settings.codePage)) {
        settings.error = QStringLiteral("the CodePage setting names an unknown code page \"%1\"").arg(settings.codePage);
        settings.errorStatus = kExitFailure;
    }
    return settings;
}

int usageError(const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s\nTry 'vexlor-batch --help'.\n", qPrintable(message));
    return kExitUsage;
}

int failure(const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s\n", qPrintable(message));
    return kExitFailure;
}

void reportFileError(const QString& file, const QString& message) {
    std::fprintf(stderr, "vexlor-batch: %s: %s\n", qPrintable(file), qPrintable(message));
}

} // namespace vexlor
