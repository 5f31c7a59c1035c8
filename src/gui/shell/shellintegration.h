#pragma once

#include <QString>

#include <memory>

namespace vexlor {

class SettingsStore;

// The file manager's "open with" entry for text files. What the registry refuses, the settings
// store tells; the check mark of the next start shows what really got installed.
class ShellIntegration {
public:
    virtual ~ShellIntegration() = default;
    virtual bool isInstalled() const = 0;
    virtual void install() = 0;
    virtual void remove() = 0;
};

// The platform's own mechanism: the shell verb under the classes root on Windows, a desktop
// entry under $XDG_DATA_HOME/applications elsewhere. `executablePath` is the running program.
std::unique_ptr<ShellIntegration> makeShellIntegration(SettingsStore& store, const QString& executablePath);

} // namespace vexlor
