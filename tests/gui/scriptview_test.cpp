/*
 * Checks the script view against Scintilla's own state: the look of each fragment class, the class
 * kept for each byte, and the styling done while painting. Sources go through renderScript, whose
 * text and classes are loaded together with setStyledText, one class per byte. Offsets in these
 * tests are therefore byte offsets into the rendered text, not into the source, which may have
 * other line ends. The painting test keeps a plain string and a vector of classes beside the view,
 * makes the same edits to both sides and compares them after each scroll.
 */
#include "gui/view/scriptview.h"

#include "referencegrammar.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTest>

using namespace vexlor;

namespace {

struct StyleCase {
    const char* name;
    FragmentClass fragmentClass;
    QColor color;
    bool bold;
    bool italic;
    bool underline;
    VEXLOR_NAMED_ROW(StyleCase)
};

class ScriptViewStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(ScriptViewStyles, EachClassHasItsColorAndWeight) {
    const auto& c = GetParam();
    ScriptView view;
    const auto style = static_cast<unsigned long>(ScriptView::styleOf(c.fragmentClass));
    const long fore = view.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
    // Scintilla packs a colour with red in the lowest byte. QColor(192, 64, 0) comes back as
    // 0x0040C0, which the shifts take apart into 0xC0, 0x40 and 0.
    EXPECT_EQ(QColor(fore & 0xFF, (fore >> 8) & 0xFF, (fore >> 16) & 0xFF), c.color);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0, c.bold);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0, c.italic);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, style) != 0, c.underline);
}

INSTANTIATE_TEST_SUITE_P(
    View, ScriptViewStyles,
    testing::Values(
        StyleCase{"Message", FragmentClass::Message, QColor(0, 0, 128), true, false, false},
        StyleCase{"Title", FragmentClass::Title, QColor(0, 128, 0), true, false, false},
        StyleCase{"CodeString", FragmentClass::CodeString, QColor(192, 64, 0), true, true, false},
        StyleCase{"InvalidLine", FragmentClass::InvalidLine, QColor(192, 0, 0), true, false, true},
        StyleCase{"QuoteMark", FragmentClass::QuoteMark, QColor(255, 0, 0), false, false, false},
        StyleCase{"Code", FragmentClass::Code, QColor(64, 64, 64), false, false, false},
        StyleCase{"Comment", FragmentClass::Comment, QColor(128, 64, 64), false, false, false},
        // A menu option among the code strings: their colour, upright and underlined.
        StyleCase{"MenuOption", withMenuOptionMark(FragmentClass::CodeString), QColor(192, 64, 0), true, false, true}),
    vexlor::testing_support::RowName{});

class ScriptViewText : public testing::Test {
protected:
    ScriptView view;
    // Holds the rendered text as loaded. It is not updated by edits, so at() gives offsets from
    // before them.
    std::string text;

    void load(std::string_view source) {
        // Rendering turns a lone \n into \r\n, so searching the source instead of r.text would
        // give offsets that drift by one byte per line.
        const RenderedScript r = renderScript(source, CommandLists{});
        view.setStyledText(r.text, r.classes);
        text = r.text;
    }
    // Gives the first match; a needle that does not occur yields -1.
    int at(std::string_view needle) const { return static_cast<int>(text.find(needle)); }
};

TEST_F(ScriptViewText, KeepsTheClassOfEveryByte) {
    load("mes \"Ol\xC3\xA1\";\nmes \"broken;\n");
    EXPECT_EQ(view.textView(), text);
    EXPECT_EQ(view.classAt(at("Ol")), FragmentClass::Message);
    // The second byte of a multi-byte letter carries its class too.
    EXPECT_EQ(view.classAt(at("\xC3\xA1") + 1), FragmentClass::Message);
    // The first quote in the text is the opening one of the valid line. The quote of the broken
    // line has no class of its own there, as that line is InvalidLine from its start.
    EXPECT_EQ(view.classAt(at("\"")), FragmentClass::QuoteMark);
    EXPECT_EQ(view.classAt(at("mes \"broken")), FragmentClass::InvalidLine);
    // The view keeps no undo history of its own.
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION), 0);
}

// What is painted is styled by class and struck through where the line is invalid, wherever
// the view is scrolled to and after edits before, inside and after what is shown; what was
// never shown is not styled at all.
TEST(ScriptViewPainting, StylesAndStrikesWhatItPaints) {
    // Mixes the classes in a fixed pattern. The invalid line wins where both conditions hold: i =
    // 10 gives 10 % 7 == 3 and so a broken line, though 10 is also a multiple of 5. With the extra
    // line at each multiple of 11 this makes 3000 + 273 = 3273 lines.
    std::string source;
    for (int i = 0; i < 3000; ++i) {
        source += i % 7 == 3 ? "\tmes \"broken line;\n"
                : i % 5 == 0 ? "\tmes \"[Guard]\";\n"
                             : "\tmes \"Hello there\"; // hi\n";
        if (i % 11 == 0)
            source += "\tset .@a$, \"code\";\n";
    }
    RenderedScript r = renderScript(source, CommandLists{});
    // Copied before r.classes is moved into the view below; the copy is the reference for the
    // comparisons.
    std::vector<FragmentClass> expected = r.classes;
    std::string text = r.text;
    ScriptView view;
    view.resize(500, 300);
    view.setStyledText(r.text, std::move(r.classes));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Compares each byte on screen with the reference. The repaint comes first because styles are
    // set on painting, so reading them earlier could find unstyled text. A failed ASSERT leaves
    // just this lambda, not the whole test.
    const auto checkShown = [&](const char* when) {
        view.viewport()->repaint();
        const long first = view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long lines = view.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        const long from =
            view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
        const long to =
            view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first + lines));
        // An empty range would let the loop pass without checking a byte.
        ASSERT_LT(from, to) << when;
        for (long i = from; i < to; ++i) {
            const auto c = expected[static_cast<std::size_t>(i)];
            ASSERT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)),
                      ScriptView::styleOf(c))
                << when << " at " << i;
            // Indicator 8 has to be set on the bytes of invalid lines and on no others.
            ASSERT_EQ(view.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8UL, i) != 0,
                      c == FragmentClass::InvalidLine)
                << when << " at " << i;
            ASSERT_EQ(view.classAt(static_cast<int>(i)), c) << when << " at " << i;
        }
    };
    const auto scrollTo = [&](long line) {
        view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
    };
    // Classes of the replaced text follow it, as the buffer of a plain vector does.
    const auto replace = [&](std::string_view what, std::size_t from, std::string_view with) {
        // The text must occur at or after the given offset, since its first byte supplies the
        // class for the whole replacement. Replacing "Guard" by "W" drops five entries from the
        // vector and inserts one, so the vector stays as long as the text.
        const std::size_t at = text.find(what, from);
        const FragmentClass c = expected[at];
        view.replaceRangeKeepingClass(static_cast<int>(at), static_cast<int>(what.size()), with, c);
        text.replace(at, what.size(), with);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at),
                       expected.begin() + static_cast<std::ptrdiff_t>(at + what.size()));
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), with.size(), c);
    };

    checkShown("at the top");
    // With just the top shown, less than a quarter of the text may be styled; styling everything
    // on load would fail here.
    EXPECT_LT(view.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), static_cast<long>(text.size()) / 4);
    scrollTo(1700);
    checkShown("in the middle");
    scrollTo(3300);
    checkShown("at the end");
    scrollTo(1700);
    // Taken before the edits and used afterwards merely as a place to start searching. None of the
    // replacements holds a line break, so line numbers stay valid while offsets move.
    const long middle = view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1700UL);
    // The literal is split before "ben" because b and e are hex digits and would be read as part
    // of the \xBC escape. The 11 bytes grow to 33, which shifts everything behind them.
    replace("Hello there", 10,
            "Hallo da dr\xC3\xBC"
            "\xC3\xBC"
            "ben, meine Freunde");
    replace("Guard", static_cast<std::size_t>(middle), "W");
    replace("Hello there", static_cast<std::size_t>(middle) + 2000, "Hi");
    replace("code", text.size() - 200, "a much longer code string than before");
    // Checked first, as comparing classes by offset means nothing once the texts differ.
    ASSERT_EQ(view.textView(), text);
    checkShown("after edits");
    scrollTo(0);
    checkShown("back at the top");
    scrollTo(3300);
    checkShown("back at the end");
}

TEST_F(ScriptViewText, ClassAtCaret) {
    load("mes \"Hello\";\n");
    view.selectRange(at("Hello"), 5);
    EXPECT_EQ(view.classAtCaret(), FragmentClass::Message);
    view.selectRange(at("Hello") - 1, 3); // quote and two letters: no single class
    EXPECT_EQ(view.classAtCaret(), std::nullopt);
    view.selectRange(at("Hello") + 2, 0); // empty: the character before the caret
    EXPECT_EQ(view.classAtCaret(), FragmentClass::Message);
    // The caret stands right before the H, so the byte that decides is the opening quote.
    view.selectRange(at("Hello"), 0);
    EXPECT_EQ(view.classAtCaret(), FragmentClass::QuoteMark);
    // No byte lies before offset 0, hence no class.
    view.selectRange(0, 0);
    EXPECT_EQ(view.classAtCaret(), std::nullopt);
}

TEST_F(ScriptViewText, ReplacingTheSelectionKeepsItsClass) {
    load("mes \"Hi\";\nmes \"broken;\n");
    view.selectRange(at("Hi"), 2);
    // The new text has nine letters and blanks but ten bytes, as the accented letter takes two. It
    // fills offsets 5 to 14, which puts the closing quote and the caret at 15.
    view.replaceSelectionKeepingClass("Ol\xC3\xA1 mundo");
    const std::string after{view.textView()};
    EXPECT_EQ(after, "mes \"Ol\xC3\xA1 mundo\";\r\nmes \"broken;\r\n");
    for (int i = 5; i < 5 + 10; ++i)
        EXPECT_EQ(view.classAt(i), FragmentClass::Message) << i;
    EXPECT_EQ(view.classAt(15), FragmentClass::QuoteMark);
    EXPECT_EQ(view.caretOffset(), 15);
    EXPECT_EQ(view.selectionLength(), 0);
    view.selectRange(5, 10);
    EXPECT_EQ(view.selectedUtf8(), "Ol\xC3\xA1 mundo");
}

} // namespace
