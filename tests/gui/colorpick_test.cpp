/*
 * Checks the colour picker, first alone over a line edit and then opened with F5 in the main
 * window. A pick is a press and a release on the colour box: the press shows its colour in the
 * swatch, and the release sets the code and recolours the preview. Confirming puts the code into
 * the editor, and closing deletes the dialog later, so the tests flush deferred deletes before
 * asking whether it is gone. Mouse positions are given in pixels of the drawing area and turned
 * into widget positions by the box view.
 */
#include "guitestsupport.h"

#include "gui/colorpick/colorpick.h"
#include "gui/colorpick/pickboxview.h"

#include "core/color/color.h"
#include "core/color/pickbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// One run of the preview: its text and colour, as "text@RRGGBB".
std::vector<std::string> previewRuns(const QTextEdit& preview) {
    std::vector<std::string> runs;
    for (QTextBlock block = preview.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a stretch of text in one character format, so neighbouring text of the
            // same colour comes back as a single entry.
            const QTextFragment fragment = it.fragment();
            const QColor c = fragment.charFormat().foreground().color();
            runs.push_back(fragment.text().toStdString() + "@"
                           + colorToHexCode(toColorValue(
                               Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                   static_cast<std::uint8_t>(c.blue())})));
        }
    return runs;
}

// Delivers pending deleteLater() calls at once. Ordinary event processing may hold them back until
// control returns to an outer event loop, which a test body does not do.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A picker over an editor of its own, as F5 makes one.
class Picker : public testing::Test {
protected:
    QWidget owner;
    // The owner deletes this editor as its child, and the picker works on it by reference, so it
    // has to outlive the dialog.
    QLineEdit* editor = new QLineEdit(&owner);
    QPointer<ColorPick> dialog;

    // Runs before the members are destroyed, so a picker still open goes while its editor exists.
    // After a test that closed it the pointer is null and the delete does nothing.
    ~Picker() override { delete dialog; }

    // A positive length selects from start; a length of zero only places the caret; the defaults
    // leave the caret where setText() puts it, at the end. All of this happens before the picker
    // is made, so it opens on the finished editor state.
    ColorPick& open(const QString& text, int start = -1, int length = 0) {
        editor->setText(text);
        if (length > 0)
            editor->setSelection(start, length);
        else if (start >= 0)
            editor->setCursorPosition(start);
        dialog = new ColorPick(*editor, &owner);
        dialog->show();
        return *dialog;
    }

    // Points outside the drawing area are allowed, and the tests use them to release beyond its
    // edges.
    QPoint at(QPoint area) const { return dialog->m_boxView->widgetPoint(area); }
    void press(QPoint area) { QTest::mousePress(dialog->m_boxView, Qt::LeftButton, {}, at(area)); }
    void release(QPoint area) { QTest::mouseRelease(dialog->m_boxView, Qt::LeftButton, {}, at(area)); }
    void pick(QPoint area) {
        press(area);
        release(area);
    }
    void hover(QPoint area) { QTest::mouseMove(dialog->m_boxView, at(area)); }

    // Reads the hidden code field, which stays empty until a pick is released.
    QString code() const { return dialog->m_hexColor->text(); }
    QColor swatch() const { return dialog->m_swatch->palette().color(QPalette::Window); }
    // The drawing area as the screen shows it.
    QImage shownArea() const {
        // Grabs the whole view and cuts out the drawing area without its frame. The RGB32 format
        // gives opaque pixels, as qRgb() does, so pixel values can be compared directly.
        return dialog->m_boxView->grab()
            .toImage()
            .copy(QRect(at({0, 0}), QSize(kPickAreaWidth, kPickAreaHeight)))
            .convertToFormat(QImage::Format_RGB32);
    }
    bool closed() {
        // Without the flush, a dialog that is closed but waiting for deletion would still count as
        // open.
        flushDeletes();
        return dialog.isNull();
    }
};

TEST_F(Picker, IsAFixedToolWindowLaidOutInPixels) {
    ColorPick& d = open(QStringLiteral("Hello"));
    EXPECT_EQ(d.windowTitle().toStdString(), " NPC Edit Color");
    EXPECT_EQ(d.size(), QSize(264, 278));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(d.parentWidget(), &owner);
    EXPECT_EQ(d.m_boxView->geometry(), QRect(2, 2, 261, 258));
    // Four pixels less than the geometry each way, which is the room the frame takes.
    EXPECT_EQ(d.m_boxView->contentsRect().size(), QSize(257, 254));
    EXPECT_EQ(d.m_okButton->geometry(), QRect(4, 262, 15, 15));
    EXPECT_EQ(d.m_swatch->geometry(), QRect(20, 264, 9, 9));
    EXPECT_EQ(d.m_preview->geometry(), QRect(32, 262, 229, 13));
    EXPECT_TRUE(d.m_preview->font().bold());
    EXPECT_DOUBLE_EQ(d.m_preview->font().pointSizeF(), 8.25);
    // isVisibleTo() tells whether the field itself is hidden, whatever the state of its parents.
    EXPECT_FALSE(d.m_hexColor->isVisibleTo(&d));
    EXPECT_FALSE(d.m_hexColor->isEnabled());
    EXPECT_EQ(d.m_hexColor->maxLength(), 6);
    // The hot spot is the centre of the 15 by 15 cursor: seven pixels lie on each side of pixel 7.
    EXPECT_EQ(d.m_boxView->cursor().hotSpot(), QPoint(7, 7));
    EXPECT_EQ(d.m_boxView->cursor().pixmap().size(), QSize(15, 15));
    // OK first, then the box, the swatch and the preview.
    EXPECT_EQ(d.focusWidget(), d.m_okButton);
    EXPECT_EQ(d.m_okButton->nextInFocusChain(), d.m_boxView);
    EXPECT_EQ(d.m_boxView->nextInFocusChain(), d.m_swatch);
    EXPECT_EQ(d.m_swatch->nextInFocusChain(), d.m_preview);
}

TEST_F(Picker, OpensWithNoCodeABlackSwatchAndTheBoxAsDrawn) {
    open(QStringLiteral("Hello world"), 6, 5);
    EXPECT_EQ(code().toStdString(), "");
    EXPECT_EQ(swatch(), kBlack);
    // "world" is selected, but before a pick it is black like the rest, so the preview reads as
    // one run.
    EXPECT_EQ(previewRuns(*dialog->m_preview), (std::vector<std::string>{"Hello world@000000"}));
    EXPECT_EQ(dialog->m_preview->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // The image from the top-left corner, its last row hidden, a background column on the right.
    const QImage area = shownArea();
    const ColorBox& box = colorBoxImage();
    for (int y = 0; y < kPickAreaHeight; ++y)
        for (int x = 0; x < kColorBoxWidth; ++x) {
            const Rgb c = box.at(x, y);
            ASSERT_EQ(area.pixel(x, y), qRgb(c.r, c.g, c.b)) << x << ',' << y;
        }
    EXPECT_EQ(QColor(area.pixel(kColorBoxWidth, 100)), QColor(224, 224, 224));
}

struct PickCase {
    const char* name;
    VEXLOR_NAMED_ROW(PickCase)
    QPoint pressAt;
    QPoint releaseAt;
    std::string code;
};

// Picker is already a testing::Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class PickerPicks : public Picker, public testing::WithParamInterface<PickCase> {};

TEST_P(PickerPicks, TheCodeAndPreviewBelongToTheReleasePoint) {
    const PickCase& c = GetParam();
    open(QStringLiteral("Hello world"), 6, 5);
    press(c.pressAt);
    // The move comes between press and release, as in a real drag; the expected code depends on
    // the last point alone.
    QTest::mouseMove(dialog->m_boxView, at(c.releaseAt));
    release(c.releaseAt);
    EXPECT_EQ(code().toStdString(), c.code);
    // Runs of one colour read as one.
    const std::vector<std::string> runs =
        c.code == "000000" ? std::vector<std::string>{"Hello world@000000"}
                           : std::vector<std::string>{"Hello @000000", "world@" + c.code};
    EXPECT_EQ(previewRuns(*dialog->m_preview), runs);
}

// Releases outside the box count as its nearest edge. On row 127 green and blue equal x, so x =
// 200 gives C8 in both, and x = 300 is held to 255 and gives 00FFFF. The point (-1, -2) is held to
// (0, 0), which is black. Row 254 is not shown but can still be picked.
INSTANTIATE_TEST_SUITE_P(
    Points, PickerPicks,
    testing::Values(PickCase{"TopLeft", {0, 0}, {0, 0}, "000000"},
                    PickCase{"BottomLeftOfTheGreyStrip", {0, 253}, {0, 253}, "FFFFFF"},
                    PickCase{"TopRight", {255, 0}, {255, 0}, "FF0000"},
                    PickCase{"ReleasedBelowTheBox", {100, 200}, {100, 290}, "010000"},
                    PickCase{"ReleasedOnTheHiddenRow", {30, 100}, {30, 254}, "010000"},
                    PickCase{"ReleasedRightOfTheBox", {100, 127}, {300, 127}, "00FFFF"},
                    PickCase{"ReleasedLeftOfAndAbove", {100, 127}, {-1, -2}, "000000"},
                    PickCase{"PressedAndReleasedApart", {255, 0}, {200, 127}, "00C8C8"}),
    RowName{});

TEST_F(Picker, HoverChangesOnlyTheSwatch) {
    open(QStringLiteral("Hello world"), 6, 5);
    pick({200, 127});
    // Taken after the pick, so the image includes the marker and the last check also proves that
    // hovering does not move it.
    const QImage before = shownArea();
    const auto runs = previewRuns(*dialog->m_preview);
    hover({255, 0});
    EXPECT_EQ(swatch(), kRed);
    hover({0, 253});
    EXPECT_EQ(swatch(), QColor(255, 255, 255));
    EXPECT_EQ(code().toStdString(), "00C8C8");
    EXPECT_EQ(previewRuns(*dialog->m_preview), runs);
    EXPECT_EQ(shownArea(), before);
}

TEST_F(Picker, PressShowsItsColorInTheSwatch) {
    open(QString());
    press({255, 0});
    EXPECT_EQ(swatch(), kRed);
    // There has been no release yet, so no code is set.
    EXPECT_EQ(code().toStdString(), "");
}

TEST_F(Picker, TheMarkerIsPutBackPixelForPixel) {
    open(QString());
    const QImage pristine = shownArea();
    // The points cover corners and edges, where the ring is cut off, one release below the box and
    // one place well inside.
    for (const QPoint p : {QPoint(2, 2), QPoint(254, 252), QPoint(0, 140), QPoint(255, 300), QPoint(128, 100)}) {
        pick(p);
        const QImage marked = shownArea();
        EXPECT_NE(marked, pristine) << p.x() << ',' << p.y();
        // Only a small white ring around the pick.
        int changed = 0;
        for (int y = 0; y < kPickAreaHeight; ++y)
            for (int x = 0; x < kPickAreaWidth; ++x)
                if (marked.pixel(x, y) != pristine.pixel(x, y)) {
                    ++changed;
                    EXPECT_EQ(QColor(marked.pixel(x, y)), QColor(255, 255, 255));
                    // The marker sits at the clamped pick: for (255, 300) that is (255, 255), and
                    // the visible part of the ring must lie within three pixels of it.
                    EXPECT_LE(std::abs(x - std::min(p.x(), 255)), 3);
                    EXPECT_LE(std::abs(y - std::min(p.y(), 255)), 3);
                }
        // An upper limit only, since ring pixels outside the area, or over white ones, do not
        // count as changed.
        EXPECT_LE(changed, 16);
        // A press takes the previous marker away and draws none of its own, so the area must equal
        // the untouched image here.
        press({60, 60});
        EXPECT_EQ(shownArea(), pristine) << "after a pick at " << p.x() << ',' << p.y();
        release({60, 60});
        // The release has just put a marker at (60, 60); this press removes it, so the next round
        // starts from the bare box.
        press({60, 60});
    }
}

struct PreviewCase {
    const char* name;
    VEXLOR_NAMED_ROW(PreviewCase)
    QString text;
    int start;
    int length;
    std::vector<std::string> runs;
};

class PickerPreview : public Picker, public testing::WithParamInterface<PreviewCase> {};

TEST_P(PickerPreview, ShowsTheSelectionInThePickedColorBetweenBlackRuns) {
    const PreviewCase& c = GetParam();
    open(c.text, c.start, c.length);
    pick({255, 0});
    EXPECT_EQ(previewRuns(*dialog->m_preview), c.runs);
}

// Forty distinct characters, 26 small letters and 14 capitals, so a cut at the wrong place shows
// in the expected text.
const QString kForty = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");

// The long cases add up to 60 characters. Ten selected leave 50, which is 25 on each side, or all
// 50 before when nothing follows. With 59 selected the one left over shows no neighbour. Forty
// accented letters and ten digits make 50 characters and fit whole, though they take 90 bytes in
// UTF-8. Colour codes are left out of the shown text, and with nothing but a code selected, or
// nothing at all, a sample text stands in.
INSTANTIATE_TEST_SUITE_P(
    Selections, PickerPreview,
    testing::Values(
        PreviewCase{"EmptyEditor", QString(), -1, 0, {"abc 123@000000", " abc 123 @FF0000", "abs 123@000000"}},
        PreviewCase{"CaretInText",
                    QStringLiteral("Hello world"),
                    5,
                    0,
                    {"abc 123@000000", " abc 123 @FF0000", "abs 123@000000"}},
        PreviewCase{"OnlyAColorCode",
                    QStringLiteral("Hi ^00FF00there"),
                    3,
                    7,
                    {"abc 123@000000", " abc 123 @FF0000", "abs 123@000000"}},
        PreviewCase{"TenWithTextOnBothSides",
                    kForty + QStringLiteral("0123456789") + kForty,
                    40,
                    10,
                    {kForty.right(25).toStdString() + "@000000", "0123456789@FF0000",
                     kForty.left(25).toStdString() + "@000000"}},
        PreviewCase{"TenWithTextOnlyBefore",
                    kForty + kForty + QStringLiteral("0123456789"),
                    80,
                    10,
                    {(kForty + kForty).right(50).toStdString() + "@000000", "0123456789@FF0000"}},
        PreviewCase{"FiftyNineAlone",
                    QStringLiteral("before ") + QString(59, QLatin1Char('x')) + QStringLiteral(" after"),
                    7,
                    59,
                    {std::string(59, 'x') + "@FF0000"}},
        PreviewCase{"CodesInTheSelectionAreNotShown",
                    QStringLiteral("Say ^FF0000red^000000 text!"),
                    4,
                    22,
                    {"Say @000000", "red text@FF0000", "!@000000"}},
        PreviewCase{"CountsCharactersNotBytes",
                    QString(40, QChar(0x00E9)) + QStringLiteral("0123456789"),
                    40,
                    10,
                    {QString(40, QChar(0x00E9)).toStdString() + "@000000", "0123456789@FF0000"}}),
    RowName{});

struct ConfirmCase {
    const char* name;
    VEXLOR_NAMED_ROW(ConfirmCase)
    QString text;
    int start;
    int length;
    std::string result;
};

class PickerConfirms : public Picker, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(PickerConfirms, EnterPutsTheCodeInTheEditorAndCloses) {
    const ConfirmCase& c = GetParam();
    open(c.text, c.start, c.length);
    pick({255, 0});
    QTest::keyClick(dialog->m_okButton, Qt::Key_Return);
    EXPECT_EQ(editor->text().toStdString(), c.result);
    EXPECT_TRUE(closed());
}

// With only a caret the code goes in alone; around selected text it is closed by ^000000. A
// selection that is just a code is replaced. In the 22 characters selected from "Say
// ^FF0000red^000000 text!" the two inner codes are dropped, leaving "red text" between the new
// ones. The 70 letters show that the preview's shortening does not reach the editor.
INSTANTIATE_TEST_SUITE_P(
    Editors, PickerConfirms,
    testing::Values(ConfirmCase{"EmptyEditor", QString(), -1, 0, "^FF0000"},
                    ConfirmCase{"AtTheCaret", QStringLiteral("Hello world"), 6, 0, "Hello ^FF0000world"},
                    ConfirmCase{"ReplacesALoneCode", QStringLiteral("Hi ^00FF00there"), 3, 7, "Hi ^FF0000there"},
                    ConfirmCase{"WrapsTheSelection", QStringLiteral("Hello world"), 6, 5, "Hello ^FF0000world^000000"},
                    ConfirmCase{"DropsTheCodesItWraps", QStringLiteral("Say ^FF0000red^000000 text!"), 4, 22,
                                "Say ^FF0000red text^000000!"},
                    ConfirmCase{"WrapsALongSelectionWhole", QString(70, QLatin1Char('y')), 0, 70,
                                "^FF0000" + std::string(70, 'y') + "^000000"}),
    RowName{});

TEST_F(Picker, EnterWithoutAPickInsertsNothing) {
    open(QStringLiteral("Hello world"), 6, 5);
    // Hovering turns the swatch red but sets no code, so confirming has nothing to insert and
    // still closes the dialog. Key_Enter is the keypad key, a different one from Key_Return.
    hover({255, 0});
    QTest::keyClick(dialog->m_okButton, Qt::Key_Enter);
    EXPECT_EQ(editor->text().toStdString(), "Hello world");
    EXPECT_TRUE(closed());
}

TEST_F(Picker, EnterInThePreviewConfirmsAsOkDoes) {
    open(QStringLiteral("Hello world"), 6, 5);
    pick({255, 0});
    dialog->m_preview->setFocus();
    // A text edit normally handles Return itself, so this shows that the key reaches the dialog's
    // confirmation from there too.
    QTest::keyClick(dialog->m_preview, Qt::Key_Return);
    EXPECT_EQ(editor->text().toStdString(), "Hello ^FF0000world^000000");
    EXPECT_TRUE(closed());
}

TEST_F(Picker, TheButtonConfirms) {
    open(QStringLiteral("Hello"), 5, 0);
    pick({0, 253});
    QTest::mouseClick(dialog->m_okButton, Qt::LeftButton);
    EXPECT_EQ(editor->text().toStdString(), "Hello^FFFFFF");
    EXPECT_TRUE(closed());
}

TEST_F(Picker, EscapeClosesWithoutInserting) {
    open(QStringLiteral("Hello world"), 6, 5);
    // The pick makes sure there is a code that Escape has to discard.
    pick({255, 0});
    QTest::keyClick(dialog->m_boxView, Qt::Key_Escape);
    EXPECT_EQ(editor->text().toStdString(), "Hello world");
    EXPECT_TRUE(closed());
}

// Thai vowels and tone marks above and below the letters (here from the system's Thai font) make
// a taller line than the 13 pixels of the Latin one: the preview grows to it, the dialog does not.
TEST_F(Picker, PreviewShowsAThaiLineWhole) {
    // Position 8 is the first character after the space. Five characters end just before the vowel
    // mark U+0E35, so the colour changes between a letter and its mark.
    ColorPick& d =
        open(QStringLiteral("\u0E1C\u0E39\u0E49\u0E40\u0E25\u0E48\u0E19 \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 "
                            "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48"),
             8, 5);
    pick({255, 0});
    // The layout height can be fractional, so it is rounded up to whole pixels before the
    // comparison.
    const int line = static_cast<int>(std::ceil(d.m_preview->document()->size().height()));
    EXPECT_GE(d.m_preview->viewport()->height(), line);
    // A scrolled view could be tall enough and still cut off the top of the line.
    EXPECT_EQ(d.m_preview->verticalScrollBar()->value(), 0);
    EXPECT_GE(d.m_preview->height(), 13);
    // QRect::bottom() is the last row inside, here 2 + 258 - 1 = 259, so the preview may start at
    // row 260. The dialog's last row is 277, which leaves it 18 rows to grow into.
    EXPECT_GE(d.m_preview->geometry().top(), d.m_boxView->geometry().bottom() + 1);
    EXPECT_LE(d.m_preview->geometry().bottom(), d.height() - 1);
    EXPECT_EQ(d.m_preview->geometry().left(), 32);
    EXPECT_EQ(d.m_preview->width(), 229);
    EXPECT_EQ(d.size(), QSize(264, 278));
    EXPECT_EQ(d.m_okButton->geometry(), QRect(4, 262, 15, 15));
    EXPECT_EQ(d.m_swatch->geometry(), QRect(20, 264, 9, 9));
}

TEST_F(Picker, OtherKeysLeaveThePreviewAlone) {
    open(QStringLiteral("Hello world"), 6, 5);
    dialog->m_preview->setFocus();
    QTest::keyClicks(dialog->m_preview, QStringLiteral("xyz"));
    EXPECT_EQ(previewRuns(*dialog->m_preview), (std::vector<std::string>{"Hello world@000000"}));
    // closed() flushes first, so a deletion set off by the typing would show up here.
    EXPECT_FALSE(closed());
}

// ---------------------------------------------------------------------------------------------
// F5 in the window

class PickerInWindow : public testing::Test, public WindowFixture {
protected:
    // Null until load() has run, so each test calls that first.
    Principal* w = nullptr;

    void load() {
        // The tests count on the window starting with "Hello traveller" in the editor, the text of
        // the second line.
        w = &open(QStringLiteral("s.txt"), "mes \"[Guard]\";\r\nmes \"Hello traveller\";\r\n");
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
    }
    // The key click returns while the picker is still open, so a test can go on to drive it. The
    // result is null when F5 opened nothing, which is why callers assert on it first.
    ColorPick* f5() {
        QTest::keyClick(w->m_lineEdit, Qt::Key_F5);
        return w->m_colorPick.data();
    }
};

TEST_F(PickerInWindow, F5OpensAModalPickerOwnedByTheWindow) {
    load();
    ColorPick* picker = f5();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->parentWidget(), w);
    EXPECT_EQ(picker->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(picker->texts().textSelected, "Hello traveller");
    QTest::keyClick(picker->m_okButton, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(w->m_colorPick.isNull());
}

TEST_F(PickerInWindow, F5ThenEnterInsertsNothing) {
    load();
    ColorPick* picker = f5();
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker->m_okButton, Qt::Key_Return);
    flushDeletes();
    EXPECT_TRUE(w->m_colorPick.isNull());
    EXPECT_EQ(w->m_lineEdit->text().toStdString(), "Hello traveller");
    // The base stays black, the colour of an unchanged editor; a pending change would turn it dark
    // red.
    EXPECT_EQ(w->m_lineEdit->palette().color(QPalette::Base), kBlack);
}

TEST_F(PickerInWindow, APickIsAnOrdinaryEditThatEnterWrites) {
    load();
    // "Hello " takes six characters, so this selects the nine of "traveller".
    w->m_lineEdit->setSelection(6, 9);
    ColorPick* picker = f5();
    ASSERT_NE(picker, nullptr);
    QTest::mousePress(picker->m_boxView, Qt::LeftButton, {}, picker->m_boxView->widgetPoint({255, 0}));
    QTest::mouseRelease(picker->m_boxView, Qt::LeftButton, {}, picker->m_boxView->widgetPoint({255, 0}));
    QTest::keyClick(picker->m_okButton, Qt::Key_Return);
    flushDeletes();
    EXPECT_EQ(w->m_lineEdit->text().toStdString(), "Hello ^FF0000traveller^000000");
    // Changed and not yet applied, as after typing.
    EXPECT_EQ(w->m_lineEdit->palette().color(QPalette::Base), QColor(128, 0, 0));
    // The script keeps its old text until Enter is pressed in the editor itself; confirming the
    // picker changes only the line edit.
    EXPECT_EQ(std::string{w->m_view->textView()}, "mes \"[Guard]\";\r\nmes \"Hello traveller\";\r\n");
    // QLineEdit::setText() clears the undo history, so undo being available shows that the code
    // went in as an edit and can be taken back.
    EXPECT_TRUE(w->m_lineEdit->isUndoAvailable());
    QTest::keyClick(w->m_lineEdit, Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, "mes \"[Guard]\";\r\nmes \"Hello ^FF0000traveller^000000\";\r\n");
}

} // namespace
