#include "principal.h"

#include "gui/widgets/busycursor.h"
#include "gui/session/scriptsession.h"
#include "gui/widgets/twips.h"
#include "gui/colorpick/colorpick.h"
#include "gui/editing/fragmenteditor.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/fragmentsearch.h"
#include "gui/editing/keyboardmap.h"
#include "gui/exchange/glscommands.h"
#include "gui/exchange/pocommands.h"
#include "common/codepage.h"
#include "gui/widgets/filedialogs.h"
#include "common/fileio.h"
#include "gui/widgets/prompter.h"
#include "gui/shell/shellintegration.h"
#include "version.h"
#include "gui/view/scriptview.h"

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

constexpr int kMinOuterWidthTwips = 4500;
// Grown by the status line's height.
constexpr int kMinOuterHeightTwips = 4000 + 315;
constexpr int kClientWidthTwips = 8880;
constexpr int kClientHeightTwips = 6195;
constexpr int kEditorHeightTwips = 315;
constexpr int kEditorGapTwips = 10;
constexpr int kStatusHeightTwips = 315;

constexpr std::string_view kFileValue = "File";
constexpr std::string_view kNavModeValue = "NavMode";
constexpr std::string_view kLastSearchValue = "LastSearch";
constexpr std::string_view kCodePageValue = "CodePage";
constexpr std::string_view kWrapLinesValue = "WrapLines";


const QString kAboutSuffix = QStringLiteral(" for the NPC scripts of script-driven game servers");
const QString kAboutWeb = QStringLiteral("https://vexlor.example.org");

} // namespace

Principal::Principal(const PrincipalServices& services, QWidget* parent)
    : QMainWindow(parent),
      m_store(*services.store),
      m_prompter(*services.prompter),
      m_dialogs(*services.dialogs),
      m_shell(services.shell) {
    setObjectName(QStringLiteral("Principal"));
    setWindowTitle(QString::fromLatin1(kProductName));
    buildControls();
    buildMenus();
    m_session = std::make_unique<ScriptSession>(m_store, m_prompter, *N, *this);
    m_navigator = std::make_unique<FragmentNavigator>(*m_session, *N, *EDT, m_prompter);
    m_editor = std::make_unique<FragmentEditor>(*m_session, *N, *EDT, *m_navigator);
    m_search = std::make_unique<FragmentSearch>(*m_session, *N, *EDT, m_prompter, *m_navigator, *this);
    m_gls = std::make_unique<GlsCommands>(*m_session, *N, *EDT, m_dialogs);
    m_po = std::make_unique<PoCommands>(*m_session, *N, *EDT, m_dialogs);
    m_keyboard = std::make_unique<KeyboardMap>(*this, *m_session, *EDT, *m_navigator, *m_editor, *m_search);

    connect(m_session.get(), &ScriptSession::loaded, this, &Principal::scriptLoaded);
    connect(m_navigator.get(), &FragmentNavigator::fragmentShown, this, &Principal::updateStatus);
    connect(m_session.get(), &ScriptSession::statusChanged, this, &Principal::updateStatus);
    // Every page offered there is on the menu already; a menu item may be the one being clicked.
    connect(m_session.get(), &ScriptSession::codePageChosen, this, [this] {
        markCodePage();
        showSettingsWarnings();
    });
    connect(m_session.get(), &ScriptSession::modifiedChanged, this, &QWidget::setWindowModified);
    connect(m_keyboard.get(), &KeyboardMap::aboutRequested, this, &Principal::mnu_AcercaD_Click);
    connect(m_keyboard.get(), &KeyboardMap::colorPickerRequested, this, &Principal::openColorPicker);
    m_session->setPendingEditWriter([this] { return m_editor->writePendingEdit(); });
    m_keyboard->setCommands({mnu_Abrir, mnu_Guardar, mnu_Export, mnu_Import, mnu_Search});
    connect(N, &ScriptView::mouseReleased, m_navigator.get(), &FragmentNavigator::selectClicked);
    connect(N, &ScriptView::stepRequested, this, [this](bool forward, Qt::KeyboardModifiers modifiers) {
        const int mask = KeyboardMap::modifierMask(modifiers);
        if (forward)
            m_navigator->NextFragment(mask);
        else
            m_navigator->PrevFragment(mask);
    });
    connect(N, &ScriptView::editorFocusRequested, this, [this] {
        if (EDT->isVisibleTo(this))
            EDT->setFocus();
    });
    connect(mnu_Search, &QAction::triggered, this, [this] { m_keyboard->handleKey(Qt::Key_F, kCtrlMask); });
    connect(mnu_Export, &QAction::triggered, this, [this] { m_gls->mnu_Export_Click(); });
    connect(mnu_Import, &QAction::triggered, this, [this] { m_gls->mnu_Import_Click(); });
    connect(mnu_ExportPo, &QAction::triggered, this, [this] { m_po->mnu_ExportPo_Click(); });
    connect(mnu_ImportPo, &QAction::triggered, this, [this] { m_po->mnu_ImportPo_Click(); });
    // At logout the session manager asks as closing does, so no edit is lost.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Principal::commitData);
}

// The controllers go first, in the reverse of their making; each takes back its filters.
Principal::~Principal() = default;

void Principal::buildControls() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    N = new ScriptView(m_client);

    EDT = new QLineEdit(m_client);
    EDT->setObjectName(QStringLiteral("EDT"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    EDT->setFont(font);
    EDT->setToolTip(QStringLiteral("F5 -> Color"));
    // A message may be longer than a line edit takes by default; cutting it would write the
    // cut text back.
    EDT->setMaxLength(std::numeric_limits<int>::max());
    EDT->hide();

    lblStatus = new QLabel(m_client);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setIndent(4);
}

void Principal::buildMenus() {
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
    const auto separator = [](QMenu* m, const char* name) { m->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    mnu_Archivo = menu(menuBar(), "mnu_Archivo", texts::mnuFile);
    mnu_Abrir = item(mnu_Archivo, "mnu_Abrir", texts::mnuOpen);
    mnu_Abrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnu_Guardar = item(mnu_Archivo, "mnu_Guardar", texts::mnuSave);
    mnu_Guardar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(mnu_Archivo, "mnu_L01");
    mnu_Export = item(mnu_Archivo, "mnu_Export", texts::mnuExport);
    mnu_Export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnu_Import = item(mnu_Archivo, "mnu_Import", texts::mnuImport);
    mnu_Import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnu_ExportPo = item(mnu_Archivo, "mnu_ExportPo", texts::mnuExportPO);
    mnu_ImportPo = item(mnu_Archivo, "mnu_ImportPo", texts::mnuImportPO);
    separator(mnu_Archivo, "mnu_L02");
    mnu_Salir = item(mnu_Archivo, "mnu_Salir", texts::mnuExit);

    mnu_Edition = menu(menuBar(), "mnu_Edition", texts::mnuEdition);
    mnu_Search = item(mnu_Edition, "mnu_Search", texts::mnuSearch);
    mnu_Search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    mnu_View = menu(menuBar(), "mnu_View", texts::mnuView);
    mnu_WrapLines = item(mnu_View, "mnu_WrapLines", texts::mnuWrapLines);
    mnu_WrapLines->setCheckable(true);

    mnu_Opciones = menu(menuBar(), "mnu_Opciones", texts::mnuOptions);
    mnu_Shell = item(mnu_Opciones, "mnu_Shell", texts::mnuShellCaption);
    mnu_Shell->setCheckable(true);
    separator(mnu_Opciones, "mnu_L03");
    mnu_NavigationMode = menu(mnu_Opciones, "mnu_NavigationMode", texts::mnuNavMode);
    mnu_EditMode1 = item(mnu_NavigationMode, "mnu_EditMode1", texts::NavSecure);
    mnu_EditMode2 = item(mnu_NavigationMode, "mnu_EditMode2", texts::NavNormal);
    mnu_EditMode3 = item(mnu_NavigationMode, "mnu_EditMode3", texts::NavAdvanced);
    for (QAction* a : {mnu_EditMode1, mnu_EditMode2, mnu_EditMode3})
        a->setCheckable(true);
    mnu_EditMode1->setChecked(true);
    mnu_CodePage = menu(mnu_Opciones, "mnu_CodePage", texts::mnuCodePage);
    m_codePageGroup = new QActionGroup(this);
    m_codePageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    rebuildCodePageMenu();

    mnu_Ayuda = menu(menuBar(), "mnu_Ayuda", texts::mnuHelp);
    mnu_AcercaD = item(mnu_Ayuda, "mnu_AcercaD", texts::mnuAbout);

    setEditableMenus(false);

    connect(mnu_Abrir, &QAction::triggered, this, &Principal::OpenScript);
    connect(mnu_Guardar, &QAction::triggered, this, &Principal::mnu_Guardar_Click);
    connect(mnu_Salir, &QAction::triggered, this, &Principal::close);
    connect(mnu_Shell, &QAction::triggered, this, &Principal::mnu_Shell_Click);
    connect(mnu_WrapLines, &QAction::triggered, this, [this](bool checked) {
        setWrapLines(checked);
        writeSetting(kWrapLinesValue, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(mnu_EditMode1, &QAction::triggered, this, [this] { setNavMode(1); });
    connect(mnu_EditMode2, &QAction::triggered, this, [this] { setNavMode(2); });
    connect(mnu_EditMode3, &QAction::triggered, this, [this] { setNavMode(3); });
    connect(m_codePageGroup, &QActionGroup::triggered, this, &Principal::chooseCodePage);
    connect(mnu_AcercaD, &QAction::triggered, this, &Principal::mnu_AcercaD_Click);
}

void Principal::rebuildCodePageMenu() {
    // Only at start-up: never while one of these items is still being triggered.
    const QList<QAction*> old = m_codePageGroup->actions();
    qDeleteAll(old);
    QStringList pages{QString()};
    pages += commonCodePages();
    // A page set by hand in the store is offered too, so that its mark shows.
    const QString stored = m_session ? m_session->codePageSetting() : QString();
    if (!stored.isEmpty() && !pages.contains(stored, Qt::CaseInsensitive))
        pages += stored;
    for (const QString& page : pages) {
        const QString caption = page.isEmpty()
            ? fromUtf8(replacePlaceholder(getText(m_store, texts::CodePageDefault), systemCodePageName().toStdString()))
            : page;
        QAction* a = mnu_CodePage->addAction(caption);
        a->setObjectName(QStringLiteral("mnu_CodePage_") + (page.isEmpty() ? QStringLiteral("System") : page));
        a->setData(page);
        a->setCheckable(true);
        m_codePageGroup->addAction(a);
    }
    markCodePage();
}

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

void Principal::showSettingsWarnings() {
    for (const SettingsWarning& warning : m_store.takeWarnings())
        m_prompter.ask(this, Prompt{fromUtf8(settingsWarningText(m_store, warning)), PromptIcon::Exclamation,
                                    PromptButtons::Ok});
}

QString Principal::commandLinePath(const QStringList& argumentsAfterProgram) {
    QString path = argumentsAfterProgram.join(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    return path;
}

void Principal::startUp(const QString& commandLine) {
    try {
        ScriptSession& script = *m_session;
        script.setFilePath(fromUtf8(readSetting(kProgramKey, kFileValue, "")));

        for (const auto& [menu, entry] : {std::pair{mnu_Archivo->menuAction(), &texts::mnuFile},
                                          std::pair{mnu_Abrir, &texts::mnuOpen},
                                          std::pair{mnu_Export, &texts::mnuExport},
                                          std::pair{mnu_Import, &texts::mnuImport},
                                          std::pair{mnu_ExportPo, &texts::mnuExportPO},
                                          std::pair{mnu_ImportPo, &texts::mnuImportPO},
                                          std::pair{mnu_Guardar, &texts::mnuSave},
                                          std::pair{mnu_Salir, &texts::mnuExit},
                                          std::pair{mnu_Edition->menuAction(), &texts::mnuEdition},
                                          std::pair{mnu_Search, &texts::mnuSearch},
                                          std::pair{mnu_Opciones->menuAction(), &texts::mnuOptions},
                                          std::pair{mnu_Shell, &texts::mnuShellCaption}})
            menu->setText(interfaceText(*entry));

        mnu_Shell->setChecked(m_shell != nullptr && m_shell->isInstalled());

        mnu_Ayuda->menuAction()->setText(interfaceText(texts::mnuHelp));
        mnu_AcercaD->setText(interfaceText(texts::mnuAbout));
        mnu_NavigationMode->menuAction()->setText(interfaceText(texts::mnuNavMode));

        const double storedMode = numericValue(readSetting(kProgramKey, kNavModeValue, "0"));
        mnu_EditMode1->setChecked(storedMode == 0);
        mnu_EditMode2->setChecked(storedMode == 1);
        mnu_EditMode3->setChecked(storedMode == 2);

        mnu_EditMode1->setText(interfaceText(texts::NavSecure));
        mnu_EditMode2->setText(interfaceText(texts::NavNormal));
        mnu_EditMode3->setText(interfaceText(texts::NavAdvanced));
        mnu_CodePage->menuAction()->setText(interfaceText(texts::mnuCodePage));
        mnu_View->menuAction()->setText(interfaceText(texts::mnuView));
        mnu_WrapLines->setText(interfaceText(texts::mnuWrapLines));
        setWrapLines(numericValue(readSetting(kProgramKey, kWrapLinesValue, "0")) != 0);

        script.LastSearch = fromUtf8(readSetting(kProgramKey, kLastSearchValue, ""));
        script.NavMode = roundToInt16(storedMode);
        script.AllowedCommands = readSetting(kLangKey, "AllowedCommands", kDefaultAllowedCommands);
        script.SpecialAllowedCommands = readSetting(kLangKey, "SpecialAllowedCommands", kDefaultSpecialAllowedCommands);
        script.setCodePageSetting(fromUtf8(readSetting(kProgramKey, kCodePageValue, "")).trimmed());
        rebuildCodePageMenu();

        // The initial client area, centred on the screen; the window is shown before anything
        // is reported, so that every message stands over it.
        const QSize client(twipsToPixelsX(*this, kClientWidthTwips), twipsToPixelsY(*this, kClientHeightTwips));
        resize(client.width(), client.height() + menuBar()->sizeHint().height());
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
                script.setFilePath(QFileInfo(commandLine).absoluteFilePath());
            } else {
                m_prompter.ask(this, Prompt{fromUtf8(replacePlaceholder(getText(m_store, texts::FileNotFound),
                                                                        QDir::toNativeSeparators(commandLine).toStdString()))
                                                + QStringLiteral(": ") + why,
                                            PromptIcon::Critical, PromptButtons::Ok});
            }
        }

        if (!script.FilePath().isEmpty())
            script.LoadScript();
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

void Principal::applyResizeRule() {
    if (isMinimized())
        return;
    const QSize outer = frameGeometry().size();
    const QSize frameExtra = outer - size();
    const int minWidth = twipsToPixelsX(*this, kMinOuterWidthTwips);
    const int minHeight = twipsToPixelsY(*this, kMinOuterHeightTwips);
    if (outer.width() < minWidth)
        resize(minWidth - frameExtra.width(), height());
    if (frameGeometry().height() < minHeight)
        resize(width(), minHeight - frameExtra.height());
    LayoutControls();
}

bool Principal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        LayoutControls();
    return QMainWindow::eventFilter(watched, event);
}

void Principal::LayoutControls() {
    const int clientWidth = m_client->width();
    const int clientHeight = m_client->height();
    const int editorHeight = twipsToPixelsY(*this, kEditorHeightTwips);
    // The status line at the bottom, the view and the line editor above it.
    const int statusHeight = twipsToPixelsY(*this, kStatusHeightTwips);
    const int above = std::max(0, clientHeight - statusHeight);
    lblStatus->setGeometry(0, above, clientWidth, statusHeight);
    if (EDT->isVisibleTo(this)) {
        const int viewHeight = std::max(0, above - editorHeight);
        N->setGeometry(0, 0, clientWidth, viewHeight);
        EDT->setGeometry(0, viewHeight + twipsToPixelsY(*this, kEditorGapTwips), clientWidth, editorHeight);
    } else {
        N->setGeometry(0, 0, clientWidth, above);
    }
}

void Principal::updateStatus() {
    lblStatus->setText(m_session->statusText());
}

void Principal::setEditableMenus(bool enabled) {
    for (QAction* a : {mnu_Guardar, mnu_Export, mnu_Import, mnu_ExportPo, mnu_ImportPo, mnu_Search})
        a->setEnabled(enabled);
}

void Principal::scriptLoaded() {
    const ScriptSession& script = *m_session;
    setEditableMenus(script.bHasEditable);
    EDT->clear();
    EDT->setVisible(script.bHasEditable);
    LayoutControls();
    setWindowTitle(QStringLiteral("%1 [%2][*]").arg(QString::fromLatin1(kProductName), script.FilePath()));
    // Loading ends on the first fragment the current mode reaches, if it reaches one.
    if (script.bHasEditable)
        m_navigator->NextFragment(0);
    else
        N->setCaretOffset(0);
    updateStatus();
}

void Principal::mnu_Guardar_Click() {
    ScriptSession& script = *m_session;
    if (script.FilePath().isEmpty() || !script.bHasEditable) {
        m_prompter.ask(this, Prompt{interfaceText(texts::NoFileSelected), PromptIcon::Exclamation, PromptButtons::Ok});
        return;
    }
    script.Salvar();
}

void Principal::OpenScript() {
    ScriptSession& script = *m_session;
    if (!script.settleUnsavedChanges())
        return;
    FileDialogRequest request;
    request.title = interfaceText(texts::dialogOpen);
    request.filter = QStringLiteral("Npcs (*.txt)|*.txt|All files (*.*)|*.*");
    if (!script.FilePath().isEmpty()) {
        const QString native = QDir::toNativeSeparators(script.FilePath());
        const qsizetype cut = native.lastIndexOf(QDir::separator());
        request.initialFolder = cut < 0 ? QString() : native.left(cut + 1);
    }
    const std::optional<QString> chosen = m_dialogs.openFile(this, request);
    if (!chosen || chosen->isEmpty())
        return;
    script.setFilePath(*chosen);
    writeSetting(kFileValue, script.FilePath());
    script.LoadScript();
}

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
    if (script.FilePath().isEmpty())
        script.setCodePageSetting(page);
    else if (!script.reloadInCodePage(page)) {
        markCodePage();
        return;
    }
    writeSetting(kCodePageValue, script.codePageSetting());
    markCodePage();
}

bool Principal::mayClose() {
    ScriptSession& script = *m_session;
    if (!script.writePendingEdit())
        return false;
    if (!script.bDirty())
        return true;
    const PromptAnswer answer =
        m_prompter.ask(this, Prompt{interfaceText(texts::SaveBeforeExit), PromptIcon::Question, PromptButtons::YesNo,
                                    PromptAnswer::Yes});
    // The window stays open when the chosen save fails, so no translation is lost.
    return answer != PromptAnswer::Yes || script.Salvar();
}

void Principal::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    m_search->ReturnFromSearch();
    if (!m_session->LastSearch.isEmpty())
        writeSetting(kLastSearchValue, m_session->LastSearch);
    event->accept();
}

void Principal::commitData(QSessionManager& manager) {
    // Without leave to ask there is nothing safe to do: neither save unasked nor drop the edits.
    if (manager.allowsInteraction() && !mayClose())
        manager.cancel();
}

void Principal::setWrapLines(bool wrap) {
    mnu_WrapLines->setChecked(wrap);
    // Positions are bytes of the text either way: stepping, clicking and editing do not change.
    N->setWrapMode(wrap ? QsciScintilla::WrapCharacter : QsciScintilla::WrapNone);
}

void Principal::setNavMode(int item) {
    m_session->NavMode = static_cast<std::int16_t>(item - 1);
    mnu_EditMode1->setChecked(item == 1);
    mnu_EditMode2->setChecked(item == 2);
    mnu_EditMode3->setChecked(item == 3);
    writeSetting(kNavModeValue, QString::number(m_session->NavMode));
    updateStatus();
}

void Principal::mnu_Shell_Click() {
    // The action has already inverted its mark.
    if (m_shell == nullptr)
        return;
    if (mnu_Shell->isChecked())
        m_shell->install();
    else
        m_shell->remove();
    showSettingsWarnings();
}

QString Principal::aboutText() const {
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(VEXLOR_VERSION));
    return QStringLiteral("Vexlor %1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion())
        + kAboutSuffix + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Written by the Vexlor developers, %1").arg(QStringLiteral(VEXLOR_RELEASE_YEAR))
        + QStringLiteral("\r\n") + QStringLiteral("      ") + kAboutWeb;
}

// Modal without a loop of its own: the window takes no input until the picker closes, and the
// picker deletes itself then.
void Principal::openColorPicker() {
    ColorForm = new ColorPick(*EDT, this);
    ColorForm->setWindowModality(Qt::ApplicationModal);
    ColorForm->show();
}

void Principal::mnu_AcercaD_Click() {
    m_prompter.ask(this, Prompt{aboutText(), PromptIcon::Information, PromptButtons::Ok});
}

} // namespace vexlor
