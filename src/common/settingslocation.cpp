/*
 * Works out where the settings live and opens the platform's store there. openSystemStore takes
 * the path from settingsFilePath and converts it with toFsPath; Qt derives the config folder from
 * the names applyApplicationNames sets, so that call comes first.
 */
#include "settingslocation.h"

#include "core/settings/settingsstore.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vexlor {

QString settingsFilePath() {
    QString fromEnvironment = qEnvironmentVariable("VEXLOR_REGISTRY");
    // A variable that is set but empty counts as not set.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("registry.reg"));
}

void applyApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexlor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXLOR_VERSION));
}

std::unique_ptr<SettingsStore> openSystemStore() {
    return makeSystemStore(toFsPath(settingsFilePath()));
}

std::filesystem::path toFsPath(const QString& path) {
#ifdef Q_OS_WIN
    // Wide characters keep names the local code page cannot hold.
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace vexlor
