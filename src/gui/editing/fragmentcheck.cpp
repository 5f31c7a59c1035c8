/*
 * Checks translated literals against the script text as loaded, both one at a time before a write
 * and over the whole script for a findings list. The single check finds a literal's context in a
 * cache that is rebuilt when the sources' generation changes, then blocks the write, silences its
 * errors or leaves a note in the session. The list remembers line and quote places instead of text
 * positions, and turns a place back into a position only when a row is double-clicked. Session,
 * view, navigator and window are held by reference and must outlive this object.
 */
#include "fragmentcheck.h"

#include "common/codepage.h"

#include "gui/editing/fragmentnavigator.h"

#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"

#include "core/settings/texts.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace vexlor {

namespace {

// The row's literal by its FragmentPlace, which no edit moves.
constexpr int kLineRole = Qt::UserRole;
// Both roles are stored on column 0 of a row, and goToRow() must read them from there.
constexpr int kQuoteRole = Qt::UserRole + 1;

} // namespace

FragmentCheck::FragmentCheck(ScriptSession& session, ScriptView& view, FragmentNavigator& navigator, QWidget& window)
    : m_session(session), m_view(view), m_navigator(navigator), m_window(window) {}

// The dialog's connection calls back into this object, so an open dialog must go first. The
// pointer is null if the dialog has already deleted itself.
FragmentCheck::~FragmentCheck() {
    delete m_dialog.data();
}

QDialog* FragmentCheck::dialog() const {
    return m_dialog.data();
}

// Worked out afresh for each check, because the default depends on the code page of the current
// script.
CheckOptions FragmentCheck::options() const {
    CheckOptions options;
    options.concatSpace = concatSpaceByDefault(m_session.scriptFile().codePage.toStdString());
    return options;
}

QString FragmentCheck::sentenceOf(const CheckFinding& finding) const {
    const TextEntry* sentence = checkSentence(finding.id);
    // A check the window has no words for yet still says what it found.
    return sentence == nullptr ? fromUtf8(finding.message) : m_session.interfaceText(*sentence);
}

// Returns null when the loaded text has no checked literal at that place. The pointer leads into
// the cache, so it must not be kept past a call that may rebuild it.
const FragmentCheck::LoadedLiteral* FragmentCheck::loadedLiteralAt(const FragmentPlace& place) {
    const FragmentSources& sources = m_session.sources();
    if (m_loadedOf != sources.generation()) {
        m_loaded.clear();
        const std::string_view view(sources.viewText());
        for (const CheckedLiteral& literal : checkedLiteralsOf(view, m_session.commandLists())) {
            // The text starts right after its opening quote. In a first line reading say "hi", the
            // text starts at offset 5 and the quote is at 4.
            const std::size_t quote = literal.textStart - 1;
            // On the first line no line break is found and the line starts at 0. Otherwise it
            // starts just after the break: with a break at offset 1 and the quote at 4, at offset
            // 2.
            const std::size_t lineBreak = view.rfind('\n', quote);
            const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
            // The name is kept as a string of the cache's own and cleared in the context, so the
            // entry does not lean on the literal list. allowsWrite() puts it back into its copy.
            LoadedLiteral loaded{literal.context, std::string(literal.context.npcName)};
            loaded.context.npcName = {};
            m_loaded.emplace(placeOf(view, lineStart, static_cast<std::int32_t>(literal.line - 1), quote),
                             std::move(loaded));
        }
        m_loadedOf = sources.generation();
    }
    const auto it = m_loaded.find(place);
    return it == m_loaded.end() ? nullptr : &it->second;
}

// False means the text must not be written. A literal without a loaded counterpart is let through
// unchecked. With anyway set, errors are silenced for this place instead of stopping the write, so
// the same check does not stop it there next time.
bool FragmentCheck::allowsWrite(OneBasedQuotePosition opening, std::string_view literal, bool anyway) {
    const FragmentPlace place = m_session.placeAt(opening);
    const LoadedLiteral* loaded = loadedLiteralAt(place);
    if (loaded == nullptr)
        return true;
    LiteralContext context = loaded->context;
    context.npcName = loaded->npcName;
    FragmentSources& sources = m_session.sources();
    const std::optional<std::string_view> from = sources.at(place);
    const std::string source(from.value_or(std::string_view()));
    // The encoded length is measured only for NPC talk; other literals pass 0.
    const std::size_t bytes = context.npcTalk ? encodedLength(literal, m_session.scriptFile().codePage) : 0;
    // A missing source is passed as null, which keeps it distinct from a source that is empty.
    const std::vector<CheckFinding> findings =
        checkTranslation(from ? &source : nullptr, literal, context, options(), bytes);

    const CheckFinding* stop = nullptr;
    const CheckFinding* note = nullptr;
    // Keeps the first unsilenced error and the first milder finding. Given a warning and two
    // errors, a plain write stops at the first error; with anyway both errors are silenced and the
    // warning becomes the note.
    for (const CheckFinding& finding : findings) {
        if (finding.severity != CheckSeverity::Error) {
            note = note != nullptr ? note : &finding;
        } else if (!sources.isSilenced(place, finding.id)) {
            if (anyway)
                sources.silence(place, finding.id);
            else
                stop = stop != nullptr ? stop : &finding;
        }
    }
    const auto say = [this](const TextEntry& entry, const CheckFinding& finding) {
        m_session.setCheckNote(fromUtf8(
            replacePlaceholders(getText(m_session.store(), entry), {finding.id, sentenceOf(finding).toStdString()})));
    };
    // The error takes precedence, so a stopped write reports only that and not the warning as
    // well.
    if (stop != nullptr) {
        say(texts::CheckStopped, *stop);
        return false;
    }
    if (note != nullptr)
        say(texts::CheckWarned, *note);
    return true;
}

// Compares the text now in the view with the loaded one. The size callback refers to the local
// code page, so it is valid only during this call.
std::vector<ScriptFinding> FragmentCheck::checkScript() const {
    const std::string_view original(m_session.sources().viewText());
    const QString codePage = m_session.scriptFile().codePage;
    const EncodedSize encodedSize = [&codePage](std::string_view text) { return encodedLength(text, codePage); };
    // An edit never adds a line nor a quote: line n of the view is line n as loaded.
    return vexlor::checkScript(m_view.textView(), &original, m_session.commandLists(), options(), encodedSize,
                               LinePairing::SameLines);
}

void FragmentCheck::openDialog() {
    if (!m_session.hasEditable())
        return;
    // The inner block ends the busy cursor before the dialog is built and shown.
    std::vector<ScriptFinding> findings;
    {
        const BusyCursor busy;
        findings = checkScript();
    }
    // Only one findings dialog exists at a time. A dialog that was closed has already cleared the
    // guarded pointer, and deleting null does nothing.
    delete m_dialog.data();
    auto* dialog = new QDialog(&m_window);
    m_dialog = dialog;
    dialog->setObjectName(QStringLiteral("dlg_CheckScript"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_session.interfaceText(texts::CheckScriptTitle));
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QTreeWidget(dialog);
    list->setObjectName(QStringLiteral("lst_Findings"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(
        {m_session.interfaceText(texts::CheckColumnLine), m_session.interfaceText(texts::CheckColumnSeverity),
         m_session.interfaceText(texts::CheckColumnCheck), m_session.interfaceText(texts::CheckColumnText)});
    for (const ScriptFinding& found : findings) {
        const CheckFinding& finding = found.finding;
        const TextEntry& severity = finding.severity == CheckSeverity::Error   ? texts::CheckError
                                  : finding.severity == CheckSeverity::Warning ? texts::CheckWarning
                                                                               : texts::CheckInfo;
        auto* row = new QTreeWidgetItem(list, {QString::number(found.line), m_session.interfaceText(severity),
                                               fromUtf8(finding.id), sentenceOf(finding)});
        // No offset is added: the zero-based start of the text equals the one-based position of
        // the quote before it. A quote at offset 4 has its text at 5 and is position 5.
        const FragmentPlace place =
            m_session.placeAt(OneBasedQuotePosition{static_cast<std::int32_t>(found.textStart)});
        row->setData(0, kLineRole, place.line);
        row->setData(0, kQuoteRole, place.quote);
        // The engine's own sentence names what it found, numbers and all.
        row->setToolTip(3, fromUtf8(finding.message));
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);
    if (findings.empty()) {
        auto* none = new QLabel(m_session.interfaceText(texts::CheckScriptNone), dialog);
        none->setObjectName(QStringLiteral("lbl_CheckScriptNone"));
        layout->addWidget(none);
    }
    // Using the dialog as context ends the connection when the dialog is deleted.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, dialog,
                     [this](QTreeWidgetItem* row, int) { goToRow(row); });
    // Its rows are places in the text it was made from; another text has other places.
    QObject::connect(&m_session, &ScriptSession::aboutToReplaceText, dialog, [dialog] { dialog->close(); });
    dialog->resize(720, 320);
    dialog->show();
}

void FragmentCheck::goToRow(QTreeWidgetItem* row) {
    // The editor's text goes in first; it may move the literal on its line, never off it.
    if (row == nullptr || !m_session.hasEditable() || !m_session.writePendingEdit())
        return;
    // Looked up only after the pending edit is written, since that edit can shift positions in the
    // text.
    const OneBasedQuotePosition opening =
        m_session.openingAt(FragmentPlace{row->data(0, kLineRole).toInt(), row->data(0, kQuoteRole).toInt()});
    // Positions count from 1, so 0 or less names no literal and the double-click does nothing.
    if (opening.value > 0)
        m_navigator.goTo(opening);
}

} // namespace vexlor
