#include "scriptview.h"

#include <QFont>

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace vexlor {

namespace {

struct ClassStyle {
    FragmentClass fragmentClass;
    QColor color;
    bool bold;
    bool italic;
    bool underline;
};

// Colour and weight of every class; the colour alone tells the classes apart.
const ClassStyle kStyles[] = {
    {FragmentClass::Message, QColor(0, 0, 128), true, false, false},
    {FragmentClass::Title, QColor(0, 128, 0), true, false, false},
    {FragmentClass::CodeString, QColor(192, 64, 0), true, true, false},
    {FragmentClass::InvalidLine, QColor(192, 0, 0), true, false, true},
    {FragmentClass::QuoteMark, QColor(255, 0, 0), false, false, false},
    {FragmentClass::Code, QColor(64, 64, 64), false, false, false},
    {FragmentClass::Comment, QColor(128, 64, 64), false, false, false},
};

// A menu option among the code strings: their colour, upright and underlined, so that it stands
// out from the names and values around it.
const ClassStyle kMenuOptionStyle{withMenuOptionMark(FragmentClass::CodeString), QColor(192, 64, 0), true, false, true};

long colorRef(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

// Lifts the view's read-only state for the program's own changes.
class ScriptView::Writable {
public:
    explicit Writable(ScriptView& view) : m_view(view) { m_view.SendScintilla(SCI_SETREADONLY, 0L); }
    ~Writable() { m_view.SendScintilla(SCI_SETREADONLY, 1L); }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    ScriptView& m_view;
};

ScriptView::ScriptView(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("N"));
    setUtf8(true);
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
    // A script's line breaks are kept as they are: two characters each.
    setEolMode(EolWindows);
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
    // Undo belongs to the line editor; the view keeps no history.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    // Nothing here listens to change notifications, and the component's own handling of them
    // costs a pass over the whole text per change: a title renamed in 1,000 places took 30 s.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    setMarginWidth(1, 0);
    setWrapMode(WrapNone);
    // The horizontal scroll range follows the longest line shown, not a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    setCaretLineVisible(false);
    // A step or a search keeps a few lines of context above and below the line it shows.
    SendScintilla(SCI_SETYCARETPOLICY, static_cast<unsigned long>(CARET_SLOP | CARET_STRICT | CARET_EVEN),
                  static_cast<long>(kContextLines));
    SendScintilla(SCI_SETVISIBLEPOLICY, static_cast<unsigned long>(VISIBLE_SLOP | VISIBLE_STRICT),
                  static_cast<long>(kContextLines));
    setupStyles();
    // The container styles: only what is painted gets styles, from the class buffer.
    SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_CONTAINER));
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &ScriptView::styleNeeded);
    SendScintilla(SCI_SETREADONLY, 1L);
}

std::optional<FragmentClass> ScriptView::classOfStyle(int style) {
    const int index = (style - kFirstClassStyle) & ~static_cast<int>(kMenuOptionMark);
    if (index < 0 || index >= kFragmentClassCount)
        return std::nullopt;
    return static_cast<FragmentClass>(index);
}

QColor ScriptView::colorOf(FragmentClass c) {
    for (const ClassStyle& s : kStyles) {
        if (s.fragmentClass == c)
            return s.color;
    }
    return {};
}

void ScriptView::setupStyles() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QByteArray family = font.family().toUtf8();
    const int size = font.pointSize() > 0 ? font.pointSize() : 10;
    for (int style : {0, static_cast<int>(STYLE_DEFAULT)}) {
        SendScintilla(SCI_STYLESETFONT, static_cast<std::uintptr_t>(style), family.constData());
        SendScintilla(SCI_STYLESETSIZE, static_cast<unsigned long>(style), static_cast<long>(size));
    }
    std::vector<ClassStyle> styles(std::begin(kStyles), std::end(kStyles));
    styles.push_back(kMenuOptionStyle);
    for (const ClassStyle& s : styles) {
        const auto style = static_cast<unsigned long>(styleOf(s.fragmentClass));
        SendScintilla(SCI_STYLESETFONT, static_cast<std::uintptr_t>(style), family.constData());
        SendScintilla(SCI_STYLESETSIZE, style, static_cast<long>(size));
        SendScintilla(SCI_STYLESETFORE, style, colorRef(s.color));
        SendScintilla(SCI_STYLESETBACK, style, colorRef(Qt::white));
        SendScintilla(SCI_STYLESETBOLD, style, static_cast<long>(s.bold));
        SendScintilla(SCI_STYLESETITALIC, style, static_cast<long>(s.italic));
        SendScintilla(SCI_STYLESETUNDERLINE, style, static_cast<long>(s.underline));
    }
    // Scintilla styles have no strike-through; an indicator draws it over invalid lines.
    SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kStrikeIndicator), static_cast<long>(INDIC_STRIKE));
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(kStrikeIndicator),
                  colorRef(colorOf(FragmentClass::InvalidLine)));
}

void ScriptView::markStrike(int start, int length, bool on) {
    if (length <= 0)
        return;
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kStrikeIndicator));
    SendScintilla(on ? SCI_INDICATORFILLRANGE : SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start),
                  static_cast<long>(length));
}

void ScriptView::setStyledText(std::string_view text, std::vector<FragmentClass> classes) {
    setPlainText(text);
    setClasses(std::move(classes));
}

void ScriptView::setPlainText(std::string_view text) {
    const Writable writable(*this);

    SendScintilla(SCI_CLEARALL);
    m_classes = ClassBuffer{};
    // One allocation for the whole script instead of growing the buffer as it comes in, with
    // room to spare: the component moves everything to a larger buffer as soon as it has no
    // room left, which a first read of the whole text (or the first edits) would otherwise ask.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size() + kAllocationRoom));
    SendScintilla(SCI_APPENDTEXT, static_cast<std::uintptr_t>(text.size()), text.data());
}

void ScriptView::setClasses(std::vector<FragmentClass> classes) {
    m_classes = ClassBuffer(std::move(classes));
    // Whatever was styled before the classes came is styled again when it is painted.
    SendScintilla(SCI_STARTSTYLING, 0UL);
    viewport()->update();
}

void ScriptView::styleNeeded(int position) {
    const auto end = static_cast<std::size_t>(std::clamp(position, 0, textLength()));
    const auto start = static_cast<std::size_t>(
        SendScintilla(SCI_POSITIONFROMLINE,
                      static_cast<unsigned long>(lineOf(static_cast<int>(SendScintilla(SCI_GETENDSTYLED))))));
    if (end <= start)
        return;
    const std::size_t length = end - start;
    static_assert(sizeof(FragmentClass) == 1 && kFirstClassStyle == 0);
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(start));
    if (m_classes.size() < end) {
        // No classes yet: code, until they come.
        SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(length),
                      static_cast<long>(styleOf(FragmentClass::Code)));
        return;
    }
    const FragmentClass* classes = m_classes.contiguous(start, length);
    SendScintilla(SCI_SETSTYLINGEX, static_cast<std::uintptr_t>(length), reinterpret_cast<const char*>(classes));
    strikeInvalidRuns(start, classes, length);
}

void ScriptView::strikeInvalidRuns(std::size_t start, const FragmentClass* classes, std::size_t length) {
    // Invalid lines are few; find each run of them and mark it.
    const auto* data = reinterpret_cast<const unsigned char*>(classes);
    std::size_t i = 0;
    while (i < length) {
        const void* next = std::memchr(data + i, static_cast<int>(FragmentClass::InvalidLine), length - i);
        if (next == nullptr)
            break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(next) - data);
        const std::size_t from = i;
        while (i < length && classes[i] == FragmentClass::InvalidLine)
            ++i;
        markStrike(static_cast<int>(start + from), static_cast<int>(i - from), true);
    }
}

std::string_view ScriptView::textView() const {
    auto* self = const_cast<ScriptView*>(this);
    const auto length = static_cast<std::size_t>(self->SendScintilla(SCI_GETLENGTH));
    const auto* data = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return length == 0 || data == nullptr ? std::string_view{} : std::string_view{data, length};
}

int ScriptView::textLength() const {
    return static_cast<int>(const_cast<ScriptView*>(this)->SendScintilla(SCI_GETLENGTH));
}

int ScriptView::caretOffset() const {
    return static_cast<int>(const_cast<ScriptView*>(this)->SendScintilla(SCI_GETCURRENTPOS));
}

int ScriptView::anchorOffset() const {
    return static_cast<int>(const_cast<ScriptView*>(this)->SendScintilla(SCI_GETANCHOR));
}

void ScriptView::setSelectionOffsets(int anchor, int caret) {
    SendScintilla(SCI_CLEARSELECTIONS);
    SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(caret), static_cast<long>(anchor));
}

ScriptView::Scroll ScriptView::scroll() const {
    auto* self = const_cast<ScriptView*>(this);
    return Scroll{static_cast<int>(self->SendScintilla(SCI_GETFIRSTVISIBLELINE)),
                  static_cast<int>(self->SendScintilla(SCI_GETXOFFSET))};
}

void ScriptView::setScroll(const Scroll& scroll) {
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(scroll.firstLine));
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(scroll.xOffset));
}

int ScriptView::lineEndOf(int line) const {
    // The start of the next line; past the last one the component answers -1.
    const int next = lineStartOf(line + 1);
    return next < 0 ? textLength() : next;
}

ScriptView::Spot ScriptView::spotOf(int offset) const {
    const int line = lineOf(offset);
    const int start = lineStartOf(line);
    const std::string_view text = textView();
    const std::string_view lineText =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(lineEndOf(line) - start));
    return Spot{line, piecePlaceIn(lineText, static_cast<std::size_t>(offset - start))};
}

int ScriptView::offsetOf(const Spot& spot) const {
    const int start = lineStartOf(spot.line);
    if (start < 0)
        return textLength();
    const std::string_view text = textView();
    const std::string_view lineText =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(lineEndOf(spot.line) - start));
    std::size_t at = static_cast<std::size_t>(start) + columnOf(lineText, spot.place);
    // A shorter text may put the place inside a character.
    while (at > static_cast<std::size_t>(start) && at < text.size()
           && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return static_cast<int>(at);
}

int ScriptView::selectionStartOffset() const {
    return static_cast<int>(const_cast<ScriptView*>(this)->SendScintilla(SCI_GETSELECTIONSTART));
}

int ScriptView::selectionLength() const {
    auto* self = const_cast<ScriptView*>(this);
    return static_cast<int>(self->SendScintilla(SCI_GETSELECTIONEND) - self->SendScintilla(SCI_GETSELECTIONSTART));
}

void ScriptView::selectRange(int start, int length) {
    // A rectangular or multiple selection (Ctrl or Alt with the mouse) would survive a plain
    // SCI_SETSELECTION; one stream selection is all the window ever reads.
    SendScintilla(SCI_CLEARSELECTIONS);
    const int end = start + length;
    SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(end), static_cast<long>(start));
}

void ScriptView::showSelection() {
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    // The lines of context come from the caret policy; the column is chosen here.
    SendScintilla(SCI_SCROLLCARET);
    // Wrapped, every line shows from its first column.
    if (SendScintilla(SCI_GETWRAPMODE) != SC_WRAP_NONE) {
        SendScintilla(SCI_SETXOFFSET, 0UL);
        return;
    }
    const long offset = SendScintilla(SCI_GETXOFFSET);
    const long startX = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, start) + offset;
    const long endX = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, end) + offset;
    const long lineStartX =
        SendScintilla(SCI_POINTXFROMPOSITION, 0UL,
                      SendScintilla(SCI_POSITIONFROMLINE,
                                    static_cast<unsigned long>(
                                        SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)))))
        + offset;
    const long width = viewport()->width();
    // A little room before the selection's start, so its opening quote shows too.
    const long margin = 2 * SendScintilla(SCI_TEXTWIDTH, std::uintptr_t{0}, "n");
    const long wanted = endX - lineStartX < width - margin ? 0 : std::max(0L, startX - lineStartX - margin);
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(wanted));
}

QRect ScriptView::selectionLineRect() const {
    auto* self = const_cast<ScriptView*>(this);
    const long start = self->SendScintilla(SCI_GETSELECTIONSTART);
    const int y = static_cast<int>(self->SendScintilla(SCI_POINTYFROMPOSITION, 0UL, start));
    const int height = static_cast<int>(self->SendScintilla(
        SCI_TEXTHEIGHT,
        static_cast<unsigned long>(self->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)))));
    return QRect(0, y, viewport()->width(), height);
}

void ScriptView::setCaretOffset(int offset) {
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(offset));
}

std::string ScriptView::selectedUtf8() const {
    // Copies the range alone; reading the whole text would move Scintilla's gap. Not
    // SCI_GETSELTEXT: for a rectangular selection it writes more than the range holds.
    auto* self = const_cast<ScriptView*>(this);
    const long start = self->SendScintilla(SCI_GETSELECTIONSTART);
    const long end = self->SendScintilla(SCI_GETSELECTIONEND);
    std::string selected(static_cast<std::size_t>(end - start) + 1, '\0');
    self->SendScintilla(SCI_GETTEXTRANGE, start, end, selected.data());
    selected.resize(static_cast<std::size_t>(end - start));
    return selected;
}

int ScriptView::lineOf(int offset) const {
    return static_cast<int>(
        const_cast<ScriptView*>(this)->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(offset)));
}

int ScriptView::lineStartOf(int line) const {
    return static_cast<int>(
        const_cast<ScriptView*>(this)->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

std::string ScriptView::textRange(int start, int end) const {
    auto* self = const_cast<ScriptView*>(this);
    // The component aborts on a range past its end.
    const int length = textLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    std::string range(static_cast<std::size_t>(end - start) + 1, '\0');
    self->SendScintilla(SCI_GETTEXTRANGE, static_cast<long>(start), static_cast<long>(end), range.data());
    range.resize(static_cast<std::size_t>(end - start));
    return range;
}

FragmentClass ScriptView::classAt(int offset) const {
    return offset < 0 ? FragmentClass::Code : m_classes.at(static_cast<std::size_t>(offset));
}

FragmentClass ScriptView::markedClassAt(int offset) const {
    return offset < 0 ? FragmentClass::Code : m_classes.markedAt(static_cast<std::size_t>(offset));
}

std::optional<FragmentClass> ScriptView::classAtCaret() const {
    const int start = selectionStartOffset();
    const int length = selectionLength();
    if (length == 0) {
        if (start == 0)
            return std::nullopt;
        return classAt(start - 1);
    }
    const FragmentClass first = classAt(start);
    for (int i = start + 1; i < start + length; ++i) {
        if (classAt(i) != first)
            return std::nullopt;
    }
    return first;
}

void ScriptView::replaceRangeKeepingClass(int start, int length, std::string_view text, FragmentClass c) {
    const Writable writable(*this);

    const int end = start + length;
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), static_cast<long>(end));
    SendScintilla(SCI_REPLACETARGET, static_cast<std::uintptr_t>(text.size()), text.data());
    // The new text takes the class of what it replaced; Scintilla styles it again from the
    // buffer when it paints it.
    m_classes.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text.size(), c);
    markStrike(start, static_cast<int>(text.size()), withoutMark(c) == FragmentClass::InvalidLine);
}

void ScriptView::replaceSelectionKeepingClass(std::string_view text) {
    const int start = selectionStartOffset();
    const int length = selectionLength();
    // A selection of several classes takes its first one's, as one of a single class does.
    const FragmentClass c = length > 0 ? markedClassAt(start) : markedClassAt(start - 1);
    replaceRangeKeepingClass(start, length, text, c);
    setCaretOffset(start + static_cast<int>(text.size()));
}

void ScriptView::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintilla::mouseReleaseEvent(event);
    // Ctrl or Alt with the mouse makes a rectangular selection; the window works on one range.
    if (SendScintilla(SCI_SELECTIONISRECTANGLE) != 0 || SendScintilla(SCI_GETSELECTIONS) > 1) {
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        const long anchor = SendScintilla(SCI_GETANCHOR);
        SendScintilla(SCI_CLEARSELECTIONS);
        SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(caret), anchor);
    }
    emit mouseReleased();
}

void ScriptView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void ScriptView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        event->accept();
        emit stepRequested(key == Qt::Key_Down, event->modifiers());
        return;
    }
    if (key == Qt::Key_E || key == Qt::Key_G || key == Qt::Key_L || key == Qt::Key_R) {
        const Qt::KeyboardModifiers mods =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods == Qt::ControlModifier) {
            event->accept();
            return;
        }
        QsciScintilla::keyPressEvent(event);
        emit editorFocusRequested();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

} // namespace vexlor
