/*
 * Adapts the core's Explorer verb to the window's interface: every call is forwarded to the
 * ExplorerVerb held here, and the only work added is converting between QString and UTF-8
 * std::string.
 */
#include "registryshellverb.h"

namespace vexlor {

RegistryShellVerb::RegistryShellVerb(SettingsStore& store, const QString& folder)
    : m_verb(store, folder.toStdString()) {}

bool RegistryShellVerb::isInstalled() const {
    return m_verb.isInstalled();
}

void RegistryShellVerb::install() {
    m_verb.install();
}

void RegistryShellVerb::remove() {
    m_verb.remove();
}

QString RegistryShellVerb::command() const {
    return QString::fromStdString(m_verb.command());
}

QString RegistryShellVerb::folderOf(const QString& executablePath) {
    return QString::fromStdString(ExplorerVerb::folderOf(executablePath.toStdString()));
}

} // namespace vexlor
