#pragma once

#include <QString>

class QLineEdit;

namespace vexlor {

struct CheckedPoImport;
class FileDialogs;
class ScriptSession;
class ScriptView;

// Create PO File and Import from PO File: the script's messages out to a gettext PO file keyed
// by their NPC or function and their text, for any PO editor, and its translations written back
// into the script, which is saved and loaded again.
class PoCommands final {
public:
    PoCommands(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs);

    void onExportTriggered();
    void onImportTriggered();
    void createPoFile(const QString& path);
    void importPoFile(const QString& path);

    // The script's path with its extension replaced by "po" (added when it has none).
    static QString proposedPoName(const QString& scriptPath);

private:
    // The translations the checks kept out of an import, each with its line and sentence.
    void tellLeftOut(const CheckedPoImport& checked);

    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    FileDialogs& m_dialogs;
};

} // namespace vexlor
