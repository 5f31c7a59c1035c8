#pragma once

#include "core/check/scriptcheck.h"
#include "core/check/translationcheck.h"
#include "core/script/fragmentindex.h"
#include "core/script/fragments.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QTreeWidgetItem;
class QWidget;

namespace vexlor {

class FragmentNavigator;
class ScriptSession;
class ScriptView;

// The checks of what the translator writes, against what the fragment read at load: the ones
// Enter, Up and Down run on one text before it is written, and Edition > Check Script over the
// whole script. A check only reads; the write is the editor's.
class FragmentCheck final {
public:
    FragmentCheck(ScriptSession& session, ScriptView& view, FragmentNavigator& navigator, QWidget& window);
    ~FragmentCheck();

    // Whether the literal opened at `opening` may be written to read `literal`: an error stops
    // it, unless `anyway` (Ctrl+Enter), which writes it and lets that fragment keep those errors
    // from now on. What was found goes to the status line.
    bool allowsWrite(OneBasedQuotePosition opening, std::string_view literal, bool anyway);
    // The script as the view holds it now, against the text of its load.
    std::vector<ScriptFinding> checkScript() const;
    // The check's sentence in the interface's language.
    QString sentenceOf(const CheckFinding& finding) const;
    // Edition > Check Script: every finding, a double click going to its fragment.
    void openDialog();
    QDialog* dialog() const;

private:
    // What a literal of the load is to the checks, its NPC's name its own.
    struct LoadedLiteral {
        LiteralContext context;
        std::string npcName;
    };
    // The literal of the load at `place`, if the checks read it. Worked out once a load: edits
    // change only texts, and what a literal is comes from the code around it.
    const LoadedLiteral* loadedLiteralAt(const FragmentPlace& place);
    CheckOptions options() const;
    void goToRow(QTreeWidgetItem* row);

    ScriptSession& m_session;
    ScriptView& m_view;
    FragmentNavigator& m_navigator;
    QWidget& m_window;
    QPointer<QDialog> m_dialog;
    std::optional<std::uint64_t> m_loadedOf;
    std::map<FragmentPlace, LoadedLiteral> m_loaded;
};

} // namespace vexlor
