#include "fragmentnavigator.h"

#include "common/codepage.h"

#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/frozenview.h"
#include "gui/widgets/prompter.h"

#include "core/script/classbuffer.h"
#include "core/script/fragments.h"
#include "core/script/fragmentscan.h"
#include "core/settings/texts.h"

#include <QLineEdit>
#include <QPalette>

namespace vexlor {

namespace {

// An empty optional equals none of the three classes, so a caret without a class counts as outside
// any fragment.
bool isFragmentClass(std::optional<FragmentClass> c) {
    return c == FragmentClass::Message || c == FragmentClass::Title || c == FragmentClass::CodeString;
}

} // namespace

FragmentNavigator::FragmentNavigator(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, Prompter& prompter)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_prompter(prompter) {
    connect(&m_lineEdit, &QLineEdit::textChanged, this, &FragmentNavigator::updateBackground);
    // A load forgets what Escape would bring back; a script read into the view has no current
    // fragment until a step or a click makes one current.
    connect(&m_session, &ScriptSession::aboutToLoad, this, [this] { m_current.undoText.clear(); });
    connect(&m_session, &ScriptSession::aboutToReplaceText, this, [this] { setQuotes({}, {}); });
    updateBackground();
}

void FragmentNavigator::setQuotes(OneBasedQuotePosition opening, OneBasedQuotePosition closing) {
    m_current.opening = opening;
    m_current.closing = closing;
    const std::int32_t from = opening.value;
    const std::int32_t to = closing.value;
    const std::string_view text = m_view.textView();
    // Both must be the quotes around one literal, or an edit would land in code.
    m_current.isPair =
        from > 0 && to > from && static_cast<std::size_t>(to) <= text.size()
        && text[static_cast<std::size_t>(opening.quoteOffset())] == '"'
        && text[static_cast<std::size_t>(closing.quoteOffset())] == '"' && firstQuoteAfter(text, from) == to;
}

void FragmentNavigator::moveTo(OneBasedQuotePosition opening) {
    setQuotes(opening, opening.value > 0 ? OneBasedQuotePosition{firstQuoteAfter(m_view.textView(), opening.value)}
                                         : m_current.closing);
}

void FragmentNavigator::showEditor(bool shown) {
    m_lineEdit.setVisible(shown);
}

void FragmentNavigator::updateBackground() {
    // Compared with the fragment itself: the view's selection may be anything the user made it.
    const std::optional<Range> range = currentRange();
    const std::string fragment =
        range ? std::string(
            m_view.textView().substr(static_cast<std::size_t>(range->start), static_cast<std::size_t>(range->length)))
              : m_view.selectedUtf8();
    const bool same = m_lineEdit.text() == fromUtf8(fragment);
    QPalette palette = m_lineEdit.palette();
    palette.setColor(QPalette::Base, same ? QColor(0, 0, 0) : QColor(128, 0, 0));
    m_lineEdit.setPalette(palette);
}

void FragmentNavigator::selectBetween(OneBasedQuotePosition opening, OneBasedQuotePosition closing, bool byClass) {
    ScriptView& view = m_view;
    view.selectRange(opening.textOffset(), closing.value - opening.value - 1);
    m_current.withoutBrackets =
        isBracketed(view.selectedUtf8()) && (!byClass || view.classAtCaret() == FragmentClass::Title);
    if (m_current.withoutBrackets)
        view.selectRange(opening.textOffset() + 1, closing.value - opening.value - 3);
}

std::optional<FragmentNavigator::Range> FragmentNavigator::currentRange() const {
    // Checked where the quotes were set, which is again after every change of the view text.
    if (!m_current.isPair)
        return std::nullopt;
    const std::string_view text = m_view.textView();
    Range range{m_current.opening.textOffset(), m_current.closing.value - m_current.opening.value - 1};
    if (m_current.withoutBrackets
        && isBracketed(text.substr(static_cast<std::size_t>(range.start), static_cast<std::size_t>(range.length)))) {
        ++range.start;
        range.length -= 2;
    }
    return range;
}

void FragmentNavigator::reselectCurrent(bool selectEditorText) {
    if (m_current.opening.value + m_current.closing.value == 0)
        return;
    selectBetween(m_current.opening, m_current.closing);
    if (selectEditorText) {
        m_lineEdit.selectAll();
        showEditor(m_view.selectionLength() > 0);
    }
}

void FragmentNavigator::loadCurrent(bool focusEditor) {
    if (m_current.opening.value > 0) {
        // Set again: an edit may have moved the closing quote.
        moveTo(m_current.opening);
        if (m_current.closing.value > m_current.opening.value) {
            selectBetween(m_current.opening, m_current.closing, true);
            m_lineEdit.setText(fromUtf8(m_view.selectedUtf8()));
        }
    }
    m_lineEdit.selectAll();
    showEditor(!m_lineEdit.text().isEmpty());
    setEditorTextColor();
    if (focusEditor && m_lineEdit.isVisibleTo(&m_session.window()))
        m_lineEdit.setFocus();
}

void FragmentNavigator::reloadCurrent(bool focusEditor) {
    if (m_current.opening.value <= 0)
        return;
    loadCurrent(focusEditor);
    emit fragmentShown();
}

void FragmentNavigator::selectClicked() {
    if (!m_session.hasEditable())
        return;
    // The click's selection, in terms the edit does not move, and what the user was looking at:
    // a title rename scrolls to the title's first place.
    const ScriptView::Spot anchor = m_view.spotOf(m_view.anchorOffset());
    const ScriptView::Spot caret = m_view.spotOf(m_view.caretOffset());
    const ScriptView::Scroll scroll = m_view.scroll();
    if (!m_session.writePendingEdit()) {
        reselectCurrent(false);
        return;
    }
    m_view.setSelectionOffsets(m_view.offsetOf(anchor), m_view.offsetOf(caret));
    m_view.setScroll(scroll);
    selectAtCaret(true, true, true);
}

void FragmentNavigator::setEditorTextColor() {
    // The current fragment may have moved under an unchanged editor text.
    updateBackground();
    QPalette palette = m_lineEdit.palette();
    const bool message = m_view.classAtCaret() == FragmentClass::Message;
    palette.setColor(QPalette::Text, message ? QColor(255, 255, 255) : QColor(0, 255, 255));
    m_lineEdit.setPalette(palette);
}

void FragmentNavigator::selectAtCaret(bool showContextWarning, bool loadEditor, bool focusEditor) {
    if (!m_session.hasEditable())
        return;
    ScriptView& view = m_view;
    QLineEdit& lineEdit = m_lineEdit;
    const std::optional<FragmentClass> atCaret = view.classAtCaret();

    if (isFragmentClass(atCaret)) {
        const OneBasedQuotePosition oldOpening = m_current.opening;
        moveTo(OneBasedQuotePosition{lastQuoteAtOrBefore(view.textView(), view.selectionStartOffset())});
        // The bracket rule applies whatever the class of the text.
        if (m_current.opening.value > 0)
            selectBetween(m_current.opening, m_current.closing);
        if (loadEditor) {
            lineEdit.setText(fromUtf8(view.selectedUtf8()));
            lineEdit.selectAll();
            lineEdit.setVisible(!lineEdit.text().isEmpty());
        }
        if (m_current.opening != oldOpening)
            m_current.undoText = lineEdit.text();
        // A code string is code unless the mode reaches it; in the players' mode a menu option is
        // text to translate, any other code string code.
        const bool codeHere =
            m_session.navMode() < kNavModeCode
            || (m_session.navMode() == kNavModePlayer && !view.isMenuOptionAt(view.selectionStartOffset()));
        if (atCaret == FragmentClass::CodeString && showContextWarning && codeHere) {
            m_prompter.ask(&m_session.window(), Prompt{m_session.interfaceText(texts::LogicalContextWarning),
                                                       PromptIcon::Information, PromptButtons::Ok});
        }
    } else {
        if (atCaret == FragmentClass::InvalidLine) {
            m_prompter.ask(&m_session.window(), Prompt{m_session.interfaceText(texts::LineWithErrors),
                                                       PromptIcon::Information, PromptButtons::Ok});
        }
        if (m_current.opening.value + m_current.closing.value == 0)
            return;
        reselectCurrent(loadEditor);
    }

    setEditorTextColor();
    if (focusEditor && lineEdit.isVisibleTo(&m_session.window()))
        lineEdit.setFocus();
    emit fragmentShown();
}

void FragmentNavigator::nextFragment(int modifierMask) {
    if (m_session.hasEditable())
        step(true, modifierMask);
}

void FragmentNavigator::previousFragment(int modifierMask) {
    if (m_session.hasEditable())
        step(false, modifierMask);
}

void FragmentNavigator::step(bool forward, int modifierMask) {
    ScriptView& view = m_view;
    const std::string_view text = view.textView();
    const std::int32_t start = m_current.opening.value;
    {
        const FrozenView frozen(view);
        const BusyCursor busy;
        // The class of the character after the quote at `position` is the class at offset position.
        const StepResult step = stepFragment(text, start, forward, [&](std::int32_t position) {
            return position >= 0 && static_cast<std::size_t>(position) < text.size()
                && isReachableAt(view.markedClassAt(position), m_session.navMode(), modifierMask, m_session.hasText(),
                                 m_session.hasCode());
        });
        if (!step.found) {
            // Nothing reachable: the current fragment stays, selected again, so that the next
            // Enter writes into it and nowhere else.
            if (m_current.opening.value + m_current.closing.value != 0)
                reselectCurrent(false);
            else if (step.examined >= 0)
                view.setCaretOffset(std::min<std::int32_t>(step.examined + 1, view.textLength()));
            return;
        }
        moveTo(OneBasedQuotePosition{step.opening});
    }
    showCurrent();
    m_searchStart = m_current.opening;
}

void FragmentNavigator::stepToReview(bool forward) {
    if (!m_session.hasEditable() || !m_session.writePendingEdit())
        return;
    const OneBasedQuotePosition mark = m_session.nextReviewMark(m_current.opening, forward);
    if (mark.value <= 0) {
        m_prompter.beep();
        return;
    }
    moveTo(mark);
    showCurrent();
    m_searchStart = m_current.opening;
}

void FragmentNavigator::goTo(OneBasedQuotePosition opening) {
    if (!m_session.hasEditable() || !m_session.writePendingEdit())
        return;
    moveTo(opening);
    showCurrent();
    m_searchStart = m_current.opening;
}

void FragmentNavigator::showCurrent(bool focusEditor) {
    ScriptView& view = m_view;
    {
        const FrozenView frozen(view);
        view.setCaretOffset(m_current.opening.textOffset());
        loadCurrent(focusEditor);
        m_current.undoText = fromUtf8(view.selectedUtf8());
    }
    view.showSelection();
    emit fragmentShown();
}

} // namespace vexlor
