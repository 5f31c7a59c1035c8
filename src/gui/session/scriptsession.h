#pragma once

#include "common/scriptfile.h"
#include "gui/session/fragmentsources.h"
#include "gui/session/reviewmarks.h"

#include "core/script/fragmentindex.h"
#include "core/script/fragments.h"
#include "core/script/grammar.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace vexlor {

class Prompter;
class ScriptView;
class SettingsStore;
struct TextEntry;

// The open script: its file, code page and state, loading it into the view, saving it, and the
// question about unsaved changes. The window follows it through its signals.
class ScriptSession final : public QObject {
    Q_OBJECT

public:
    // `window` is the parent of the message boxes; `view` holds the script's text.
    ScriptSession(SettingsStore& store, Prompter& prompter, ScriptView& view, QWidget& window);

    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& path);
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty);

    // What the last load found: messages, code strings, and so anything to edit at all.
    bool hasText() const { return m_hasText; }
    bool hasCode() const { return m_hasCode; }
    bool hasEditable() const { return m_hasEditable; }
    // The navigation mode: 0 secure, 1 normal, 2 advanced.
    std::int16_t navMode() const { return m_navMode; }
    void setNavMode(std::int16_t mode) { m_navMode = mode; }
    // The commands whose strings are text, and those among them whose first string is not.
    CommandLists commandLists() const {
        return CommandLists{m_allowedCommands, m_specialAllowedCommands, m_menuCommands};
    }
    void setCommandLists(std::string allowed, std::string special, std::string menu) {
        m_allowedCommands = std::move(allowed);
        m_specialAllowedCommands = std::move(special);
        m_menuCommands = std::move(menu);
    }
    // The text searched for last, which F3 looks for again.
    const QString& lastSearch() const { return m_lastSearch; }
    void setLastSearch(const QString& text) { m_lastSearch = text; }
    // The stored code page ("" for the system's) and the one scripts are read in.
    const QString& codePageSetting() const { return m_codePage; }
    void setCodePageSetting(const QString& page) { m_codePage = page; }
    QString effectiveScriptCodePage() const;
    // The script as read from its file, for writing back what nobody changed as it was.
    const ScriptFile& scriptFile() const { return m_scriptFile; }

    // Reads `filePath` into the view; emits `loaded` before it reports what it found.
    void loadScript();
    // Reads the script again in another code page. When it does not read there and the user
    // cancels the choice of a page it reads in, or it cannot be read at all, the page in use and
    // the script stay as they were; false then.
    bool reloadInCodePage(const QString& page);
    // Writes the line editor's change that Enter has not written yet into its own fragment, as
    // Enter would, before anything moves to another fragment, reloads, saves or exports. False
    // when it cannot be written (the editor keeps it, and says why): the caller must stop.
    bool writePendingEdit() { return !m_pendingEditWriter || m_pendingEditWriter(); }
    void setPendingEditWriter(std::function<bool()> writer) { m_pendingEditWriter = std::move(writer); }
    // Writes the view over the script file; false when nothing was written.
    bool save();
    // Asks to save pending changes; false when the caller must not go on.
    bool settleUnsavedChanges();
    // Writes `bytes` over the script file. When another program changed it since it was read
    // (its bytes differ, a touch alone is no change), asks whether to overwrite; that is looked at
    // right before the file is replaced, and asked again when it changed after the question.
    // False, the error shown or the overwrite declined, when nothing was written.
    bool writeScriptFile(const QByteArray& bytes);
    // Writes what an import made of the view's text over the script file and loads it again; only
    // the `replacements` are encoded anew, the rest is written as it was read. False, the error
    // shown or the overwrite declined, when nothing was written.
    bool writeImportAndReload(std::string_view currentView, std::string_view newText,
                              const std::vector<LiteralReplacement>& replacements);
    // After the script file was written by the program: `bytes` are on disk and show as `viewText`.
    void scriptFileWritten(const QByteArray& bytes, std::string viewText);
    // Shows `bytes`, in the script's code page and without a byte-order mark, in place of the
    // open script as an unsaved change (a carry-over onto a new version): a save writes them
    // where nobody edits them, and still replaces the file only while it holds what it held
    // before. False, the reason shown and nothing changed, when they cannot be shown.
    bool showUnsavedScript(QByteArray bytes);

    // The places a carry-over left to look at, on the text the view shows now; gone with the
    // next load.
    void setReviewMarks(const std::vector<ReviewItem>& review);
    const ReviewMarks& reviewMarks() const { return m_review; }
    // The mark on the fragment that the quote at `opening` opens, if it has one.
    const ReviewMark* reviewMarkAt(OneBasedQuotePosition opening) const;
    // The opening quote of the next mark after the fragment at `from` (before it, backward); from
    // none, the first (or last) one. None past the end, as a search does not wrap.
    OneBasedQuotePosition nextReviewMark(OneBasedQuotePosition from, bool forward) const;
    // The translator has looked at the fragment at `place`: its mark goes.
    void settleReviewMark(const FragmentPlace& place);

    // What the fragments read at load, and the errors written anyway; gone with the next load.
    FragmentSources& sources() { return m_sources; }
    const FragmentSources& sources() const { return m_sources; }
    // What the checks said of the last text written, shown in the status line in place of where
    // the translator is, until the next write or step; empty for nothing.
    void setCheckNote(const QString& note);
    const QString& checkNote() const { return m_checkNote; }

    // The place of the fragment that the quote at `opening` opens.
    FragmentPlace placeAt(OneBasedQuotePosition opening) const;
    // And back: the quote at `place` in the view's text now; none where the line has no such quote.
    OneBasedQuotePosition openingAt(const FragmentPlace& place) const;
    // A fragment was written with a new text; several at once, as a title rename writes them.
    void noteChanged(OneBasedQuotePosition opening);
    void noteChanged(const std::vector<FragmentPlace>& places);
    // The status line: the line of the fragment that the quote at `opening` opens (the current
    // one, which the navigator holds) and its number among those the mode reaches, and how many
    // fragments were changed since the script was loaded.
    QString statusText(OneBasedQuotePosition opening) const;

    QString interfaceText(const TextEntry& entry) const;
    const SettingsStore& store() const { return m_store; }
    Prompter& prompter() const { return m_prompter; }
    QWidget& window() const { return m_window; }
    // "Error: " and the description, in a message box with the critical-stop icon.
    void showError(const QString& description, bool withIcon = true) const;

signals:
    void modifiedChanged(bool modified);
    void fileChanged(const QString& path);
    // A load ended; the view holds what could be read. The window sets its editor and menus.
    void loaded();
    // The user chose the code page scripts are read in, as the Code Page menu would.
    void codePageChosen(const QString& page);
    // Something the status line shows has changed.
    void statusChanged();
    // A load begins: what Escape would bring back is forgotten.
    void aboutToLoad();
    // A script that was read is about to replace the view's text: no fragment is current.
    void aboutToReplaceText();

private:
    // A script that does not read in the chosen page: the pages it reads in, for the user to
    // pick from; true when one was picked and stored.
    bool offerCodePages(const QByteArray& bytes, const QStringList& readsAs);
    // Reads `filePath` in the code page in use, or in the one the user picks when it does not
    // read there; `cancelled` when the user picked none.
    ScriptReadResult readScript(bool& cancelled);
    // Puts what was read into the view, or reports why it could not be read.
    void loadRead(ScriptReadResult read);
    // The view text of what was read, or why the window cannot show it (read.ok false then).
    static std::string takeViewText(ScriptReadResult& read);
    void showRead(ScriptReadResult read, std::string viewText);

    SettingsStore& m_store;
    Prompter& m_prompter;
    ScriptView& m_view;
    QWidget& m_window;
    QString m_filePath;
    bool m_dirty = false;
    QString m_codePage;
    ScriptFile m_scriptFile;
    FragmentIndex m_index;
    std::set<FragmentPlace> m_changed;
    ReviewMarks m_review;
    FragmentSources m_sources;
    QString m_checkNote;
    std::function<bool()> m_pendingEditWriter;
    bool m_hasText = false;
    bool m_hasCode = false;
    bool m_hasEditable = false;
    std::int16_t m_navMode = 0;
    std::string m_allowedCommands{kDefaultAllowedCommands};
    std::string m_specialAllowedCommands{kDefaultSpecialAllowedCommands};
    std::string m_menuCommands{kDefaultMenuCommands};
    QString m_lastSearch;
};

} // namespace vexlor
