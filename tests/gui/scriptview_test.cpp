#include "view/scriptview.h"

#include "script/render.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <QColor>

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
    EXPECT_EQ(QColor(fore & 0xFF, (fore >> 8) & 0xFF, (fore >> 16) & 0xFF), c.color);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0, c.bold);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0, c.italic);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, style) != 0, c.underline);
}

INSTANTIATE_TEST_SUITE_P(
    View, ScriptViewStyles,
    testing::Values(StyleCase{"Message", FragmentClass::Message, QColor(0, 0, 128), true, false, false},
                    StyleCase{"Title", FragmentClass::Title, QColor(0, 128, 0), true, false, false},
                    StyleCase{"CodeString", FragmentClass::CodeString, QColor(192, 64, 0), true, true, false},
                    StyleCase{"InvalidLine", FragmentClass::InvalidLine, QColor(192, 0, 0), true, false, true},
                    StyleCase{"QuoteMark", FragmentClass::QuoteMark, QColor(255, 0, 0), false, false, false},
                    StyleCase{"Code", FragmentClass::Code, QColor(64, 64, 64), false, false, false},
                    StyleCase{"Comment", FragmentClass::Comment, QColor(128, 64, 64), false, false, false}),
    vexlor::testing_support::RowName{});

class ScriptViewText : public testing::Test {
protected:
    ScriptView view;
    std::string text;

    void load(std::string_view source) {
        const RenderedScript r = renderScript(source, CommandLists{});
        view.setStyledText(r.text, r.classes);
        text = r.text;
    }
    int at(std::string_view needle) const { return static_cast<int>(text.find(needle)); }
};

TEST_F(ScriptViewText, StylesEveryByteAndStrikesInvalidLines) {
    load("mes \"Ol\xC3\xA1\";\nmes \"broken;\n");
    EXPECT_EQ(view.textView(), text);
    EXPECT_EQ(view.classAt(at("Ol")), FragmentClass::Message);
    // The second byte of a multi-byte letter carries its class too.
    EXPECT_EQ(view.classAt(at("\xC3\xA1") + 1), FragmentClass::Message);
    EXPECT_EQ(view.classAt(at("\"")), FragmentClass::QuoteMark);
    const int invalid = at("mes \"broken");
    EXPECT_EQ(view.classAt(invalid), FragmentClass::InvalidLine);
    const auto strikeAt = [this](int pos) {
        return view.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8UL, static_cast<long>(pos)) != 0;
    };
    EXPECT_TRUE(strikeAt(invalid + 3));
    EXPECT_FALSE(strikeAt(at("Ol")));
    // The view keeps no undo history of its own.
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION), 0);
}

TEST_F(ScriptViewText, ClassAtCaret) {
    load("mes \"Hello\";\n");
    view.selectRange(at("Hello"), 5);
    EXPECT_EQ(view.classAtCaret(), FragmentClass::Message);
    view.selectRange(at("Hello") - 1, 3); // quote and two letters: no single class
    EXPECT_EQ(view.classAtCaret(), std::nullopt);
    view.selectRange(at("Hello") + 2, 0); // empty: the character before the caret
    EXPECT_EQ(view.classAtCaret(), FragmentClass::Message);
    view.selectRange(at("Hello"), 0);
    EXPECT_EQ(view.classAtCaret(), FragmentClass::QuoteMark);
    view.selectRange(0, 0);
    EXPECT_EQ(view.classAtCaret(), std::nullopt);
}

TEST_F(ScriptViewText, ReplacingTheSelectionKeepsItsClass) {
    load("mes \"Hi\";\nmes \"broken;\n");
    view.selectRange(at("Hi"), 2);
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
