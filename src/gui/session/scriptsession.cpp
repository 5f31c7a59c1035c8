#include "scriptsession.h"

#include "common/codepage.h"
#include "common/fileio.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/frozenview.h"
#include "gui/widgets/prompter.h"

#include "core/script/classbuffer.h"
#include "core/script/classifier.h"
#include "core/script/fragments.h"
#include "core/script/linelimit.h"
#include "core/script/literalroles.h"
#include "core/settings/settingsstore.h"
#include "core/settings/texts.h"

#include <QDir>

#include <algorithm>
#include <future>
#include <limits>

namespace vexlor {

ScriptSession::ScriptSession(SettingsStore& store, Prompter& prompter, ScriptView& view, QWidget& window)
    : m_store(store), m_prompter(prompter), m_view(view), m_window(window) {}

void ScriptSession::setFilePath(const QString& path) {
    // Held as the system writes paths, as the caption and the messages show it; Qt reads either.
    const QString native = QDir::toNativeSeparators(path);
    // Compared after the conversion, so the same path spelled with other separators does not emit
    // fileChanged again.
    if (native == m_filePath)
        return;
    m_filePath = native;
    emit fileChanged(m_filePath);
}

void ScriptSession::setDirty(bool dirty) {
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    emit modifiedChanged(m_dirty);
}

QString ScriptSession::effectiveScriptCodePage() const {
    return effectiveCodePage(m_codePage);
}

QString ScriptSession::interfaceText(const TextEntry& entry) const {
    return fromUtf8(getText(m_store, entry));
}

void ScriptSession::showError(const QString& description, bool withIcon) const {
    m_prompter.ask(&m_window, Prompt{QStringLiteral("Error: ") + description,
                                     withIcon ? PromptIcon::Critical : PromptIcon::None, PromptButtons::Ok});
}

namespace {

// Carries what the second thread produces, so that the session's own members are set only by the
// thread that called loadRead.
struct LoadPass {
    std::vector<FragmentClass> classes;
    PassResults results;
    FragmentIndex index;
};

LoadPass loadPass(std::string_view viewText, const CommandLists& lists) {
    ClassifiedText classified = classifyViewText(viewText, lists, SpanChoice::Skipped);
    markMenuOptions(menuOptionStarts(viewText, lists), classified.classes);
    LoadPass pass;
    pass.index = FragmentIndex(viewText, classified.classes);
    pass.classes = std::move(classified.classes);
    pass.results = classified.results;
    return pass;
}

} // namespace

ScriptReadResult ScriptSession::readScript(bool& cancelled) {
    cancelled = false;
    // Each round reads with the page now in force, which offerCodePages changes when the user
    // picks one. The loop ends with a good read, with an error for which no other page is on
    // offer, or with a declined question; only the last sets `cancelled`.
    for (;;) {
        ScriptReadResult read = readScriptFile(m_filePath, effectiveScriptCodePage());
        if (read.ok || read.readsAs.isEmpty())
            return read;
        if (!offerCodePages(read.undecoded, read.readsAs)) {
            cancelled = true;
            return read;
        }
    }
}

void ScriptSession::loadScript() {
    bool cancelled = false;
    loadRead(readScript(cancelled));
}

// Tries the page before giving up anything: the loaded script and its edits are replaced only once
// the file has been read. On failure the former page is put back, and the error is shown unless
// the user declined the question.
bool ScriptSession::reloadInCodePage(const QString& page) {
    const QString previous = m_codePage;
    m_codePage = page;
    bool cancelled = false;
    ScriptReadResult read = readScript(cancelled);
    if (!read.ok) {
        m_codePage = previous;
        if (!cancelled)
            showError(QStringLiteral("%1 (%2)").arg(read.error, QDir::toNativeSeparators(m_filePath)));
        return false;
    }
    loadRead(std::move(read));
    return true;
}

std::string ScriptSession::takeViewText(ScriptReadResult& read) {
    if (!read.ok)
        return {};
    // Moved through, not copied, where every line already ends in CR LF.
    std::string viewText = viewTextOf(std::move(read.text));
    read.text = std::string();
    if (const std::optional<LongLine> line = firstLineLongerThan(viewText, ScriptView::kLongestLine)) {
        read.ok = false;
        read.error = QStringLiteral("line %1 is %2 bytes long, and the window shows lines of up to %3 bytes; "
                                    "vexlor-batch exports and imports its texts")
                         .arg(line->line)
                         .arg(line->length)
                         .arg(ScriptView::kLongestLine);
        return {};
    }
    return viewText;
}

void ScriptSession::loadRead(ScriptReadResult read) {
    std::string viewText = takeViewText(read);
    showRead(std::move(read), std::move(viewText));
}

void ScriptSession::showRead(ScriptReadResult read, std::string viewText) {
    emit aboutToLoad();
    m_changed.clear();
    m_review.clear();
    m_sources.clear();
    m_checkNote.clear();
    m_index = FragmentIndex{};
    m_hasEditable = false;
    setDirty(false);
    m_hasText = false;
    m_hasCode = false;

    QString failure;
    PassResults results;
    {
        if (!read.ok) {
            failure = QStringLiteral("%1 (%2)").arg(read.error, QDir::toNativeSeparators(m_filePath));
            m_scriptFile = ScriptFile{};
        } else {
            // The view does not repaint while a large script goes in.
            const FrozenView frozen(m_view);
            const BusyCursor busy;
            emit aboutToReplaceText();
            // Held once from here on where the file's bytes are the view text, before the view
            // takes its own copy.
            setLoadedViewText(read.file, std::move(viewText));
            const std::string& text = read.file.viewText;
            // The grammar pass runs beside the view taking the text; both only read it.
            std::future<LoadPass> pass =
                std::async(std::launch::async, [&text, lists = commandLists()] { return loadPass(text, lists); });
            m_view.setPlainText(text);
            LoadPass done = pass.get();
            m_index = std::move(done.index);
            m_view.setClasses(std::move(done.classes));
            results = done.results;
            m_sources.set(text);
            m_scriptFile = std::move(read.file);
        }
    }

    m_hasText = results.hasText;
    m_hasCode = results.hasCode;
    m_hasEditable = m_hasText || m_hasCode;
    emit loaded();

    if (!failure.isEmpty()) {
        showError(failure);
        return;
    }
    if (!m_hasText && m_hasCode)
        m_prompter.ask(&m_window,
                       Prompt{interfaceText(texts::NoTextToEdit), PromptIcon::Exclamation, PromptButtons::Ok});
    else if (!m_hasEditable)
        m_prompter.ask(&m_window,
                       Prompt{interfaceText(texts::NothingToEdit), PromptIcon::Information, PromptButtons::Ok});
    if (results.invalidLines > 0) {
        m_prompter.ask(&m_window, Prompt{fromUtf8(replacePlaceholder(getText(m_store, texts::FileWithErrors),
                                                                     std::to_string(results.invalidLines))),
                                         PromptIcon::Exclamation, PromptButtons::Ok});
    }
}

bool ScriptSession::showUnsavedScript(QByteArray bytes) {
    ScriptReadResult read = scriptFromBytes(std::move(bytes), m_scriptFile.codePage);
    std::string viewText = takeViewText(read);
    if (!read.ok) {
        showError(QStringLiteral("%1 (%2)").arg(read.error, QDir::toNativeSeparators(m_filePath)));
        return false;
    }
    // The file keeps its mark, and the save's check what the file holds, until a save.
    read.file.byteOrderMark = read.file.byteOrderMark || m_scriptFile.byteOrderMark;
    read.file.path = m_scriptFile.path;
    read.file.onDisk = bytesOnDisk(m_scriptFile);
    showRead(std::move(read), std::move(viewText));
    setDirty(true);
    return true;
}

void ScriptSession::setReviewMarks(const std::vector<ReviewItem>& review) {
    const std::string_view text = m_view.textView();
    m_review.set(text, classifyViewText(text, commandLists(), SpanChoice::Alone).fragments, review);
    emit statusChanged();
}

const ReviewMark* ScriptSession::reviewMarkAt(OneBasedQuotePosition opening) const {
    if (opening.value <= 0 || m_review.empty())
        return nullptr;
    return m_review.at(placeAt(opening));
}

OneBasedQuotePosition ScriptSession::nextReviewMark(OneBasedQuotePosition from, bool forward) const {
    const FragmentPlace place = from.value > 0 ? placeAt(from)
                              : forward        ? FragmentPlace{-1, 0}
                                               : FragmentPlace{std::numeric_limits<std::int32_t>::max(), 0};
    const ReviewMark* mark = m_review.next(place, forward);
    return mark == nullptr ? OneBasedQuotePosition{} : openingAt(mark->place);
}

void ScriptSession::settleReviewMark(const FragmentPlace& place) {
    if (m_review.remove(place))
        emit statusChanged();
}

FragmentPlace ScriptSession::placeAt(OneBasedQuotePosition opening) const {
    const int quote = std::max(0, opening.quoteOffset());
    const int line = m_view.lineOf(quote);
    const int lineStart = m_view.lineStartOf(line);
    const std::string before = m_view.textRange(lineStart, quote);
    return placeOf(before, 0, line, before.size());
}

OneBasedQuotePosition ScriptSession::openingAt(const FragmentPlace& place) const {
    // The first byte after the quote; the line has the same quotes as when the place was taken.
    const int text =
        m_view.offsetOf(ScriptView::Spot{place.line, PiecePlace{static_cast<std::size_t>(place.quote) + 1, 0}});
    const std::string_view view = m_view.textView();
    if (text <= 0 || static_cast<std::size_t>(text) > view.size() || view[static_cast<std::size_t>(text) - 1] != '"')
        return {};
    return OneBasedQuotePosition{text};
}

void ScriptSession::noteChanged(OneBasedQuotePosition opening) {
    m_changed.insert(placeAt(opening));
    emit statusChanged();
}

void ScriptSession::noteChanged(const std::vector<FragmentPlace>& places) {
    m_changed.insert(places.begin(), places.end());
    emit statusChanged();
}

void ScriptSession::setCheckNote(const QString& note) {
    if (note == m_checkNote)
        return;
    m_checkNote = note;
    emit statusChanged();
}

QString ScriptSession::statusText(OneBasedQuotePosition opening) const {
    if (!m_checkNote.isEmpty())
        return m_checkNote;
    QString review;
    if (const std::size_t n = m_review.count(ReviewKind::SourceChanged); n > 0)
        review += fromUtf8(replacePlaceholder(getText(m_store, texts::StatusToReview), std::to_string(n)));
    if (const std::size_t n = m_review.count(ReviewKind::New); n > 0)
        review += fromUtf8(replacePlaceholder(getText(m_store, n == 1 ? texts::StatusNewText : texts::StatusNewTexts),
                                              std::to_string(n)));
    const std::string changed = std::to_string(m_changed.size());
    if (opening.value <= 0 || !m_hasEditable)
        return fromUtf8(replacePlaceholder(getText(m_store, texts::StatusNoFragment), changed)) + review;
    const FragmentPlace place = placeAt(opening);
    const FragmentClass kind = m_view.markedClassAt(opening.textOffset());
    // The mode's reach, as a step without modifiers has it, and the kind of the current fragment
    // (a title reached with Shift counts among the titles). Only the players' mode tells menu
    // options from the other code strings; the others count them all as code strings.
    const bool players = m_navMode == kNavModePlayer;
    const auto reached = [this, kind, players](FragmentClass c) {
        return c == kind || (!players && withoutMark(c) == withoutMark(kind))
            || isReachableAt(c, m_navMode, 0, m_hasText, m_hasCode);
    };
    const FragmentIndex::Count count = m_index.count(place, reached);
    // A menu option the grammar reads as a message (mes _("..."), a select of its own) is
    // counted and named as a message, as every mode has it; the other modes name the rest code
    // strings, as they always did.
    const TextEntry& word =
        kind == FragmentClass::Title                                       ? texts::StatusTitle
        : players && kind == withMenuOptionMark(FragmentClass::CodeString) ? texts::StatusMenuOption
        : withoutMark(kind) == FragmentClass::CodeString
            ? texts::StatusCodeString
            : texts::StatusMessage;
    return fromUtf8(replacePlaceholders(getText(m_store, texts::StatusLine),
                                        {std::to_string(place.line + 1), getText(m_store, word),
                                         std::to_string(count.ordinal), std::to_string(count.total), changed}))
         + review;
}

bool ScriptSession::offerCodePages(const QByteArray& bytes, const QStringList& readsAs) {
    const QString current = effectiveScriptCodePage();
    CodePageQuestion question;
    for (const QString& page : readsAs)
        question.choices.push_back(CodePageChoice{page, codePagePreview(bytes, page)});
    question.text =
        fromUtf8(replacePlaceholders(getText(m_store, texts::ChooseCodePage),
                                     {QDir::toNativeSeparators(m_filePath).toStdString(), current.toStdString()}));
    const std::optional<QString> chosen = m_prompter.chooseCodePage(&m_window, question);
    if (!chosen)
        return false;
    m_codePage = *chosen;
    writeUserSetting(m_store, kProgramKey, "CodePage", m_codePage.toStdString());
    emit codePageChosen(m_codePage);
    return true;
}

bool ScriptSession::save() {
    if (!m_hasEditable) {
        m_prompter.beep();
        return false;
    }
    // What the editor holds is saved with the rest, and counts as a change.
    if (!writePendingEdit())
        return false;
    const std::string_view content = m_view.textView();
    // Every character must fit the code page before a byte is written; what nobody changed is
    // written as it was read.
    const EncodeResult encoded = encodeScript(m_scriptFile, content, content);
    if (!encoded.ok) {
        showError(encoded.error);
        return false;
    }
    if (!writeScriptFile(encoded.bytes))
        return false;
    scriptFileWritten(encoded.bytes, std::string(content));
    setDirty(false);
    m_prompter.ask(&m_window, Prompt{interfaceText(texts::FileSaved) + QStringLiteral("\r\n\r\n") + m_filePath,
                                     PromptIcon::Information, PromptButtons::Ok});
    return true;
}

void ScriptSession::scriptFileWritten(const QByteArray& bytes, std::string viewText) {
    rememberWritten(m_scriptFile, m_filePath, bytes, std::move(viewText));
}

bool ScriptSession::writeScriptFile(const QByteArray& bytes) {
    // Another file than the one read has nothing to compare with.
    if (m_scriptFile.path != m_filePath) {
        const QString failure = writeWholeFile(m_filePath, bytes);
        if (!failure.isEmpty())
            showError(failure);
        return failure.isEmpty();
    }
    // What may be replaced without a question: the bytes read, or those the user agreed to lose.
    QByteArray replaceable = bytesOnDisk(m_scriptFile);
    for (;;) {
        // A file that is gone is written anew.
        const FileReplacement written = replaceWholeFile(m_filePath, bytes, replaceable, true);
        if (!written.error.isEmpty()) {
            showError(written.error);
            return false;
        }
        if (!written.changed)
            return true;
        // Overwriting would lose the other program's work without a word; No is the default.
        if (m_prompter.ask(&m_window, Prompt{interfaceText(texts::FileChangedOutside), PromptIcon::Question,
                                             PromptButtons::YesNo, PromptAnswer::No})
            != PromptAnswer::Yes)
            return false;
        replaceable = written.found;
    }
}

bool ScriptSession::writeImportAndReload(std::string_view currentView, std::string_view newText,
                                         const std::vector<LiteralReplacement>& replacements) {
    const EncodeResult encoded = encodeScript(m_scriptFile, currentView, newText, replacements);
    if (!encoded.ok) {
        showError(encoded.error);
        return false;
    }
    if (!writeScriptFile(encoded.bytes))
        return false;
    loadScript();
    return true;
}

bool ScriptSession::settleUnsavedChanges() {
    if (!writePendingEdit())
        return false;
    if (!m_dirty)
        return true;
    const PromptAnswer answer =
        m_prompter.ask(&m_window, Prompt{interfaceText(texts::mnuSaveBeforeOpen), PromptIcon::Question,
                                         PromptButtons::YesNoCancel, PromptAnswer::Cancel});
    if (answer == PromptAnswer::Cancel)
        return false;
    // A save that fails keeps the edits: the command stops rather than throw them away.
    if (answer == PromptAnswer::Yes)
        return save();
    return true;
}

} // namespace vexlor
