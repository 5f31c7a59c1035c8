#pragma once

#include "gui/shell/shellintegration.h"

#include "core/settings/explorerverb.h"

#include <QString>

namespace vexlor {

class SettingsStore;

// The Explorer verb as the window's shell integration; the keys themselves are the core's. A
// write the registry refuses is told by the store.
class RegistryShellVerb final : public ShellIntegration {
public:
    // `folder` is the executable's folder as the system reports it: C:\Tools, or C:\ for a
    // drive root.
    RegistryShellVerb(SettingsStore& store, const QString& folder);

    // Any non-empty command counts, also one left by a copy in another folder.
    bool isInstalled() const override;
    // Always rewrites the command with the current folder, which repairs a stale verb.
    void install() override;
    void remove() override;

    // The command line Explorer runs: "<folder>\vexlor.exe" "%1"
    QString command() const;

    // The folder part of an executable's path with backslashes; a drive root keeps its
    // trailing backslash, as the system reports it.
    static QString folderOf(const QString& executablePath);

private:
    ExplorerVerb m_verb;
};

} // namespace vexlor
