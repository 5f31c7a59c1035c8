/*
 * Chooses the shell integration at compile time, so a build includes just one of the two
 * implementations.
 */
#include "shellintegration.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "gui/shell/registryshellverb.h"
#else
#include "gui/shell/desktopentryshell.h"
#endif

namespace vexlor {

std::unique_ptr<ShellIntegration> makeShellIntegration([[maybe_unused]] SettingsStore& store,
                                                       const QString& executablePath) {
#ifdef Q_OS_WIN
    return std::make_unique<RegistryShellVerb>(store, RegistryShellVerb::folderOf(executablePath));
#else
    // The store goes unused in this branch, hence the maybe_unused on the parameter.
    return std::make_unique<DesktopEntryShell>(executablePath);
#endif
}

} // namespace vexlor
