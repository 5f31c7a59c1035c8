#pragma once

#include "shell/shellintegration.h"

#include <QString>

namespace vexlor {

class SettingsStore;

// Explorer's "open with" verb for text files, kept under the classes root of the settings store.
// It goes only through the store, so it behaves the same over the registry and over a .reg file.
class RegistryShellVerb final : public ShellIntegration {
public:
    // `folder` is the executable's folder as the system reports it: C:\Tools, or C:\ for a
    // drive root.
    RegistryShellVerb(SettingsStore& store, QString folder);

    // Any non-empty command counts, also one left by a copy in another folder.
    bool isInstalled() const override;
    // Always rewrites the command with the current folder, which repairs a stale verb.
    void install() override;
    void remove() override;

    // The command line Explorer runs: "<folder>\vexlor.exe" %1
    QString command() const;

    // The folder part of an executable's path with backslashes; a drive root keeps its
    // trailing backslash, as the system reports it.
    static QString folderOf(const QString& executablePath);

private:
    SettingsStore& m_store;
    QString m_folder;
};

} // namespace vexlor
