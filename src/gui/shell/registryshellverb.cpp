#include "shell/registryshellverb.h"

#include "settings/settingsstore.h"

#include <string_view>
#include <utility>

namespace vexlor {
namespace {

constexpr std::string_view kVerbKey = "txtfile\\shell\\Vexlor";
constexpr std::string_view kCommandKey = "txtfile\\shell\\Vexlor\\command";

} // namespace

RegistryShellVerb::RegistryShellVerb(SettingsStore& store, QString folder)
    : m_store(store), m_folder(std::move(folder)) {
}

bool RegistryShellVerb::isInstalled() const {
    return !ReadSetting(m_store, HKEY_CLASSES_ROOT_VALUE, kCommandKey, {}, {}).empty();
}

void RegistryShellVerb::install() {
    WriteSetting(m_store, HKEY_CLASSES_ROOT_VALUE, kCommandKey, {}, command().toStdString());
}

void RegistryShellVerb::remove() {
    // A key with a subkey cannot be deleted, so the command goes first.
    DeleteSettingKey(m_store, HKEY_CLASSES_ROOT_VALUE, kCommandKey);
    DeleteSettingKey(m_store, HKEY_CLASSES_ROOT_VALUE, kVerbKey);
}

QString RegistryShellVerb::command() const {
    // The name is fixed, whatever the executable was started as. Explorer puts the file's path
    // in place of %1; the program takes its whole command line as one path.
    return QLatin1Char('"') + m_folder + QLatin1String("\\vexlor.exe\" %1");
}

QString RegistryShellVerb::folderOf(const QString& executablePath) {
    QString path = executablePath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {};
    QString folder = path.left(slash);
    const bool driveOnly = folder.size() == 2 && folder.at(1) == QLatin1Char(':');
    if (folder.isEmpty() || driveOnly)
        folder += QLatin1Char('\\');
    return folder;
}

} // namespace vexlor
