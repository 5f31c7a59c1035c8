#include "explorerverb.h"

#include "core/settings/settingsstore.h"

#include <algorithm>
#include <utility>

namespace vexlor {

ExplorerVerb::ExplorerVerb(SettingsStore& store, std::string folder) : m_store(store), m_folder(std::move(folder)) {}

bool ExplorerVerb::isInstalled() const {
    return !readSetting(m_store, HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey, {}, {}).empty();
}

bool ExplorerVerb::install() {
    return writeSetting(m_store, HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey, {}, command());
}

void ExplorerVerb::remove() {
    // A key with a subkey cannot be deleted, so the command goes first. The parents install()
    // may have made (shell, .txt) are left: other programs' verbs live there.
    deleteSettingKey(m_store, HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey);
    deleteSettingKey(m_store, HKEY_CURRENT_USER_VALUE, kExplorerVerbKey);
    deleteSettingKey(m_store, HKEY_CLASSES_ROOT_VALUE, kLegacyExplorerVerbCommandKey);
    deleteSettingKey(m_store, HKEY_CLASSES_ROOT_VALUE, kLegacyExplorerVerbKey);
}

std::string ExplorerVerb::command() const {
    // The name is fixed, whatever the executable was started as. Explorer puts the file's path
    // in place of %1, quoted so that it arrives as one argument with its blanks as they are.
    return '"' + m_folder + "\\vexlor.exe\" \"%1\"";
}

std::string ExplorerVerb::folderOf(std::string_view executablePath) {
    // Separators are ASCII, so the UTF-8 bytes can be worked on directly.
    std::string path(executablePath);
    std::replace(path.begin(), path.end(), '/', '\\');
    const auto slash = path.rfind('\\');
    if (slash == std::string::npos)
        return {};
    std::string folder = path.substr(0, slash);
    const bool driveOnly = folder.size() == 2 && folder[1] == ':';
    if (folder.empty() || driveOnly)
        folder += '\\';
    return folder;
}

} // namespace vexlor
