#include "principal.h"

#include "busycursor.h"
#include "editing/fragmenteditor.h"
#include "editing/fragmentnavigator.h"
#include "editing/fragmentsearch.h"
#include "editing/keyboardmap.h"
#include "exchange/glscommands.h"
#include "codepage.h"
#include "filedialogs.h"
#include "prompter.h"
#include "shell/shellintegration.h"
#include "version.h"
#include "view/scriptview.h"

#include "script/colorcodes.h"
#include "script/fragments.h"
#include "script/render.h"
#include "settings/numericvalue.h"
#include "settings/settingsstore.h"
#include "settings/texts.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QVersionNumber>

#include <exception>
#include <limits>

namespace vexlor {

namespace {

// Twips are 1/1440 inch.
constexpr int kTwipsPerInch = 1440;
constexpr int kMinOuterWidthTwips = 4500;
constexpr int kMinOuterHeightTwips = 4000;
constexpr int kClientWidthTwips = 8880;
constexpr int kClientHeightTwips = 6195;
constexpr int kEditorHeightTwips = 315;
constexpr int kEditorGapTwips = 10;

constexpr std::string_view kFileValue = "File";
constexpr std::string_view kNavModeValue = "NavMode";
constexpr std::string_view kLastSearchValue = "LastSearch";
constexpr std::string_view kCodePageValue = "CodePage";

// Our own additions to the interface texts.
constexpr TextEntry kCodePageDefault{"CodePageDefault", "System default (%1)"};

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
    m_navigator = std::make_unique<FragmentNavigator>(*this);
    m_editor = new FragmentEditor(*this);
    m_search = std::make_unique<FragmentSearch>(*this);
    m_gls = std::make_unique<GlsCommands>(*this);
    m_keyboard = new KeyboardMap(*this);
    qApp->installEventFilter(m_keyboard);

    connect(N, &ScriptView::mouseReleased, this, [this] { Seleccionar(true, true, true); });
    connect(N, &ScriptView::stepRequested, this, [this](bool forward, Qt::KeyboardModifiers modifiers) {
        const int mask = KeyboardMap::modifierMask(modifiers);
        if (forward)
            NextFragment(mask);
        else
            PrevFragment(mask);
    });
    connect(N, &ScriptView::editorFocusRequested, this, [this] {
        if (EDT->isVisibleTo(this))
            EDT->setFocus();
    });
    connect(mnu_Search, &QAction::triggered, this, [this] { handleKey(Qt::Key_F, kCtrlMask); });
    connect(mnu_Export, &QAction::triggered, this, [this] { m_gls->mnu_Export_Click(); });
    connect(mnu_Import, &QAction::triggered, this, [this] { m_gls->mnu_Import_Click(); });
}

Principal::~Principal() {
    // Filters that read this window go before the widgets they watch.
    qApp->removeEventFilter(m_keyboard);
    EDT->removeEventFilter(m_editor);
    // The search dialog has no owner window; it goes with the window it serves.
    delete SearchForm.data();
}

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
    separator(mnu_Archivo, "mnu_L02");
    mnu_Salir = item(mnu_Archivo, "mnu_Salir", texts::mnuExit);

    mnu_Edition = menu(menuBar(), "mnu_Edition", texts::mnuEdition);
    mnu_Search = item(mnu_Edition, "mnu_Search", texts::mnuSearch);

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
    if (!m_codePage.isEmpty() && !pages.contains(m_codePage, Qt::CaseInsensitive))
        pages += m_codePage;
    for (const QString& page : pages) {
        const QString caption = page.isEmpty()
            ? fromUtf8(replacePlaceholder(GetText(m_store, kCodePageDefault), systemCodePageName().toStdString()))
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
    for (QAction* a : m_codePageGroup->actions())
        a->setChecked(a->data().toString().compare(m_codePage, Qt::CaseInsensitive) == 0);
}

QString Principal::interfaceText(const TextEntry& entry) const {
    return fromUtf8(GetText(m_store, entry));
}

std::string Principal::readSetting(std::string_view key, std::string_view name, std::string_view fallback) const {
    return ReadSetting(m_store, HKEY_LOCAL_MACHINE_VALUE, key, name, fallback);
}

void Principal::writeSetting(std::string_view name, const QString& value) {
    WriteSetting(m_store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, name, value.toStdString());
    showSettingsWarnings();
}

void Principal::showSettingsWarnings() {
    for (const SettingsWarning& warning : m_store.takeWarnings())
        m_prompter.ask(this, Prompt{fromUtf8(settingsWarningText(m_store, warning)), PromptIcon::Exclamation,
                                    PromptButtons::Ok});
}

void Principal::showError(const QString& description, bool withIcon) {
    m_prompter.ask(this, Prompt{QStringLiteral("Error: ") + description,
                                withIcon ? PromptIcon::Critical : PromptIcon::None, PromptButtons::Ok});
}

CommandLists Principal::commandLists() const {
    return CommandLists{AllowedCommands, SpecialAllowedCommands};
}

QString Principal::effectiveScriptCodePage() const {
    return effectiveCodePage(m_codePage);
}

QString Principal::commandLinePath(const QStringList& argumentsAfterProgram) {
    QString path = argumentsAfterProgram.join(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    return path;
}

std::string Principal::RemoveColor(std::string_view text) {
    return vexlor::RemoveColor(text);
}

void Principal::startUp(const QString& commandLine) {
    try {
        FilePath = fromUtf8(readSetting(kProgramKey, kFileValue, ""));

        for (const auto& [menu, entry] : {std::pair{mnu_Archivo->menuAction(), &texts::mnuFile},
                                          std::pair{mnu_Abrir, &texts::mnuOpen},
                                          std::pair{mnu_Export, &texts::mnuExport},
                                          std::pair{mnu_Import, &texts::mnuImport},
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

        LastSearch = fromUtf8(readSetting(kProgramKey, kLastSearchValue, ""));
        NavMode = roundToInt16(storedMode);
        AllowedCommands = readSetting(kLangKey, "AllowedCommands", kDefaultAllowedCommands);
        SpecialAllowedCommands = readSetting(kLangKey, "SpecialAllowedCommands", kDefaultSpecialAllowedCommands);
        m_codePage = fromUtf8(readSetting(kProgramKey, kCodePageValue, "")).trimmed();
        rebuildCodePageMenu();

        if (!commandLine.isEmpty()) {
            if (QFileInfo::exists(commandLine)) {
                FilePath = commandLine;
            } else {
                m_prompter.ask(this, Prompt{fromUtf8(replacePlaceholder(GetText(m_store, texts::FileNotFound),
                                                                        commandLine.toStdString())),
                                            PromptIcon::Critical, PromptButtons::Ok});
            }
        }

        // The initial client area, centred on the screen.
        const QSize client(twipsToPixelsX(kClientWidthTwips), twipsToPixelsY(kClientHeightTwips));
        resize(client.width(), client.height() + menuBar()->sizeHint().height());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }

        if (!FilePath.isEmpty())
            LoadScript();
        applyResizeRule();
    } catch (const std::exception& failure) {
        showError(QString::fromLocal8Bit(failure.what()), false);
    }
    showSettingsWarnings();
}

int Principal::twipsToPixelsX(int twips) const {
    return qRound(twips * logicalDpiX() / double(kTwipsPerInch));
}

int Principal::twipsToPixelsY(int twips) const {
    return qRound(twips * logicalDpiY() / double(kTwipsPerInch));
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
    const int minWidth = twipsToPixelsX(kMinOuterWidthTwips);
    const int minHeight = twipsToPixelsY(kMinOuterHeightTwips);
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
    const int editorHeight = twipsToPixelsY(kEditorHeightTwips);
    if (EDT->isVisibleTo(this)) {
        const int viewHeight = std::max(0, clientHeight - editorHeight);
        N->setGeometry(0, 0, clientWidth, viewHeight);
        EDT->setGeometry(0, viewHeight + twipsToPixelsY(kEditorGapTwips), clientWidth, editorHeight);
    } else {
        N->setGeometry(0, 0, clientWidth, clientHeight);
    }
}

void Principal::setEditableMenus(bool enabled) {
    for (QAction* a : {mnu_Guardar, mnu_Export, mnu_Import, mnu_Search})
        a->setEnabled(enabled);
}

void Principal::LoadScript() {
    UndoText.clear();
    bHasEditable = false;
    bDirty = false;
    bHasText = false;
    bHasCode = false;

    QString failure;
    PassResults results;
    {
        ScriptReadResult read = readScriptFile(FilePath, effectiveScriptCodePage());
        if (!read.ok) {
            failure = QStringLiteral("%1 (%2)").arg(read.error, QDir::toNativeSeparators(FilePath));
            m_scriptFile = ScriptFile{};
        } else {
            // The view does not repaint while a large script goes in.
            N->setUpdatesEnabled(false);
            Ini = 0;
            Fin = 0;
            const BusyCursor busy;
            EDT->hide();
            QByteArray source = read.text.toUtf8();
            read.text = QString();
            RenderedScript rendered =
                renderScript(std::string_view(source.constData(), static_cast<std::size_t>(source.size())), commandLists());
            source = QByteArray();
            N->setStyledText(rendered.text, rendered.classes);
            results = rendered.results;
            m_scriptFile = std::move(read.file);
            m_scriptFile.viewText = std::move(rendered.text);
        }
    }

    bHasText = results.bHasText;
    bHasCode = results.bHasCode;
    bHasEditable = bHasText || bHasCode;
    setEditableMenus(bHasEditable);
    EDT->clear();
    EDT->setVisible(bHasEditable);
    LayoutControls();
    N->setUpdatesEnabled(true);
    setWindowTitle(QStringLiteral("%1 [%2]").arg(QString::fromLatin1(kProductName), FilePath));
    if (bHasEditable)
        enterFirstFragment();
    else
        N->setCaretOffset(0);

    if (!failure.isEmpty()) {
        showError(failure);
        return;
    }
    if (!bHasText && bHasCode)
        m_prompter.ask(this, Prompt{interfaceText(texts::NoTextToEdit), PromptIcon::Exclamation, PromptButtons::Ok});
    else if (!bHasEditable)
        m_prompter.ask(this, Prompt{interfaceText(texts::NothingToEdit), PromptIcon::Information, PromptButtons::Ok});
    if (results.InvalidLines > 0) {
        m_prompter.ask(this, Prompt{fromUtf8(replacePlaceholder(GetText(m_store, texts::FileWithErrors),
                                                                std::to_string(results.InvalidLines))),
                                    PromptIcon::Exclamation, PromptButtons::Ok});
    }
}

void Principal::enterFirstFragment() {
    m_navigator->NextFragment(0);
}

void Principal::Seleccionar(bool ShowContextWarning, bool SetEdt, bool Focus) {
    m_navigator->Seleccionar(ShowContextWarning, SetEdt, Focus);
}

void Principal::NextFragment(int modifierMask) {
    m_navigator->NextFragment(modifierMask);
}

void Principal::PrevFragment(int modifierMask) {
    m_navigator->PrevFragment(modifierMask);
}

void Principal::ShowFragment() {
    m_navigator->ShowFragment();
}

void Principal::ApplyEdit() {
    m_editor->ApplyEdit();
}

void Principal::RestoreUndo() {
    m_editor->RestoreUndo();
}

void Principal::Buscar(const QString& Texto, bool bForward) {
    m_search->Buscar(Texto, bForward);
}

void Principal::ReturnFromSearch() {
    m_search->ReturnFromSearch();
}

void Principal::openSearch() {
    m_search->openDialog();
}

void Principal::searchAgain(int modifierMask) {
    m_search->searchAgain(modifierMask);
}

void Principal::showAbout() {
    mnu_AcercaD_Click();
}

void Principal::openColourPicker() {
    // The colour picker arrives with its dialog; until then F5 only selects.
}

bool Principal::handleKey(int key, int modifierMask) {
    return m_keyboard->handleKey(key, modifierMask);
}

void Principal::mnu_Guardar_Click() {
    if (FilePath.isEmpty() || !bHasEditable) {
        m_prompter.ask(this, Prompt{interfaceText(texts::NoFileSelected), PromptIcon::Exclamation, PromptButtons::Ok});
        return;
    }
    Salvar();
}

bool Principal::Salvar() {
    if (!bHasEditable) {
        m_prompter.beep();
        return false;
    }
    const std::string_view content = N->textView();
    // Every character must fit the code page before a byte is written; what nobody changed is
    // written as it was read.
    const EncodeResult encoded = encodeScript(m_scriptFile, content, content);
    if (!encoded.ok) {
        showError(encoded.error);
        return false;
    }
    if (!mayOverwriteScriptFile())
        return false;
    if (const QString failure = writeWholeFile(FilePath, encoded.bytes); !failure.isEmpty()) {
        showError(failure);
        return false;
    }
    scriptFileWritten(encoded.bytes, std::string(content));
    bDirty = false;
    m_prompter.ask(this, Prompt{interfaceText(texts::FileSaved) + QStringLiteral("\r\n\r\n") + FilePath,
                                PromptIcon::Information, PromptButtons::Ok});
    return true;
}

void Principal::scriptFileWritten(const QByteArray& bytes, std::string viewText) {
    rememberWritten(m_scriptFile, FilePath, bytes, std::move(viewText));
}

bool Principal::mayOverwriteScriptFile() {
    if (!changedOnDisk(m_scriptFile, FilePath))
        return true;
    // Overwriting would lose the other program's work without a word; No is the default.
    return m_prompter.ask(this, Prompt{interfaceText(texts::FileChangedOutside), PromptIcon::Question,
                                       PromptButtons::YesNo, PromptAnswer::No})
        == PromptAnswer::Yes;
}

bool Principal::settleUnsavedChanges() {
    if (!bDirty)
        return true;
    const PromptAnswer answer = m_prompter.ask(
        this, Prompt{interfaceText(texts::mnuSaveBeforeOpen), PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::Cancel});
    if (answer == PromptAnswer::Cancel)
        return false;
    // A save that fails keeps the edits: the command stops rather than throw them away.
    if (answer == PromptAnswer::Yes)
        return Salvar();
    return true;
}

void Principal::OpenScript() {
    if (!settleUnsavedChanges())
        return;
    FileDialogRequest request;
    request.title = interfaceText(texts::dialogOpen);
    request.filter = QStringLiteral("Npcs (*.txt)|*.txt|All files (*.*)|*.*");
    if (!FilePath.isEmpty()) {
        const QString native = QDir::toNativeSeparators(FilePath);
        const qsizetype cut = native.lastIndexOf(QDir::separator());
        request.initialFolder = cut < 0 ? QString() : native.left(cut + 1);
    }
    const std::optional<QString> chosen = m_dialogs.openFile(this, request);
    if (!chosen || chosen->isEmpty())
        return;
    FilePath = *chosen;
    writeSetting(kFileValue, FilePath);
    LoadScript();
}

void Principal::chooseCodePage(QAction* action) {
    const QString page = action->data().toString();
    if (page.compare(m_codePage, Qt::CaseInsensitive) == 0)
        return;
    if (!settleUnsavedChanges()) {
        markCodePage();
        return;
    }
    m_codePage = page;
    writeSetting(kCodePageValue, m_codePage);
    markCodePage();
    if (!FilePath.isEmpty())
        LoadScript();
}

void Principal::closeEvent(QCloseEvent* event) {
    if (bDirty) {
        const PromptAnswer answer =
            m_prompter.ask(this, Prompt{interfaceText(texts::SaveBeforeExit), PromptIcon::Question, PromptButtons::YesNo,
                                        PromptAnswer::Yes});
        // The window stays open when the chosen save fails, so no translation is lost.
        if (answer == PromptAnswer::Yes && !Salvar()) {
            event->ignore();
            return;
        }
    }
    if (SearchForm)
        SearchForm->close();
    if (!LastSearch.isEmpty())
        writeSetting(kLastSearchValue, LastSearch);
    event->accept();
}

void Principal::setNavMode(int item) {
    NavMode = static_cast<std::int16_t>(item - 1);
    mnu_EditMode1->setChecked(item == 1);
    mnu_EditMode2->setChecked(item == 2);
    mnu_EditMode3->setChecked(item == 3);
    writeSetting(kNavModeValue, QString::number(NavMode));
}

void Principal::mnu_Shell_Click() {
    // The action has already inverted its mark.
    if (m_shell == nullptr)
        return;
    if (mnu_Shell->isChecked())
        m_shell->install();
    else
        m_shell->remove();
}

QString Principal::aboutText() const {
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(VEXLOR_VERSION));
    return QStringLiteral("Vexlor %1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion())
        + kAboutSuffix + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Written by the Vexlor developers, %1").arg(QStringLiteral(VEXLOR_RELEASE_YEAR))
        + QStringLiteral("\r\n") + QStringLiteral("      ") + kAboutWeb;
}

void Principal::mnu_AcercaD_Click() {
    m_prompter.ask(this, Prompt{aboutText(), PromptIcon::Information, PromptButtons::Ok});
}

} // namespace vexlor
