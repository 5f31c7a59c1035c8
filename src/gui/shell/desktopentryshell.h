#pragma once

#include "gui/shell/shellintegration.h"

#include <QByteArray>
#include <QString>

namespace vexlor {

// File managers' "open with" for text files: a hidden desktop entry of our own in the user's
// applications folder, registered for text/plain.
class DesktopEntryShell final : public ShellIntegration {
public:
    // `applicationsFolder` defaults to $XDG_DATA_HOME/applications.
    explicit DesktopEntryShell(QString executablePath, QString applicationsFolder = defaultApplicationsFolder());

    // The entry exists and names a program to run.
    bool isInstalled() const override;
    void install() override;
    void remove() override;

    QString entryPath() const;

    // $XDG_DATA_HOME/applications, with ~/.local/share when the variable is unset, empty or
    // relative.
    static QString defaultApplicationsFolder();
    static QString entryFileName();
    // The reverse-DNS id shared by the launcher, the icon and the metainfo.
    static QString applicationId();

private:
    // The Exec= value that starts `executablePath` with the clicked file, escaped for the file.
    static QString execValue(const QString& executablePath);
    QByteArray entryText() const;
    // Lets the file managers see the change without waiting for their next scan.
    void refreshMimeCache() const;

    QString m_executablePath;
    QString m_folder;
};

} // namespace vexlor
