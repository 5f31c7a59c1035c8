#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QSessionManager;

namespace vexlor {

class CarryOver;
class ColorPick;
class FileDialogs;
class FragmentCheck;
class FragmentEditor;
class FragmentNavigator;
class FragmentSearch;
class GlsCommands;
class PoCommands;
class KeyboardMap;
class Prompter;
class ScriptSession;
class ScriptView;
class SettingsStore;
class ShellIntegration;
struct TextEntry;

// What the window needs from the world; tests hand in their own.
struct PrincipalServices {
    SettingsStore* store = nullptr;
    Prompter* prompter = nullptr;
    FileDialogs* dialogs = nullptr;
    ShellIntegration* shell = nullptr;
};

// The main window: the script view, the line editor, the menus, their layout and wiring, and
// closing. The open script is the session's; the commands are the controllers'.
class Principal final : public QMainWindow {
    Q_OBJECT

public:
    explicit Principal(const PrincipalServices& services, QWidget* parent = nullptr);
    ~Principal() override;

    // Settings, texts, then the script named on the command line or the one opened last.
    void startUp(const QString& commandLine);
    // The path the command line names: the arguments joined by one blank, quotes removed.
    static QString commandLinePath(const QStringList& argumentsAfterProgram);

    // Runs the layout step for the current size of the client area.
    void layoutControls();
    QString aboutText() const;

    ScriptView* m_view = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    // Under the line editor: where the translator is and how far.
    QLabel* m_statusLabel = nullptr;
    // Above the line editor while a text a carry-over marked is current: its old and new source.
    QLabel* m_reviewLabel = nullptr;
    // The colour picker while it is open.
    QPointer<ColorPick> m_colorPick;

    // The parts, for tests and benchmarks that drive one of them directly.
    ScriptSession& session() const { return *m_session; }
    FragmentNavigator& navigator() const { return *m_navigator; }
    FragmentEditor& editor() const { return *m_editor; }
    FragmentCheck& check() const { return *m_check; }
    FragmentSearch& search() const { return *m_search; }
    GlsCommands& gls() const { return *m_gls; }
    PoCommands& po() const { return *m_po; }
    CarryOver& carryOver() const { return *m_carryOver; }
    KeyboardMap& keyboard() const { return *m_keyboard; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openScript();
    void onSaveTriggered();
    void onShellTriggered();
    void onAboutTriggered();
    void openColorPicker();
    void setNavMode(int item);
    void setWrapLines(bool wrap);
    void updateStatus();
    // The review label for the current fragment: shown while it carries a mark.
    void updateReviewLabel();
    void chooseCodePage(QAction* action);
    // What the window shows of a script just loaded: editor, menus, caption, first fragment.
    void scriptLoaded();
    // Closing and the session manager's logout ask the same; false when the window must stay.
    bool mayClose();
    void commitData(QSessionManager& manager);

    void buildControls();
    void buildMenus();
    void rebuildCodePageMenu();
    void markCodePage();
    void applyResizeRule();
    void setEditableMenus(bool enabled);

    std::string readSetting(std::string_view key, std::string_view name, std::string_view fallback) const;
    void writeSetting(std::string_view name, const QString& value);
    // The settings store's one-time warnings, each in a message box.
    void showSettingsWarnings();
    QString interfaceText(const TextEntry& entry) const;

    SettingsStore& m_store;
    Prompter& m_prompter;
    FileDialogs& m_dialogs;
    ShellIntegration* m_shell;
    QWidget* m_client = nullptr;
    // Made after the widgets they work on and gone before them; each removes what it installed.
    std::unique_ptr<ScriptSession> m_session;
    std::unique_ptr<FragmentNavigator> m_navigator;
    std::unique_ptr<FragmentCheck> m_check;
    std::unique_ptr<FragmentEditor> m_editor;
    std::unique_ptr<FragmentSearch> m_search;
    std::unique_ptr<GlsCommands> m_gls;
    std::unique_ptr<PoCommands> m_po;
    std::unique_ptr<CarryOver> m_carryOver;
    std::unique_ptr<KeyboardMap> m_keyboard;

    QMenu* m_fileMenu = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportPoAction = nullptr;
    QAction* m_importPoAction = nullptr;
    QAction* m_carryOverAction = nullptr;
    QAction* m_exitAction = nullptr;
    QMenu* m_editMenu = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_checkScriptAction = nullptr;
    QMenu* m_viewMenu = nullptr;
    QAction* m_wrapLinesAction = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QAction* m_shellAction = nullptr;
    QMenu* m_navModeMenu = nullptr;
    QAction* m_navSecureAction = nullptr;
    QAction* m_navNormalAction = nullptr;
    QAction* m_navAdvancedAction = nullptr;
    QAction* m_navPlayerAction = nullptr;
    QMenu* m_codePageMenu = nullptr;
    QActionGroup* m_codePageGroup = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_aboutAction = nullptr;
};

} // namespace vexlor
