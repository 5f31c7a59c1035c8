#pragma once

#include "scriptfile.h"

#include "script/grammar.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;

namespace vexlor {

class FileDialogs;
class FragmentEditor;
class GlsCommands;
class FragmentNavigator;
class FragmentSearch;
class KeyboardMap;
class Prompter;
class ScriptView;
class SettingsStore;
class ShellIntegration;
struct Prompt;
struct TextEntry;

// What the window needs from the world; tests hand in their own.
struct PrincipalServices {
    SettingsStore* store = nullptr;
    Prompter* prompter = nullptr;
    FileDialogs* dialogs = nullptr;
    ShellIntegration* shell = nullptr;
};

// The main window: the script view, the line editor, the menus and the state of the open
// script.
class Principal final : public QMainWindow {
    Q_OBJECT

public:
    explicit Principal(const PrincipalServices& services, QWidget* parent = nullptr);
    ~Principal() override;

    // Settings, texts, then the script named on the command line or the one opened last.
    void startUp(const QString& commandLine);
    // The path the command line names: the arguments joined by one blank, quotes removed.
    static QString commandLinePath(const QStringList& argumentsAfterProgram);

    void LoadScript();
    // Stepping, selection, editing and search, each in its own room.
    void Seleccionar(bool ShowContextWarning = false, bool SetEdt = false, bool Focus = false);
    void NextFragment(int modifierMask);
    void PrevFragment(int modifierMask);
    void ShowFragment();
    void ApplyEdit();
    void RestoreUndo();
    void Buscar(const QString& Texto, bool bForward = false);
    void ReturnFromSearch();
    void openSearch();
    void searchAgain(int modifierMask);
    void showAbout();
    // F5: the colour picker for the line editor.
    void openColourPicker();
    // The window key handler, also called for the keys it sends itself.
    bool handleKey(int key, int modifierMask);

    FragmentNavigator& navigator() { return *m_navigator; }
    FragmentEditor& editor() { return *m_editor; }
    Prompter& prompter() { return m_prompter; }
    FileDialogs& dialogs() { return m_dialogs; }
    const SettingsStore& store() const { return m_store; }
    GlsCommands& gls() { return *m_gls; }
    CommandLists commandLists() const;
    // The open script as read from its file, for writing back what nobody changed as it was.
    const ScriptFile& scriptFile() const { return m_scriptFile; }
    // After the program wrote the file itself: `bytes` are on disk and show as `viewText`.
    void scriptFileWritten(const QByteArray& bytes, std::string viewText);
    // Before the script file is overwritten: when another program changed it since, asks
    // whether to overwrite; false when the user says no.
    bool mayOverwriteScriptFile();

    QString interfaceText(const TextEntry& entry) const;
    // Writes the view over the script file; false when nothing was written.
    bool Salvar();
    static std::string RemoveColor(std::string_view text);

    // Runs the layout step for the current size of the client area.
    void LayoutControls();
    int twipsToPixelsX(int twips) const;
    int twipsToPixelsY(int twips) const;

    // The state of the open script.
    QString FilePath;
    bool bDirty = false;
    bool bHasText = false;
    bool bHasCode = false;
    bool bHasEditable = false;
    std::int16_t NavMode = 0;
    std::string AllowedCommands{kDefaultAllowedCommands};
    std::string SpecialAllowedCommands{kDefaultSpecialAllowedCommands};
    QString LastSearch;
    std::int32_t Ini = 0;
    std::int32_t xIni = 0;
    std::int32_t Fin = 0;
    QString UndoText;
    QPointer<QWidget> ColorForm;
    QPointer<QWidget> SearchForm;

    ScriptView* N = nullptr;
    QLineEdit* EDT = nullptr;

    // The stored code page ("" for the system's) and the one scripts are read in.
    QString codePageSetting() const { return m_codePage; }
    QString effectiveScriptCodePage() const;
    QString aboutText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenScript();
    void mnu_Guardar_Click();
    void mnu_Shell_Click();
    void mnu_AcercaD_Click();
    void setNavMode(int item);
    void chooseCodePage(QAction* action);

    void buildControls();
    void buildMenus();
    void rebuildCodePageMenu();
    void markCodePage();
    void applyResizeRule();
    void setEditableMenus(bool enabled);
    // Loading ends on the first fragment the current mode reaches.
    void enterFirstFragment();
    // Asks to save pending changes; false when the caller must not go on.
    bool settleUnsavedChanges();

    std::string readSetting(std::string_view key, std::string_view name, std::string_view fallback) const;
    void writeSetting(std::string_view name, const QString& value);
    // Tells the settings store's one-time warnings (a damaged or read-only file, a failed save).
    void showSettingsWarnings();
    void showError(const QString& description, bool withIcon = true);

    SettingsStore& m_store;
    Prompter& m_prompter;
    FileDialogs& m_dialogs;
    ShellIntegration* m_shell;
    std::unique_ptr<FragmentNavigator> m_navigator;
    FragmentEditor* m_editor = nullptr;
    std::unique_ptr<FragmentSearch> m_search;
    std::unique_ptr<GlsCommands> m_gls;
    KeyboardMap* m_keyboard = nullptr;
    QString m_codePage;
    ScriptFile m_scriptFile;
    QWidget* m_client = nullptr;

    QMenu* mnu_Archivo = nullptr;
    QAction* mnu_Abrir = nullptr;
    QAction* mnu_Guardar = nullptr;
    QAction* mnu_Export = nullptr;
    QAction* mnu_Import = nullptr;
    QAction* mnu_Salir = nullptr;
    QMenu* mnu_Edition = nullptr;
    QAction* mnu_Search = nullptr;
    QMenu* mnu_Opciones = nullptr;
    QAction* mnu_Shell = nullptr;
    QMenu* mnu_NavigationMode = nullptr;
    QAction* mnu_EditMode1 = nullptr;
    QAction* mnu_EditMode2 = nullptr;
    QAction* mnu_EditMode3 = nullptr;
    QMenu* mnu_CodePage = nullptr;
    QActionGroup* m_codePageGroup = nullptr;
    QMenu* mnu_Ayuda = nullptr;
    QAction* mnu_AcercaD = nullptr;
};

} // namespace vexlor
