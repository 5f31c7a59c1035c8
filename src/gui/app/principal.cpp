/*
 * Builds the main window and joins the script session, the view, the line editor and the
 * controllers that act on them. The constructor makes the widgets and menus first, because the
 * controllers are given references to them; startUp then reads the stored settings and loads a
 * script. After that, menu actions and signals drive the window: a load ends in scriptLoaded, a
 * shown fragment in updateStatus, and a chosen setting goes to the store, whose warnings are shown
 * right after. Unsaved edits are settled before another script or code page replaces the text, and
 * again before the window closes.
 */
#include "principal.h"

#include "common/codepage.h"
#include "common/fileio.h"
#include "gui/colorpick/colorpick.h"
#include "gui/editing/fragmentcheck.h"
#include "gui/editing/fragmenteditor.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/fragmentsearch.h"
#include "gui/editing/keyboardmap.h"
#include "gui/exchange/carryover.h"
#include "gui/exchange/glscommands.h"
#include "gui/exchange/pocommands.h"
#include "gui/session/scriptsession.h"
#include "gui/shell/shellintegration.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"
#include "gui/widgets/twips.h"
#include "version.h"

#include "core/script/fragments.h"
#include "core/settings/numericvalue.h"
#include "core/settings/settingsstore.h"
#include "core/settings/texts.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QVersionNumber>

#include <exception>
#include <limits>

namespace vexlor {

namespace {

// Least outer size, frame included. A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a
// pixel and 4500 twips come to 300 pixels.
constexpr int kMinOuterWidthTwips = 4500;
// Grown by the status line's height.
constexpr int kMinOuterHeightTwips = 4000 + 315;
// The first client area, 592 by 413 pixels at 96 dots per inch. The menu bar is not counted in it;
// startUp adds its height.
constexpr int kClientWidthTwips = 8880;
constexpr int kClientHeightTwips = 6195;
constexpr int kEditorHeightTwips = 315;
constexpr int kEditorGapTwips = 10;
constexpr int kStatusHeightTwips = 315;

// Value names under kProgramKey. What writeSetting stores under them is read back by startUp at
// the next start, so renaming one loses the user's setting.
constexpr std::string_view kFileValue = "File";
constexpr std::string_view kNavModeValue = "NavMode";
constexpr std::string_view kLastSearchValue = "LastSearch";
constexpr std::string_view kCodePageValue = "CodePage";
constexpr std::string_view kWrapLinesValue = "WrapLines";

const QString kAboutSuffix = QStringLiteral(" for the NPC scripts of script-driven game servers");
const QString kAboutWeb = QStringLiteral("https://vexlor.example.org");

} // namespace

// The store, prompter and dialogs are dereferenced at once and must not be null; the shell
// integration may be null and is tested before each use. The window owns none of the four, so they
// must outlive it.
Principal::Principal(const PrincipalServices& services, QWidget* parent)
    : QMainWindow(parent), m_store(*services.store), m_prompter(*services.prompter), m_dialogs(*services.dialogs),
      m_shell(services.shell) {
    setObjectName(QStringLiteral("Principal"));
    setWindowTitle(QString::fromLatin1(kProductName));
    buildControls();
    buildMenus();
    // The session comes first, as each controller below takes it. The navigator follows, as the
    // check, the editor, the search and the keyboard map take it too, and the editor also needs
    // the check.
    m_session = std::make_unique<ScriptSession>(m_store, m_prompter, *m_view, *this);
    m_navigator = std::make_unique<FragmentNavigator>(*m_session, *m_view, *m_lineEdit, m_prompter);
    m_check = std::make_unique<FragmentCheck>(*m_session, *m_view, *m_navigator, *this);
    m_editor = std::make_unique<FragmentEditor>(*m_session, *m_view, *m_lineEdit, *m_navigator, *m_check);
    m_search = std::make_unique<FragmentSearch>(*m_session, *m_view, *m_lineEdit, m_prompter, *m_navigator, *this);
    m_gls = std::make_unique<GlsCommands>(*m_session, *m_view, *m_lineEdit, m_dialogs);
    m_po = std::make_unique<PoCommands>(*m_session, *m_view, *m_lineEdit, m_dialogs);
    m_carryOver = std::make_unique<CarryOver>(*m_session, *m_view, *m_lineEdit, m_dialogs);
    m_keyboard = std::make_unique<KeyboardMap>(*this, *m_session, *m_lineEdit, *m_navigator, *m_editor, *m_search);

    connect(m_session.get(), &ScriptSession::loaded, this, &Principal::scriptLoaded);
    connect(m_navigator.get(), &FragmentNavigator::fragmentShown, this, &Principal::updateStatus);
    connect(m_session.get(), &ScriptSession::statusChanged, this, &Principal::updateStatus);
    // Every page offered there is on the menu already; a menu item may be the one being clicked.
    connect(m_session.get(), &ScriptSession::codePageChosen, this, [this] {
        markCodePage();
        showSettingsWarnings();
    });
    connect(m_session.get(), &ScriptSession::modifiedChanged, this, &QWidget::setWindowModified);
    connect(m_keyboard.get(), &KeyboardMap::aboutRequested, this, &Principal::onAboutTriggered);
    connect(m_keyboard.get(), &KeyboardMap::colorPickerRequested, this, &Principal::openColorPicker);
    // Lets the session have the line editor's unfinished text written without knowing the editor.
    // m_editor is looked up when the session calls, so it must still exist then.
    m_session->setPendingEditWriter([this] { return m_editor->writePendingEdit(); });
    m_keyboard->setCommands({m_openAction, m_saveAction, m_exportAction, m_importAction, m_searchAction});
    connect(m_view, &ScriptView::mouseReleased, m_navigator.get(), &FragmentNavigator::selectClicked);
    connect(m_view, &ScriptView::stepRequested, this, [this](bool forward, Qt::KeyboardModifiers modifiers) {
        // The navigator takes the keyboard map's integer mask rather than Qt's flags.
        const int mask = KeyboardMap::modifierMask(modifiers);
        if (forward)
            m_navigator->nextFragment(mask);
        else
            m_navigator->previousFragment(mask);
    });
    connect(m_view, &ScriptView::editorFocusRequested, this, [this] {
        // The line editor is hidden for a script without editable fragments, and the focus must
        // not go to a hidden field.
        if (m_lineEdit->isVisibleTo(this))
            m_lineEdit->setFocus();
    });
    // Goes through the keyboard map as if Ctrl+F had been pressed, so whatever the map does for
    // that key holds for the menu item too.
    connect(m_searchAction, &QAction::triggered, this, [this] { m_keyboard->handleKey(Qt::Key_F, kCtrlMask); });
    connect(m_checkScriptAction, &QAction::triggered, this, [this] { m_check->openDialog(); });
    connect(m_exportAction, &QAction::triggered, this, [this] { m_gls->onExportTriggered(); });
    connect(m_importAction, &QAction::triggered, this, [this] { m_gls->onImportTriggered(); });
    connect(m_exportPoAction, &QAction::triggered, this, [this] { m_po->onExportTriggered(); });
    connect(m_importPoAction, &QAction::triggered, this, [this] { m_po->onImportTriggered(); });
    connect(m_carryOverAction, &QAction::triggered, this, [this] { m_carryOver->onTriggered(); });
    // At logout the session manager asks as closing does, so no edit is lost.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Principal::commitData);
}

// The controllers go first, in the reverse of their making; each takes back its filters.
Principal::~Principal() = default;

// The widgets are children of the client widget, so Qt frees them with the window and their
// coordinates begin below the menu bar. No layout object places them: layoutControls does, and has
// to be called whenever one of them appears or disappears. The line editor and the review label
// start hidden.
void Principal::buildControls() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // The client area can change size while the window does not, for instance when the menu bar
    // wraps onto a second row. The window's own resizeEvent misses that, so eventFilter watches
    // the client widget.
    m_client->installEventFilter(this);

    m_view = new ScriptView(m_client);

    m_lineEdit = new QLineEdit(m_client);
    m_lineEdit->setObjectName(QStringLiteral("EDT"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    m_lineEdit->setFont(font);
    m_lineEdit->setToolTip(QStringLiteral("F5 -> Color"));
    // A message may be longer than a line edit takes by default; cutting it would write the
    // cut text back.
    m_lineEdit->setMaxLength(std::numeric_limits<int>::max());
    m_lineEdit->hide();

    m_statusLabel = new QLabel(m_client);
    m_statusLabel->setObjectName(QStringLiteral("lblStatus"));
    m_statusLabel->setIndent(4);

    m_reviewLabel = new QLabel(m_client);
    m_reviewLabel->setObjectName(QStringLiteral("lblReviewSource"));
    m_reviewLabel->setIndent(4);
    // Script text, never markup.
    m_reviewLabel->setTextFormat(Qt::PlainText);
    m_reviewLabel->hide();
}

// Runs before m_session exists, so nothing here may call interfaceText: the captions are the
// entries' built-in fallbacks until startUp replaces them. A menu or action added here needs a
// line there as well, or it stays in the fallback language.
void Principal::buildMenus() {
    // An owner other than the menu bar must be a QMenu, as the cast does not check it.
    const auto menu = [this](QWidget* owner, const char* name, const TextEntry& caption) {
        QMenu* m = owner == menuBar() ? menuBar()->addMenu(fromUtf8(caption.fallback))
                                      : static_cast<QMenu*>(owner)->addMenu(fromUtf8(caption.fallback));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    const auto item = [](QMenu* m, const char* name, const TextEntry& caption) {
        QAction* a = m->addAction(fromUtf8(caption.fallback));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    m_fileMenu = menu(menuBar(), "mnu_Archivo", texts::mnuFile);
    m_openAction = item(m_fileMenu, "mnu_Abrir", texts::mnuOpen);
    m_openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveAction = item(m_fileMenu, "mnu_Guardar", texts::mnuSave);
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(m_fileMenu, "mnu_L01");
    m_exportAction = item(m_fileMenu, "mnu_Export", texts::mnuExport);
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_importAction = item(m_fileMenu, "mnu_Import", texts::mnuImport);
    m_importAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_exportPoAction = item(m_fileMenu, "mnu_ExportPo", texts::mnuExportPO);
    m_importPoAction = item(m_fileMenu, "mnu_ImportPo", texts::mnuImportPO);
    m_carryOverAction = item(m_fileMenu, "mnu_CarryOver", texts::mnuCarryOver);
    separator(m_fileMenu, "mnu_L02");
    m_exitAction = item(m_fileMenu, "mnu_Salir", texts::mnuExit);

    m_editMenu = menu(menuBar(), "mnu_Edition", texts::mnuEdition);
    m_searchAction = item(m_editMenu, "mnu_Search", texts::mnuSearch);
    m_searchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_checkScriptAction = item(m_editMenu, "mnu_CheckScript", texts::mnuCheckScript);

    m_viewMenu = menu(menuBar(), "mnu_View", texts::mnuView);
    m_wrapLinesAction = item(m_viewMenu, "mnu_WrapLines", texts::mnuWrapLines);
    m_wrapLinesAction->setCheckable(true);

    m_optionsMenu = menu(menuBar(), "mnu_Opciones", texts::mnuOptions);
    m_shellAction = item(m_optionsMenu, "mnu_Shell", texts::mnuShellCaption);
    m_shellAction->setCheckable(true);
    separator(m_optionsMenu, "mnu_L03");
    m_navModeMenu = menu(m_optionsMenu, "mnu_NavigationMode", texts::mnuNavMode);
    m_navSecureAction = item(m_navModeMenu, "mnu_EditMode1", texts::NavSecure);
    m_navNormalAction = item(m_navModeMenu, "mnu_EditMode2", texts::NavNormal);
    m_navAdvancedAction = item(m_navModeMenu, "mnu_EditMode3", texts::NavAdvanced);
    m_navPlayerAction = item(m_navModeMenu, "mnu_EditMode4", texts::mnuNavModePlayer);
    for (QAction* a : {m_navSecureAction, m_navNormalAction, m_navAdvancedAction, m_navPlayerAction})
        a->setCheckable(true);
    // These four actions are in no action group, so nothing in Qt keeps them exclusive; startUp
    // and setNavMode set all four marks themselves.
    m_navSecureAction->setChecked(true);
    m_codePageMenu = menu(m_optionsMenu, "mnu_CodePage", texts::mnuCodePage);
    m_codePageGroup = new QActionGroup(this);
    // Being exclusive, the group moves the mark at the click, before chooseCodePage has decided
    // anything. That is why a refused choice there calls markCodePage to put the mark back.
    m_codePageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Without a session yet, this marks the system's page; startUp builds the menu again once the
    // stored page is known.
    rebuildCodePageMenu();

    m_helpMenu = menu(menuBar(), "mnu_Ayuda", texts::mnuHelp);
    m_aboutAction = item(m_helpMenu, "mnu_AcercaD", texts::mnuAbout);

    setEditableMenus(false);

    connect(m_openAction, &QAction::triggered, this, &Principal::openScript);
    connect(m_saveAction, &QAction::triggered, this, &Principal::onSaveTriggered);
    connect(m_exitAction, &QAction::triggered, this, &Principal::close);
    connect(m_shellAction, &QAction::triggered, this, &Principal::onShellTriggered);
    // The triggered signal comes from the user's choice and not from setChecked, so the call of
    // setWrapLines in startUp does not write the setting back to the store.
    connect(m_wrapLinesAction, &QAction::triggered, this, [this](bool checked) {
        setWrapLines(checked);
        writeSetting(kWrapLinesValue, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_navSecureAction, &QAction::triggered, this, [this] { setNavMode(1); });
    connect(m_navNormalAction, &QAction::triggered, this, [this] { setNavMode(2); });
    connect(m_navAdvancedAction, &QAction::triggered, this, [this] { setNavMode(3); });
    connect(m_navPlayerAction, &QAction::triggered, this, [this] { setNavMode(4); });
    connect(m_codePageGroup, &QActionGroup::triggered, this, &Principal::chooseCodePage);
    connect(m_aboutAction, &QAction::triggered, this, &Principal::onAboutTriggered);
}

// Offers the system's page, then the common ones, then the stored one if it is none of these.
// Names are compared without regard to case, so a stored "UTF-8" adds no second item beside a
// listed "utf-8".
void Principal::rebuildCodePageMenu() {
    // Only at start-up: never while one of these items is still being triggered.
    const QList<QAction*> old = m_codePageGroup->actions();
    // Deleting an action takes it out of the menu and the group as well. The list is a copy, so
    // the group can shrink while the loop runs.
    qDeleteAll(old);
    QStringList pages{QString()};
    pages += commonCodePages();
    // A page set by hand in the store is offered too, so that its mark shows.
    const QString stored = m_session ? m_session->codePageSetting() : QString();
    if (!stored.isEmpty() && !pages.contains(stored, Qt::CaseInsensitive))
        pages += stored;
    for (const QString& page : pages) {
        const QString caption =
            page.isEmpty() ? fromUtf8(
                replacePlaceholder(getText(m_store, texts::CodePageDefault), systemCodePageName().toStdString()))
                           : page;
        QAction* a = m_codePageMenu->addAction(caption);
        a->setObjectName(QStringLiteral("mnu_CodePage_") + (page.isEmpty() ? QStringLiteral("System") : page));
        // The choice travels as this data, not as the caption: chooseCodePage and markCodePage
        // read it, and an empty string stands for the system's page.
        a->setData(page);
        a->setCheckable(true);
        m_codePageGroup->addAction(a);
    }
    markCodePage();
}

// Takes the mark from the session's setting and not from the last click, so it also undoes a click
// that came to nothing. With no session, or an empty setting, the system's item matches.
void Principal::markCodePage() {
    const QString stored = m_session ? m_session->codePageSetting() : QString();
    for (QAction* a : m_codePageGroup->actions())
        a->setChecked(a->data().toString().compare(stored, Qt::CaseInsensitive) == 0);
}

QString Principal::interfaceText(const TextEntry& entry) const {
    return m_session->interfaceText(entry);
}

std::string Principal::readSetting(std::string_view key, std::string_view name, std::string_view fallback) const {
    return readUserSetting(m_store, key, name, fallback);
}

void Principal::writeSetting(std::string_view name, const QString& value) {
    // A refused write is kept for this run, and the store's warning says so.
    writeUserSetting(m_store, kProgramKey, name, value.toStdString());
    showSettingsWarnings();
}

// The list is taken whole before the first message opens, so a warning added while a message
// stands waits for the next call. WinRegistryStore empties its list as it hands it over, so no
// warning is shown twice.
void Principal::showSettingsWarnings() {
    for (const SettingsWarning& warning : m_store.takeWarnings())
        m_prompter.ask(this, Prompt{fromUtf8(settingsWarningText(m_store, warning)), PromptIcon::Exclamation,
                                    PromptButtons::Ok});
}

// Puts back together a path that came without quotation marks: the words "C:\my" and "npc.txt"
// become "C:\my npc.txt". No words give an empty path, which startUp takes to mean the script
// opened last.
QString Principal::commandLinePath(const QStringList& argumentsAfterProgram) {
    QString path = argumentsAfterProgram.join(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    return path;
}

// Called once, after construction. It reads the settings, sets the captions, places and shows the
// window, and then loads the script from the command line or else the stored one. A standard
// exception on the way ends in a message instead of ending the program, and the store's warnings
// are shown last in either case.
void Principal::startUp(const QString& commandLine) {
    try {
        ScriptSession& script = *m_session;
        script.setFilePath(fromUtf8(readSetting(kProgramKey, kFileValue, "")));

        for (const auto& [menu, entry] :
             {std::pair{m_fileMenu->menuAction(), &texts::mnuFile}, std::pair{m_openAction, &texts::mnuOpen},
              std::pair{m_exportAction, &texts::mnuExport}, std::pair{m_importAction, &texts::mnuImport},
              std::pair{m_exportPoAction, &texts::mnuExportPO}, std::pair{m_importPoAction, &texts::mnuImportPO},
              std::pair{m_carryOverAction, &texts::mnuCarryOver}, std::pair{m_saveAction, &texts::mnuSave},
              std::pair{m_exitAction, &texts::mnuExit}, std::pair{m_editMenu->menuAction(), &texts::mnuEdition},
              std::pair{m_searchAction, &texts::mnuSearch}, std::pair{m_checkScriptAction, &texts::mnuCheckScript},
              std::pair{m_optionsMenu->menuAction(), &texts::mnuOptions},
              std::pair{m_shellAction, &texts::mnuShellCaption}})
            menu->setText(interfaceText(*entry));

        // The mark comes from asking the integration, not from a stored setting, and stays off
        // when there is none.
        m_shellAction->setChecked(m_shell != nullptr && m_shell->isInstalled());

        m_helpMenu->menuAction()->setText(interfaceText(texts::mnuHelp));
        m_aboutAction->setText(interfaceText(texts::mnuAbout));
        m_navModeMenu->menuAction()->setText(interfaceText(texts::mnuNavMode));

        // setNavMode stores the item's number less one, so 0 to 3 are expected: a stored 2 marks
        // the third item, while a 7 lies outside the range and reads as the first mode.
        double storedMode = numericValue(readSetting(kProgramKey, kNavModeValue, "0"));
        // A mode this version does not know (a later one's, a damaged value) reads as the first.
        if (const std::int16_t mode = roundToInt16(storedMode); mode < kNavModeMessages || mode > kNavModePlayer)
            storedMode = kNavModeMessages;
        m_navSecureAction->setChecked(storedMode == kNavModeMessages);
        m_navNormalAction->setChecked(storedMode == kNavModeTitles);
        m_navAdvancedAction->setChecked(storedMode == kNavModeCode);
        m_navPlayerAction->setChecked(storedMode == kNavModePlayer);

        m_navSecureAction->setText(interfaceText(texts::NavSecure));
        m_navNormalAction->setText(interfaceText(texts::NavNormal));
        m_navAdvancedAction->setText(interfaceText(texts::NavAdvanced));
        m_navPlayerAction->setText(interfaceText(texts::mnuNavModePlayer));
        m_codePageMenu->menuAction()->setText(interfaceText(texts::mnuCodePage));
        m_viewMenu->menuAction()->setText(interfaceText(texts::mnuView));
        m_wrapLinesAction->setText(interfaceText(texts::mnuWrapLines));
        setWrapLines(numericValue(readSetting(kProgramKey, kWrapLinesValue, "0")) != 0);

        script.setLastSearch(fromUtf8(readSetting(kProgramKey, kLastSearchValue, "")));
        script.setNavMode(roundToInt16(storedMode));
        // These lists lie under the language key, not the program's, and the built-in ones serve
        // as fallbacks. They are handed over, like the mode and the code page, before loadScript
        // below, so the first load already has them.
        std::string allowed = readSetting(kLangKey, "AllowedCommands", kDefaultAllowedCommands);
        std::string special = readSetting(kLangKey, "SpecialAllowedCommands", kDefaultSpecialAllowedCommands);
        std::string menu = readSetting(kLangKey, "MenuCommands", kDefaultMenuCommands);
        script.setCommandLists(std::move(allowed), std::move(special), std::move(menu));
        // Trimmed, so that a blank typed before or after the name does not make it a different
        // page from the one in the menu.
        script.setCodePageSetting(fromUtf8(readSetting(kProgramKey, kCodePageValue, "")).trimmed());
        rebuildCodePageMenu();

        // The initial client area, centred on the screen; the window is shown before anything
        // is reported, so that every message stands over it.
        const QSize client(twipsToPixelsX(*this, kClientWidthTwips), twipsToPixelsY(*this, kClientHeightTwips));
        // The window's size takes in the menu bar, so its height is added to leave the client area
        // the full height asked for.
        resize(client.width(), client.height() + menuBar()->sizeHint().height());
        // The available area leaves out task bars and docks. With no screen the pointer is null,
        // and the window's place is left to the window system.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();

        if (!commandLine.isEmpty()) {
            // Only a regular file is a script (a pipe would hang the window, a device never end);
            // a relative name means the file in the current folder.
            if (const QString why = unreadableFileReason(commandLine, QStringLiteral("it")); why.isEmpty()) {
                // Made absolute, so that later loads and saves reach the same file even if the
                // current folder changes.
                script.setFilePath(QFileInfo(commandLine).absoluteFilePath());
            } else {
                // The path is reported but not taken over, so the stored script, if there is one,
                // is still loaded below.
                m_prompter.ask(this,
                               Prompt{fromUtf8(replacePlaceholder(getText(m_store, texts::FileNotFound),
                                                                  QDir::toNativeSeparators(commandLine).toStdString()))
                                          + QStringLiteral(": ") + why,
                                      PromptIcon::Critical, PromptButtons::Ok});
            }
        }

        if (!script.filePath().isEmpty())
            script.loadScript();
        // Needed also when no script was loaded, as scriptLoaded has then not laid out the
        // controls.
        applyResizeRule();
    } catch (const std::exception& failure) {
        m_session->showError(QString::fromLocal8Bit(failure.what()), false);
    }
    showSettingsWarnings();
}

void Principal::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyResizeRule();
}

// Measures the outer size but corrects the inner one, since resize() does not count the frame.
// With a frame adding 16 pixels and a least width of 300, a window 250 wide outside is resized to
// 284. The resize may bring this method back through resizeEvent; that pass finds the least size
// met and goes no further. A minimized window is left alone, as its size says nothing of the
// restored one.
void Principal::applyResizeRule() {
    if (isMinimized())
        return;
    const QSize outer = frameGeometry().size();
    const QSize frameExtra = outer - size();
    const int minWidth = twipsToPixelsX(*this, kMinOuterWidthTwips);
    const int minHeight = twipsToPixelsY(*this, kMinOuterHeightTwips);
    if (outer.width() < minWidth)
        resize(minWidth - frameExtra.width(), height());
    // The frame is measured afresh and width() read again, so a width corrected just above is
    // kept.
    if (frameGeometry().height() < minHeight)
        resize(width(), minHeight - frameExtra.height());
    layoutControls();
}

// Only looks on: the base class's answer is returned, so the client widget still gets its resize
// event.
bool Principal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        layoutControls();
    return QMainWindow::eventFilter(watched, event);
}

// Takes heights off from the bottom up and leaves the view the rest, never less than 0. With a
// client height of 413 and 21 pixels for each strip, the status line starts at 392; the view is
// 371 high with the line editor, and 350 with the review label too.
void Principal::layoutControls() {
    const int clientWidth = m_client->width();
    const int clientHeight = m_client->height();
    const int editorHeight = twipsToPixelsY(*this, kEditorHeightTwips);
    // The status line at the bottom, the view and the line editor above it.
    const int statusHeight = twipsToPixelsY(*this, kStatusHeightTwips);
    const int above = std::max(0, clientHeight - statusHeight);
    m_statusLabel->setGeometry(0, above, clientWidth, statusHeight);
    int viewHeight = above;
    // Unlike isVisible, isVisibleTo holds before the window itself is shown, so a layout made
    // during start-up already leaves room for the line editor.
    if (m_lineEdit->isVisibleTo(this)) {
        viewHeight = std::max(0, viewHeight - editorHeight);
        m_lineEdit->setGeometry(0, viewHeight + twipsToPixelsY(*this, kEditorGapTwips), clientWidth, editorHeight);
    }
    // The review label stands between the view and the line editor.
    if (m_reviewLabel->isVisibleTo(this)) {
        viewHeight = std::max(0, viewHeight - editorHeight);
        m_reviewLabel->setGeometry(0, viewHeight, clientWidth, editorHeight);
    }
    m_view->setGeometry(0, 0, clientWidth, viewHeight);
}

// The status text and the review label both go by the navigator's current fragment, so they are
// refreshed together, whether the fragment or the session's status changed.
void Principal::updateStatus() {
    const QString status = m_session->statusText(m_navigator->current().opening);
    m_statusLabel->setText(status);
    // A check's sentence can be wider than the window: all of it shows on hover.
    m_statusLabel->setToolTip(status);
    updateReviewLabel();
}

// Shows the review items of the current fragment on one line, parted by " | ", or hides the label
// when the fragment has no mark. A mark with a changed source and a new text gives two sentences
// side by side.
void Principal::updateReviewLabel() {
    const ReviewMark* mark = m_session->reviewMarkAt(m_navigator->current().opening);
    if (mark != nullptr) {
        QStringList shown;
        for (const ReviewItem& item : mark->items)
            shown << (item.kind == ReviewKind::SourceChanged
                          ? fromUtf8(replacePlaceholders(getText(m_store, texts::ReviewSourceChanged),
                                                         {item.oldSource, item.newSource}))
                          : fromUtf8(replacePlaceholder(getText(m_store, texts::ReviewNewText), item.newSource)));
        m_reviewLabel->setText(shown.join(QStringLiteral(" | ")));
    }
    // Only the label's coming or going changes the view's height. Stepping from one marked
    // fragment to another changes the text and needs no new layout.
    if ((mark != nullptr) != m_reviewLabel->isVisibleTo(this)) {
        m_reviewLabel->setVisible(mark != nullptr);
        layoutControls();
    }
}

// Covers the actions that work on editable fragments. Disabling an action turns off its shortcut
// too, so Ctrl+S does nothing then, while opening a script stays possible.
void Principal::setEditableMenus(bool enabled) {
    for (QAction* a : {m_saveAction, m_exportAction, m_importAction, m_exportPoAction, m_importPoAction,
                       m_carryOverAction, m_searchAction, m_checkScriptAction})
        a->setEnabled(enabled);
}

// Order counts here: the line editor is emptied, shown and laid out before the navigator moves to
// the first fragment, so nothing of the former script is left in it and the view has its final
// height by then.
void Principal::scriptLoaded() {
    const ScriptSession& script = *m_session;
    setEditableMenus(script.hasEditable());
    m_lineEdit->clear();
    m_lineEdit->setVisible(script.hasEditable());
    layoutControls();
    // Qt shows the [*] as an asterisk only while the window is marked modified, which the
    // session's modifiedChanged signal sets. Both strings go into one arg() call, so a "%1" inside
    // the path is not taken for a placeholder.
    setWindowTitle(QStringLiteral("%1 [%2][*]").arg(QString::fromLatin1(kProductName), script.filePath()));
    // Loading ends on the first fragment the current mode reaches, if it reaches one.
    if (script.hasEditable())
        m_navigator->nextFragment(0);
    else
        m_view->setCaretOffset(0);
    // The step above may reach no fragment and then nothing need have announced one; without this
    // call the former script's status could stay.
    updateStatus();
}

void Principal::onSaveTriggered() {
    ScriptSession& script = *m_session;
    if (script.filePath().isEmpty() || !script.hasEditable()) {
        m_prompter.ask(this, Prompt{interfaceText(texts::NoFileSelected), PromptIcon::Exclamation, PromptButtons::Ok});
        return;
    }
    script.save();
}

// Unsaved changes are settled before the dialog opens. Giving up there, or cancelling the dialog,
// leaves the current path and text as they are.
void Principal::openScript() {
    ScriptSession& script = *m_session;
    if (!script.settleUnsavedChanges())
        return;
    FileDialogRequest request;
    request.title = interfaceText(texts::dialogOpen);
    request.filter = QStringLiteral("Npcs (*.txt)|*.txt|All files (*.*)|*.*");
    if (!script.filePath().isEmpty()) {
        const QString native = QDir::toNativeSeparators(script.filePath());
        const qsizetype cut = native.lastIndexOf(QDir::separator());
        // Keeps the separator at the end: "C:\a.txt" gives "C:\", whereas "C:" alone would mean
        // the current folder of that drive. A path without a separator gives no folder.
        request.initialFolder = cut < 0 ? QString() : native.left(cut + 1);
    }
    const std::optional<QString> chosen = m_dialogs.openFile(this, request);
    if (!chosen || chosen->isEmpty())
        return;
    script.setFilePath(*chosen);
    // Stored before the load is tried, so the next start opens this path whatever comes of the
    // load.
    writeSetting(kFileValue, script.filePath());
    script.loadScript();
}

// The session, the store and the menu's mark must end up on the same page. Each way out that
// changes nothing therefore puts the mark back, except for a click on the page already in use,
// where the mark has not moved and no question about unsaved edits is needed.
void Principal::chooseCodePage(QAction* action) {
    ScriptSession& script = *m_session;
    const QString page = action->data().toString();
    if (page.compare(script.codePageSetting(), Qt::CaseInsensitive) == 0)
        return;
    if (!script.settleUnsavedChanges()) {
        markCodePage();
        return;
    }
    // The page is kept only once the script reads in it, or in the one the user picks instead.
    if (script.filePath().isEmpty())
        script.setCodePageSetting(page);
    else if (!script.reloadInCodePage(page)) {
        markCodePage();
        return;
    }
    // Read back from the session instead of using the clicked page, as the reload may have ended
    // in another one that the user picked.
    writeSetting(kCodePageValue, script.codePageSetting());
    markCodePage();
}

// Decides for both closeEvent and commitData. The line editor's text is written first, so that
// isDirty is asked with the last edit included; if that writing is refused, the window stays open.
bool Principal::mayClose() {
    ScriptSession& script = *m_session;
    if (!script.writePendingEdit())
        return false;
    if (!script.isDirty())
        return true;
    // Any answer but Yes lets the window close without saving, as the || below then never reaches
    // save().
    const PromptAnswer answer = m_prompter.ask(this, Prompt{interfaceText(texts::SaveBeforeExit), PromptIcon::Question,
                                                            PromptButtons::YesNo, PromptAnswer::Yes});
    // The window stays open when the chosen save fails, so no translation is lost.
    return answer != PromptAnswer::Yes || script.save();
}

void Principal::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // From here on closing is settled; a refused close must leave the search and the stored
    // settings untouched, so nothing of this may move above the test.
    m_search->returnToEditor();
    // An empty search is not written, so it cannot wipe out a stored one.
    if (!m_session->lastSearch().isEmpty())
        writeSetting(kLastSearchValue, m_session->lastSearch());
    event->accept();
}

// When the user may be asked and the edits are not settled, cancel() asks the session manager to
// call off the logout. When asking is not allowed, the && stops before mayClose and the logout
// goes on.
void Principal::commitData(QSessionManager& manager) {
    // Without leave to ask there is nothing safe to do: neither save unasked nor drop the edits.
    if (manager.allowsInteraction() && !mayClose())
        manager.cancel();
}

void Principal::setWrapLines(bool wrap) {
    // After a click the mark is set already; the call from startUp needs this line.
    m_wrapLinesAction->setChecked(wrap);
    // Positions are bytes of the text either way: stepping, clicking and editing do not change.
    m_view->setWrapMode(wrap ? QsciScintilla::WrapCharacter : QsciScintilla::WrapNone);
}

// Takes the menu item's number, 1 to 4, and the mode is one less: the third item is stored as "2".
// All four marks are set each time, because a click on the item already marked has just taken its
// mark away.
void Principal::setNavMode(int item) {
    m_session->setNavMode(static_cast<std::int16_t>(item - 1));
    m_navSecureAction->setChecked(item == 1);
    m_navNormalAction->setChecked(item == 2);
    m_navAdvancedAction->setChecked(item == 3);
    m_navPlayerAction->setChecked(item == 4);
    writeSetting(kNavModeValue, QString::number(m_session->navMode()));
    updateStatus();
}

void Principal::onShellTriggered() {
    // The action has already inverted its mark.
    if (m_shell == nullptr)
        return;
    if (m_shellAction->isChecked())
        m_shell->install();
    else
        m_shell->remove();
    // main gives the shell integration this same store, so a warning left there by installing or
    // removing it is shown at once.
    showSettingsWarnings();
}

QString Principal::aboutText() const {
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(VEXLOR_VERSION));
    return QStringLiteral("Vexlor %1.%2.%3")
               .arg(version.majorVersion())
               .arg(version.minorVersion())
               .arg(version.microVersion())
         + kAboutSuffix + QStringLiteral("\r\n\r\n")
         + QStringLiteral("Written by the Vexlor developers, %1").arg(QStringLiteral(VEXLOR_RELEASE_YEAR))
         + QStringLiteral("\r\n") + QStringLiteral("      ") + kAboutWeb;
}

// Modal without a loop of its own: the window takes no input until the picker closes, and the
// picker deletes itself then.
void Principal::openColorPicker() {
    m_colorPick = new ColorPick(*m_lineEdit, this);
    // Set before show(), as a change of modality has no effect on a window already visible.
    m_colorPick->setWindowModality(Qt::ApplicationModal);
    m_colorPick->show();
}

void Principal::onAboutTriggered() {
    m_prompter.ask(this, Prompt{aboutText(), PromptIcon::Information, PromptButtons::Ok});
}

} // namespace vexlor
