#pragma once

#include "core/script/classbuffer.h"
#include "core/script/fragments.h"
#include "core/script/grammar.h"

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// The script view: the whole script, one Scintilla style per fragment class. The view keeps the
// class of every byte beside its text and styles only what it paints, when it paints it; the
// class of a character is read from there, never from the styles.
// Positions are byte offsets of the UTF-8 text, the same offsets the core uses.
class ScriptView final : public QsciScintilla {
    Q_OBJECT

public:
    explicit ScriptView(QWidget* parent = nullptr);

    // The longest line the view takes, in bytes. The component measures every character of a
    // line to show any of it: a 10 MB line takes it five seconds and more, this many a fraction of one.
    static constexpr std::size_t kLongestLine = 250'000;

    // The style of a class, with or without its menu-option mark.
    static int styleOf(FragmentClass c) { return static_cast<int>(c) + kFirstClassStyle; }
    static std::optional<FragmentClass> classOfStyle(int style);
    static QColor colorOf(FragmentClass c);

    // Replaces the whole text; `classes` holds one class per byte of `text`, a menu option's
    // with its mark.
    void setStyledText(std::string_view text, std::vector<FragmentClass> classes);
    // The two halves of that, for a caller that works out the classes while the text goes in:
    // the text alone, shown as code until its classes come.
    void setPlainText(std::string_view text);
    void setClasses(std::vector<FragmentClass> classes);

    // The view's text as it stands, without a copy into a QString. Valid until the next change
    // of the text: any edit may move the component's buffer.
    std::string_view textView() const;
    int textLength() const;

    int caretOffset() const;
    int anchorOffset() const;
    // One stream selection from `anchor` to `caret`.
    void setSelectionOffsets(int anchor, int caret);
    int selectionStartOffset() const;
    int selectionLength() const;
    // Selects `length` bytes from `start`, the caret at the end.
    void selectRange(int start, int length);
    // Scrolls so that the selection shows with its line: from the first column when the
    // selection fits that way, else from the selection's start, and with lines of context above
    // and below it.
    void showSelection();
    // The selection's line on the screen, in the coordinates of the viewport.
    QRect selectionLineRect() const;
    void setCaretOffset(int offset);
    std::string selectedUtf8() const;

    FragmentClass classAt(int offset) const;
    // The class with its menu-option mark, for an edit that keeps both.
    FragmentClass markedClassAt(int offset) const;
    bool isMenuOptionAt(int offset) const { return hasMenuOptionMark(markedClassAt(offset)); }
    // The line (from 0) of a byte offset, and the bytes of a range, copied alone.
    int lineOf(int offset) const;
    std::string textRange(int start, int end) const;
    int lineStartOf(int line) const;
    // Where the line ends, its break included.
    int lineEndOf(int line) const;
    // An offset in terms an edit of the literals does not move, and back: its line and its place
    // among the line's quote-separated pieces. Back again it lands on a character's start.
    struct Spot {
        int line = 0;
        PiecePlace place;
    };
    Spot spotOf(int offset) const;
    int offsetOf(const Spot& spot) const;
    // Where the view is scrolled to: its first line on the screen and how far it is scrolled sideways.
    struct Scroll {
        int firstLine = 0;
        int xOffset = 0;
    };
    Scroll scroll() const;
    void setScroll(const Scroll& scroll);
    // The class of the selection when all of it shares one; for an empty selection the class
    // of the character before the caret; none at the very start.
    std::optional<FragmentClass> classAtCaret() const;

    // Replaces the selection and gives the new text the class of the text it replaced; the
    // caret ends up after the new text.
    void replaceSelectionKeepingClass(std::string_view text);
    // Replaces a range without touching the selection logic of the caller; `c` may carry the
    // menu-option mark (markedClassAt), which the new text then keeps as well.
    void replaceRangeKeepingClass(int start, int length, std::string_view text, FragmentClass c);

signals:
    // The mouse button went up over the text, after the view has set its selection.
    void mouseReleased();
    // Up or Down reached the view: the caret never moves by them, a step is asked for instead.
    void stepRequested(bool forward, Qt::KeyboardModifiers modifiers);
    // A letter key that sends the user to the line editor.
    void editorFocusRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The component's own menu (Copy, Select All…) has no place in a read-only script view.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The style number is the class, so a pass's classes go to the view unconverted.
    static constexpr int kFirstClassStyle = 0;
    static constexpr int kStrikeIndicator = 8;
    static constexpr int kContextLines = 3;
    static constexpr std::size_t kAllocationRoom = std::size_t{64} * 1024;

    void setupStyles();
    void markStrike(int start, int length, bool on);
    // Scintilla asks for the styles of what it is about to lay out, up to `position`.
    void styleNeeded(int position);
    void strikeInvalidRuns(std::size_t start, const FragmentClass* classes, std::size_t length);

    ClassBuffer m_classes;
    class Writable;
};

} // namespace vexlor
