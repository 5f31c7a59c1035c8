#pragma once

#include <QString>

class QLineEdit;

namespace vexlor {

class FileDialogs;
class ScriptSession;
class ScriptView;

// Create GLS File and Import from GLS File: the script's messages out to a numbered file, and a
// translated file merged back into the script, which is saved and loaded again.
class GlsCommands final {
public:
    GlsCommands(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs);

    void onExportTriggered();
    void onImportTriggered();
    void createGlsFile(const QString& path);
    void importGlsFile(const QString& path);

    // The script's path up to and including its last full stop, then "gls".
    static QString proposedGlsName(const QString& scriptPath);

private:
    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    FileDialogs& m_dialogs;
};

} // namespace vexlor
