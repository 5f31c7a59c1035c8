#pragma once

#include <QString>

class QLineEdit;

namespace vexlor {

class FileDialogs;
class ScriptSession;
class ScriptView;

// Carry Over to New Version: the open script, a translation made in place of an old version of
// the script, merged onto the new version. The result shows as an unsaved change, with the
// texts to look at marked; nothing is written until the translator saves.
class CarryOver final {
public:
    CarryOver(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs);

    void onTriggered();
    // `oldPath` is the version the open script was translated from, `newPath` the one to carry
    // it onto. Where both changed the same lines in ways that do not join, nothing changes and
    // a message says where.
    void carryOver(const QString& oldPath, const QString& newPath);

private:
    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    FileDialogs& m_dialogs;
};

} // namespace vexlor
