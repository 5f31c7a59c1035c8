/*
 * Drives the main window as a translator would and checks what comes of it: a small script is
 * written to a temporary folder and opened in a fresh window, then keys, clicks, menu commands and
 * searches are sent to it. The results are read from the view's text and selection, the editor's
 * text and colours, the status line, and the prompts and beeps the test prompter recorded. load()
 * has to run first, because w is null until then. Two ways of counting meet here: offsets in the
 * view are zero-based bytes, while fragment positions are one-based places of the quotes, with 0
 * for no fragment. Many tests compare the whole script at the end, so that a write outside the
 * current fragment shows too.
 */
#include "guitestsupport.h"

#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/searchdialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// The announce line lacks its closing quote, which makes it an invalid line: no step or search
// stops there, and a click on it is answered with a message. In mode 0 without modifiers this
// leaves three stops: "Hello traveller", "Second message" and "Third GATE".
const QByteArray kScript =
    "mes \"[Guard]\";\r\n"         // title
    "mes \"Hello traveller\";\r\n" // message
    "set .@x$, \"code one\";\r\n"  // code string
    "mes \"Second message\";\r\n"  // message
    "mes \"[Guard]\";\r\n"         // title
    "announce \"Broken,0;\r\n"     // invalid line
    "mes \"Third GATE\";\r\n";     // message

// A menu the grammar calls code, then a title, a code string and two messages.
const QByteArray kMenuScript =
    "if (select(\"Yes:No\") == 1) close;\r\n" // menu option
    "mes \"[Guard]\";\r\n"
    "set .@x$, \"code one\";\r\n"
    "mes \"Hello traveller\";\r\n"
    "mes \"Second message\";\r\n";

// Joins the test framework's fixture with the window fixture, so each test has its own folder,
// settings store, prompter and dialogs. A test may load several times. The store carries over from
// one load to the next, while the window is made anew.
class Navigation : public testing::Test, public WindowFixture {
protected:
    // Borrowed from the window fixture, which owns the window. A further load() destroys that
    // window and sets this pointer again, so references taken from the old one, such as to its
    // view, must not be used afterwards.
    Principal* w = nullptr;

    // The mode goes into the store before the window is built over that store, so the window
    // starts in it. Each call overwrites the same s.txt. Beeps and queued answers are left as they
    // are: a test that loads twice goes on counting beeps from where it was.
    Principal& load(const QByteArray& script, int navMode = 0) {
        setSetting(kProgramKey, "NavMode", std::to_string(navMode));
        w = &open(QStringLiteral("s.txt"), script);
        // The result of the wait below is dropped, so a window that does not become active in time
        // does not fail the test at this point.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        // Drops whatever was asked while the script loaded, so that tests count only the prompts
        // their own actions cause.
        prompter.prompts.clear();
        return *w;
    }

    // Read from the view's selection, while editor() reads the line edit. Checking both shows that
    // the two agree on the fragment.
    QString current() const { return QString::fromStdString(w->m_view->selectedUtf8()); }
    QString editor() const { return w->m_lineEdit->text(); }
    // Gives the byte offset of the first match, with case regarded, in the UTF-8 text as it now
    // stands. A needle that is missing gives -1, and after an edit the offset has to be asked for
    // again.
    int at(const char* needle) const { return static_cast<int>(std::string{w->m_view->textView()}.find(needle)); }

    // The target is looked up at every press, as the focus may have moved with the last one. Once
    // a test gives the view the focus, keys go there, not to the editor.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = w->focusWidget() ? w->focusWidget() : w->m_view;
        QTest::keyClick(target, k, mods);
    }

    // Steps with the key and returns the fragments passed, in order.
    QStringList steps(Qt::Key k, Qt::KeyboardModifiers mods, int count) {
        // The fragment current before the first press is not in the list: starting on "Hello
        // traveller", two presses of Down in mode 0 give "Second message" and "Third GATE".
        QStringList seen;
        for (int i = 0; i < count; ++i) {
            key(k, mods);
            seen << current();
        }
        return seen;
    }

    // The byte offset is turned into viewport pixels by the component itself, so the place must be
    // scrolled into view. These messages take the position as their second argument; the first is
    // unused.
    void clickAt(int offset) {
        ScriptView& view = *w->m_view;
        const int x = static_cast<int>(
            view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(offset)));
        const int y = static_cast<int>(
            view.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(offset)));
        // The small shift puts the pointer inside the character's cell, not on its very edge,
        // where rounding could pick a neighbour.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 1, y + 2));
    }

    // The background tells whether an edit is pending: dark red while the editor differs from what
    // is written, black otherwise. The text colour tells the kind of fragment: white for a
    // message, cyan for a title or a code string.
    QColor editorBackground() const { return w->m_lineEdit->palette().color(QPalette::Base); }
    QColor editorText() const { return w->m_lineEdit->palette().color(QPalette::Text); }
};

const QColor kBlack(0, 0, 0);
const QColor kDarkRed(128, 0, 0);

// ---------------------------------------------------------------------------------------------
// Stepping

TEST_F(Navigation, LoadingLandsOnTheFirstReachableFragment) {
    // Mode 0 reaches messages, so the title on the first line is passed over and the second line
    // becomes current.
    load(kScript);
    EXPECT_EQ(current(), QStringLiteral("Hello traveller"));
    EXPECT_EQ(editor(), QStringLiteral("Hello traveller"));
    EXPECT_EQ(w->focusWidget(), w->m_lineEdit);
    // Loading also sets the search cursor to the opening quote of the fragment, so that a first
    // search goes on from there. A click, by contrast, leaves that cursor alone.
    EXPECT_EQ(w->navigator().searchStart().value, w->navigator().current().opening.value);
    // The undo text starts as the fragment's own text, which is what lets Escape drop a draft
    // before anything was written.
    EXPECT_EQ(w->navigator().current().undoText, QStringLiteral("Hello traveller"));
    EXPECT_EQ(editorText(), QColor(255, 255, 255));
    EXPECT_EQ(editorBackground(), kBlack);
}

// One row of the stepping table. The length of the expected list also sets how often the key is
// pressed. The script comes last and has a default, so that rows over kScript can leave it out.
struct StepCase {
    const char* name;
    int navMode;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QStringList expected;
    VEXLOR_NAMED_ROW(StepCase)
    const QByteArray* script = &kScript;
};

// The parameter interface is added by itself because Navigation already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class NavigationSteps : public Navigation, public testing::WithParamInterface<StepCase> {};

TEST_P(NavigationSteps, StopAtWhatTheModeAndModifiersReach) {
    const auto& c = GetParam();
    load(*c.script, c.navMode);
    // Running past the last stop is part of the check: a list longer than the stops left in the
    // script must show the wrap to its other end.
    EXPECT_EQ(steps(c.key, c.mods, static_cast<int>(c.expected.size())), c.expected);
}

// The fragments as the view selects them, shared by the rows over both scripts. The title stands
// without its brackets, since these are never part of its selection.
const QString H = QStringLiteral("Hello traveller");
const QString C = QStringLiteral("code one");
const QString S = QStringLiteral("Second message");
const QString G = QStringLiteral("Guard");
const QString T = QStringLiteral("Third GATE");
const QString Y = QStringLiteral("Yes:No");

// Each list starts after the fragment that loading chose. SecureDownWraps lands on H, goes to S,
// passes the second title and the invalid line to T, then wraps to H and S. With Shift the titles
// count too: S, the second G, T, round to the first G, then H. Ctrl and Shift together add
// nothing, which leaves messages only. In AdvancedMenu loading lands on the menu option, so Y
// comes last in the list, after the wrap.
INSTANTIATE_TEST_SUITE_P(
    Navigation, NavigationSteps,
    testing::Values(
        StepCase{"SecureDownWraps", 0, Qt::Key_Down, Qt::NoModifier, {S, T, H, S}},
        StepCase{"SecureUpWraps", 0, Qt::Key_Up, Qt::NoModifier, {T, S, H, T}},
        StepCase{"SecureShiftReachesTitles", 0, Qt::Key_Down, Qt::ShiftModifier, {S, G, T, G, H}},
        StepCase{"SecureCtrlReachesCode", 0, Qt::Key_Down, Qt::ControlModifier, {C, S, T, H}},
        StepCase{"CtrlShiftMessagesOnly", 0, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, {S, T, H}},
        StepCase{"AltMessagesOnly", 0, Qt::Key_Down, Qt::AltModifier, {S, T, H}},
        // In these modes loading lands on the first title.
        StepCase{"NormalTitles", 1, Qt::Key_Down, Qt::NoModifier, {H, S, G, T, G}},
        StepCase{"AdvancedEverything", 2, Qt::Key_Down, Qt::NoModifier, {H, C, S, G, T, G}},
        StepCase{"AdvancedUp", 2, Qt::Key_Up, Qt::NoModifier, {T, G, S, C, H}},
        // The players' mode: messages and titles, no code string but with Ctrl.
        StepCase{"PlayersDown", 3, Qt::Key_Down, Qt::NoModifier, {H, S, G, T, G, H}},
        StepCase{"PlayersCtrlReachesCode", 3, Qt::Key_Down, Qt::ControlModifier, {H, C, S}},
        // The four modes over a menu; loading lands where each first stops.
        StepCase{"SecureMenu", 0, Qt::Key_Down, Qt::NoModifier, {S, H}, &kMenuScript},
        StepCase{"NormalMenu", 1, Qt::Key_Down, Qt::NoModifier, {H, S, G}, &kMenuScript},
        StepCase{"AdvancedMenu", 2, Qt::Key_Down, Qt::NoModifier, {G, C, H, S, Y}, &kMenuScript},
        StepCase{"PlayersMenu", 3, Qt::Key_Down, Qt::NoModifier, {G, H, S, Y}, &kMenuScript},
        StepCase{"PlayersMenuUp", 3, Qt::Key_Up, Qt::NoModifier, {S, H, G, Y}, &kMenuScript},
        StepCase{"PlayersMenuShift", 3, Qt::Key_Down, Qt::ShiftModifier, {G, H, S, Y}, &kMenuScript},
        StepCase{"PlayersMenuCtrl", 3, Qt::Key_Down, Qt::ControlModifier, {G, C, H, S, Y}, &kMenuScript}),
    testing_support::RowName{});

TEST_F(Navigation, CodeOnlyScriptReachesCodeAndTitlesInEveryMode) {
    // Loaded in mode 0, which otherwise passes over code strings. With no message in the script
    // these and the bracketed literal become reachable without a modifier, or there would be
    // nothing to edit.
    load("set .@a$, \"alpha\";\r\nset .@t$, \"[Name]\";\r\nset .@b$, \"beta\";\r\n");
    EXPECT_EQ(current(), QStringLiteral("alpha"));
    EXPECT_EQ(editorText(), QColor(0, 255, 255));
    // Three steps go once round: from "alpha" to the title and "beta", then past the end back to
    // "alpha".
    EXPECT_EQ(steps(Qt::Key_Down, Qt::NoModifier, 3),
              (QStringList{QStringLiteral("Name"), QStringLiteral("beta"), QStringLiteral("alpha")}));
}

TEST_F(Navigation, TitlesOnlyScriptIsInert) {
    load("mes \"[A]\";\r\nmes \"[B]\";\r\n");
    EXPECT_FALSE(w->session().hasEditable());
    // The editor stays hidden for such a script, so the view is given the focus to receive the
    // keys.
    w->m_view->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    clickAt(at("A"));
    // Positions are one-based, so 0 can stand for "no current fragment". Neither keys nor a click
    // on a title may change that here.
    EXPECT_EQ(w->navigator().current().opening.value, 0);
    EXPECT_EQ(w->navigator().current().closing.value, 0);
    EXPECT_FALSE(w->m_lineEdit->isVisible());
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(Navigation, SingleFragmentStaysCurrentAndTheViewComesBack) {
    load("L_A:\r\nmes \"Only\";\r\nend;\r\n");
    // Remembered to show that a step which finds no other fragment ends on the same one, and not
    // on a position shifted by the search.
    const int opening = w->navigator().current().opening.value;
    w->m_lineEdit->setText(QStringLiteral("Only"));
    key(Qt::Key_Down);
    EXPECT_EQ(w->navigator().current().opening.value, opening);
    EXPECT_EQ(editor(), QStringLiteral("Only"));
    // A step that comes back to where it began must still leave painting enabled and the ordinary
    // cursor in place. Otherwise the view would look frozen although nothing went wrong.
    EXPECT_TRUE(w->m_view->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F(Navigation, ClickSelectsTheFragmentUnderTheCaret) {
    load(kScript);
    // One letter into "econd" is well inside the text. Right after the opening quote would not do,
    // as a click there does not choose the fragment.
    clickAt(at("econd") + 1);
    EXPECT_EQ(current(), S);
    EXPECT_EQ(editor(), S);
    EXPECT_EQ(w->focusWidget(), w->m_lineEdit);
    EXPECT_EQ(w->navigator().current().undoText, S);
    // A click does not move the search cursor.
    EXPECT_NE(w->navigator().searchStart().value, w->navigator().current().opening.value);

    // A title is selected without its brackets.
    clickAt(at("Guard") + 2);
    EXPECT_EQ(current(), G);
    EXPECT_EQ(editorText(), QColor(0, 255, 255));
}

TEST_F(Navigation, ClickBetweenQuoteAndTextKeepsTheCurrentFragment) {
    load(kScript);
    // This offset is that of the "S", so the caret falls between the quote and the first letter.
    // That place belongs to no fragment: the current one stays and nothing is asked.
    clickAt(at("Second"));
    EXPECT_EQ(current(), H);
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(Navigation, ClickOnCodeStringWarnsBelowAdvanced) {
    const QString warning = QStringLiteral("Warning!! This data is in a logical context, be carefull!");
    // Mode 1 does not reach code strings by stepping, so a click is the way to one here. The click
    // still selects it; the warning only informs and takes nothing back.
    load(kScript, 1);
    clickAt(at("ode one"));
    EXPECT_EQ(current(), C);
    EXPECT_EQ(prompter.texts(), QStringList{warning});
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Information);

    // Mode 2 reaches code strings as a matter of course, so the same click is silent.
    load(kScript, 2);
    clickAt(at("ode one"));
    EXPECT_EQ(current(), C);
    EXPECT_TRUE(prompter.prompts.empty());
    // Reaching it by a step never warns.
    load(kScript, 0);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(current(), C);
    EXPECT_TRUE(prompter.prompts.empty());

    // In the players' mode a menu option is text, any other code string code.
    load(kMenuScript, 3);
    clickAt(at("ode one"));
    EXPECT_EQ(current(), C);
    EXPECT_EQ(prompter.texts(), QStringList{warning});
    // Emptied so that the next check is about the click on the menu option alone.
    prompter.prompts.clear();
    clickAt(at("es:No"));
    EXPECT_EQ(current(), Y);
    EXPECT_TRUE(prompter.prompts.empty());
}

// The mark is kept as the class is, through an edit of the option.
TEST_F(Navigation, AMenuOptionStaysDrawnAsOneThroughEdits) {
    load("if (select(\"Yes:No\") == 1) close;\r\n.@i = select(\"[Guard]\");\r\n", 3);
    ScriptView& view = *w->m_view;
    // The menu option keeps the class of a code string and carries a mark beside it. Class and
    // mark together choose a style number of their own.
    const int menuStyle = ScriptView::styleOf(withMenuOptionMark(FragmentClass::CodeString));
    // Checks the three places where a menu option shows: the mark, the class under it, and the
    // style the component holds for that byte. The repaint comes first so that styling done on
    // painting has happened before the style is read.
    const auto drawnAsMenuOption = [&](int offset) {
        view.viewport()->repaint();
        return view.isMenuOptionAt(offset) && view.classAt(offset) == FragmentClass::CodeString
            && view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(offset)) == menuStyle;
    };
    // The look of a menu option is underlined and upright.
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, static_cast<unsigned long>(menuStyle)), 0);
    EXPECT_NE(view.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, static_cast<unsigned long>(menuStyle)), 0);
    ASSERT_EQ(current(), Y);
    EXPECT_TRUE(drawnAsMenuOption(at("Yes")));
    EXPECT_FALSE(view.isMenuOptionAt(at("select")));

    w->m_lineEdit->setText(QString::fromUtf8("S\xC3\xAD, claro:No"));
    key(Qt::Key_Return);
    // Walks bytes, not letters. In the new line the option fills bytes 12 to 24, where the
    // accented letter takes two (13 and 14), and both must carry the mark. Byte 25 is the closing
    // quote and must not.
    for (int i = at("S\xC3\xAD"); i < at(":No") + 3; ++i)
        EXPECT_TRUE(drawnAsMenuOption(i)) << i;
    EXPECT_FALSE(view.isMenuOptionAt(at(":No") + 3)); // the closing quote

    // A bracketed option is a title, drawn and reached as one.
    EXPECT_FALSE(view.isMenuOptionAt(static_cast<int>(std::string{view.textView()}.rfind("[Guard]"))));
}

TEST_F(Navigation, PlayersModeCountsMenuOptionsAndSearchesThem) {
    load(kMenuScript, 3);
    EXPECT_EQ(current(), Y);
    // The mode decides what is counted. In mode 3 the option, the title and the two messages make
    // 4, and "code one" is left out. After the switch to the mode that reaches everything, the
    // same script counts 5.
    EXPECT_EQ(w->m_statusLabel->text(), QStringLiteral("Line 1 \u00B7 Menu option 1 of 4 \u00B7 0 changed"));
    key(Qt::Key_Down);
    EXPECT_EQ(w->m_statusLabel->text(), QStringLiteral("Line 2 \u00B7 Title 2 of 4 \u00B7 0 changed"));
    // Other modes count the menu option among the code strings.
    child<QAction>("mnu_EditMode3")->trigger();
    EXPECT_EQ(w->m_statusLabel->text(), QStringLiteral("Line 2 \u00B7 Title 2 of 5 \u00B7 0 changed"));
    // and name it as one, as they always did.
    key(Qt::Key_Up);
    EXPECT_EQ(w->m_statusLabel->text(), QStringLiteral("Line 1 \u00B7 Code string 1 of 5 \u00B7 0 changed"));
    key(Qt::Key_Down);
    child<QAction>("mnu_EditMode4")->trigger();
    // The search keeps to the mode's reach: "code one" holds an "e" and is passed.
    w->search().find(QStringLiteral("e"), true);
    EXPECT_EQ(current(), H);
    w->search().find(QStringLiteral("e"), false);
    // Going back from "Hello traveller", "code one" is out of reach and "Guard" holds no "e", so
    // the menu option is the next hit. Neither search misses, hence no beep.
    EXPECT_EQ(current(), Y);
    EXPECT_EQ(prompter.beeps, 0);
}

TEST_F(Navigation, ClickOnInvalidLineReportsAndKeepsTheFragment) {
    load(kScript);
    // The click lands inside the broken text, past its only quote. The message is all that
    // happens: the earlier fragment stays selected and can still be edited.
    clickAt(at("Broken") + 2);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("This line contains errors and can't be modified with Vexlor.")});
    EXPECT_EQ(current(), H);
}

TEST_F(Navigation, LettersInTheViewSendTheUserToTheEditor) {
    load(kScript);
    w->m_view->setFocus();
    QTest::keyClick(w->m_view, Qt::Key_E, Qt::ControlModifier);
    // A letter with Ctrl is a command and not typing, so the focus stays in the view.
    EXPECT_EQ(w->focusWidget(), w->m_view);
    QTest::keyClick(w->m_view, Qt::Key_E);
    EXPECT_EQ(w->focusWidget(), w->m_lineEdit);
    // The letter only moves the focus. It must not reach the script, since text enters the view
    // through the editor alone.
    EXPECT_EQ(std::string{w->m_view->textView()}, std::string{kScript.constData()});
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST_F(Navigation, EnterWritesTheEditorBetweenTheQuotes) {
    load(kScript);
    w->m_lineEdit->setText(QStringLiteral("Hi \"friend\""));
    // Setting the text is enough to mark the edit as pending; the script itself is still as it
    // was.
    EXPECT_EQ(editorBackground(), kDarkRed);
    key(Qt::Key_Return);
    EXPECT_TRUE(w->session().isDirty());
    // A double quote would end the literal early, so quotes are turned into single ones on the
    // way. The editor then shows what was really written.
    EXPECT_EQ(editor(), QStringLiteral("Hi 'friend'"));
    EXPECT_EQ(editorBackground(), kBlack);
    QByteArray expected = kScript;
    expected.replace("Hello traveller", "Hi 'friend'");
    EXPECT_EQ(std::string{w->m_view->textView()}, expected.toStdString());
    // The rewritten line is classed again. Without that the new text would not be drawn or reached
    // as a message.
    EXPECT_EQ(w->m_view->classAt(at("Hi 'friend'") + 3), FragmentClass::Message);

    // Black again once written, also when the text needed no change on the way.
    w->m_lineEdit->setText(QStringLiteral("Hi friend"));
    key(Qt::Key_Return);
    EXPECT_EQ(editorBackground(), kBlack);

    // An emptied editor writes one blank.
    w->m_lineEdit->clear();
    key(Qt::Key_Return);
    EXPECT_NE(std::string{w->m_view->textView()}.find("mes \" \";"), std::string::npos);
}

// Escape only fills the editor and never writes to the script. Before Enter it brings back the
// fragment's present text; after Enter it brings the text from before that write. This is pending
// until the next Enter, and the script holds "Changed" until then.
TEST_F(Navigation, EscapeGivesOneLevelOfUndo) {
    load(kScript);
    w->m_lineEdit->setText(QStringLiteral("Changed"));
    key(Qt::Key_Escape); // before Enter: the fragment's own text, on black
    EXPECT_EQ(editor(), H);
    EXPECT_EQ(editorBackground(), kBlack);

    w->m_lineEdit->setText(QStringLiteral("Changed"));
    key(Qt::Key_Return);
    key(Qt::Key_Escape); // after Enter: the previous text, pending
    EXPECT_EQ(editor(), H);
    EXPECT_EQ(editorBackground(), kDarkRed);
    key(Qt::Key_Return);
    EXPECT_EQ(current(), H);
    EXPECT_EQ(std::string{w->m_view->textView()}, kScript.toStdString());
}

TEST_F(Navigation, UnchangedEnterWritesNothing) {
    load(kScript);
    // The editor equals the fragment, so there is nothing to write. Were it written all the same,
    // merely pressing Enter through a script would leave it with unsaved changes.
    key(Qt::Key_Return);
    EXPECT_FALSE(w->session().isDirty());
    EXPECT_EQ(current(), H);
}

TEST_F(Navigation, StepAppliesThePendingEditFirst) {
    load(kScript);
    w->m_lineEdit->setText(QStringLiteral("Translated"));
    // The order matters: the draft is five letters shorter than "Hello traveller", so all that
    // follows moves back by five bytes once it is written. The step has to look for the next
    // fragment in the text as it is after the write.
    key(Qt::Key_Down);
    EXPECT_EQ(current(), S);
    EXPECT_NE(std::string{w->m_view->textView()}.find("mes \"Translated\";"), std::string::npos);
    EXPECT_TRUE(w->session().isDirty());
    w->m_lineEdit->setText(QStringLiteral("Back"));
    key(Qt::Key_Up);
    EXPECT_NE(std::string{w->m_view->textView()}.find("mes \"Back\";"), std::string::npos);
}

// One fragment edited twice. The second edit is what tells the classes apart: it shows whether the
// first one left the brackets to the user or keeps adding them.
struct BracketCase {
    const char* name;
    const char* fragment; // where the fragment is clicked
    const char* first;    // typed and entered
    const char* shown;    // what the editor shows then
    const char* second;   // typed and entered next
    const char* literal;  // how the literal reads in the end
    VEXLOR_NAMED_ROW(BracketCase)
};

// Runs the same two edits over a message, a code string and a title.
class EnterBrackets : public Navigation, public testing::WithParamInterface<BracketCase> {};

// After Enter the fragment is selected again by its class: only a title loses its brackets, so
// brackets the translator typed into a message or a code string stay theirs.
TEST_P(EnterBrackets, OnlyATitleIsEditedWithoutItsBrackets) {
    const BracketCase& c = GetParam();
    // In mode 2 a click on a code string brings no warning, so all three kinds can be treated
    // alike.
    load(kScript, 2);
    clickAt(at(c.fragment) + 1);
    w->m_lineEdit->setText(QString::fromUtf8(c.first));
    key(Qt::Key_Return);
    EXPECT_EQ(editor(), QString::fromUtf8(c.shown));
    // Replaces all the editor shows. A message "[Nome]" taken for a title by now would be shown as
    // "Nome", and this edit would end as "[Nome sem colchetes]" in the script.
    w->m_lineEdit->setText(QString::fromUtf8(c.second));
    key(Qt::Key_Return);
    EXPECT_NE(std::string{w->m_view->textView()}.find(c.literal), std::string::npos)
        << std::string{w->m_view->textView()};
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, EnterBrackets,
    testing::Values(BracketCase{"Message", "Hello", "[Nome]", "[Nome]", "Nome sem colchetes",
                                "mes \"Nome sem colchetes\";"},
                    BracketCase{"CodeString", "code one", "[x]", "[x]", "y", "set .@x$, \"y\";"},
                    BracketCase{"Title", "Guard", "Wache", "Wache", "Posten", "mes \"[Posten]\";"}),
    RowName{});

// The typed text, and whether it may be written. What counts is whether the run of backslashes at
// its end is odd or even compared with the old text, not how long it is.
struct BackslashCase {
    const char* name;
    const char* script;
    const char* typed;
    bool taken;
    VEXLOR_NAMED_ROW(BackslashCase)
};

class TrailingBackslash : public Navigation, public testing::WithParamInterface<BackslashCase> {};

// A text must end in as odd or even a run of backslashes as the one it replaces, or the server
// reads its closing quote otherwise: Enter and Down refuse it, say why, and keep it pending.
TEST_P(TrailingBackslash, EnterAndDownKeepTheClosingQuoteAsTheServerReadsIt) {
    const BackslashCase& c = GetParam();
    // The second message gives Down somewhere to go, so that staying on the first one is a real
    // refusal to step.
    load(QByteArray(c.script) + "mes \"Next\";\r\n");
    const std::string before{w->m_view->textView()};
    const std::int32_t opening = w->navigator().current().opening.value;
    // A refused text is tried with both keys, since a step writes the pending edit as Enter does.
    // Each round sets the text and clears the prompts again, so it stands by itself.
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Down}) {
        w->m_lineEdit->setText(QString::fromUtf8(c.typed));
        prompter.prompts.clear();
        key(k);
        if (c.taken) {
            EXPECT_NE(std::string{w->m_view->textView()}, before);
            EXPECT_TRUE(prompter.prompts.empty());
            // Once the text is written, the remembered text and position no longer hold, so Down
            // is not tried on a text that was accepted.
            break;
        }
        ASSERT_EQ(prompter.texts().size(), 1) << k;
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("This text must end as the old one did")));
        EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Exclamation);
        EXPECT_EQ(std::string{w->m_view->textView()}, before);
        // The refused text stays in the editor, on dark red, so the user can correct it without
        // typing it again.
        EXPECT_EQ(editor(), QString::fromUtf8(c.typed));
        EXPECT_EQ(editorBackground(), kDarkRed);
        EXPECT_EQ(w->navigator().current().opening.value, opening);
        EXPECT_FALSE(w->session().isDirty());
    }
}

// "Hello" ends in no backslash, an even run: one at the end is refused, two are taken, and one
// inside the text does not count. In the last two rows the fragment ends at the first inner quote,
// so it reads "It's called \" with a run of one. A new text without a final backslash is refused
// there, and one that ends in a single backslash is taken.
INSTANTIATE_TEST_SUITE_P(
    Navigation, TrailingBackslash,
    testing::Values(BackslashCase{"EndsInOneWhereNoneWas", "mes \"Hello\";\r\n", "Hola\\", false},
                    BackslashCase{"EndsInTwoWhereNoneWas", "mes \"Hello\";\r\n", "Hola\\\\", true},
                    BackslashCase{"BackslashInside", "mes \"Hello\";\r\n", "a\\b", true},
                    BackslashCase{"LosesTheOneItHad", "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n",
                                  "Se llama el Mapa", false},
                    BackslashCase{"KeepsTheOneItHad", "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n",
                                  "Se llama \\", true}),
    RowName{});

TEST_F(Navigation, TitleIsReplacedEverywhereWithoutRegardToCase) {
    QByteArray script;
    // The titles alternate between two spellings to show that case does not matter. The last line
    // holds the bracketed name inside a longer message. That literal is no title, so it must stay
    // as it is.
    for (int i = 0; i < 10; ++i)
        script += (i % 2 ? "mes \"[GUARD]\";\r\n" : "mes \"[Guard]\";\r\n");
    script += "mes \"The Guard is here, not [Guard] quoted\";\r\n";
    load(script, 1);
    EXPECT_EQ(current(), QStringLiteral("Guard"));
    w->m_lineEdit->setText(QStringLiteral("Wache"));
    key(Qt::Key_Return);
    QByteArray expected;
    for (int i = 0; i < 10; ++i)
        expected += "mes \"[Wache]\";\r\n";
    expected += "mes \"The Guard is here, not [Guard] quoted\";\r\n";
    EXPECT_EQ(std::string{w->m_view->textView()}, expected.toStdString());
    // The new title is current at its first occurrence.
    EXPECT_EQ(w->navigator().current().opening.value, 5);
    EXPECT_EQ(current(), QStringLiteral("Wache"));
    // A rename leaves the new name as the undo text. After an edit of a message, Escape would
    // bring back the previous text instead.
    EXPECT_EQ(w->navigator().current().undoText, QStringLiteral("Wache"));
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_EQ(w->m_view->classAt(7), FragmentClass::Title);
}

TEST_F(Navigation, TitleChangedOnlyInCaseIsReplacedOnce) {
    // A message makes the script editable; titles alone would not.
    load("mes \"[guard]\";\r\nmes \"[Guard]\";\r\nmes \"Hi\";\r\n", 1);
    ASSERT_EQ(current(), QStringLiteral("guard"));
    ASSERT_EQ(w->m_view->classAtCaret(), FragmentClass::Title);
    // The new name still matches the old one when case is ignored. Each title must be replaced
    // once and then left behind: looking again from the start would find the replacement itself,
    // over and over.
    w->m_lineEdit->setText(QStringLiteral("GUARD"));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, "mes \"[GUARD]\";\r\nmes \"[GUARD]\";\r\nmes \"Hi\";\r\n");
}

TEST_F(Navigation, NonAsciiTitleIsFoundInOtherCase) {
    // UTF-8, whatever the system's page is (windows-1252 on most Windows machines).
    setSetting(kProgramKey, "CodePage", "UTF-8");
    load("mes \"[\xD0\xA1\xD1\x82\xD1\x80\xD0\xB0\xD0\xB6]\";\r\nmes "
         "\"[\xD0\xA1\xD0\xA2\xD0\xA0\xD0\x90\xD0\x96]\";\r\nmes \"Hi\";\r\n",
         1);
    // The two titles differ in bytes outside ASCII, so folding only the letters A to Z would miss
    // the second. Both must become the new name.
    w->m_lineEdit->setText(QStringLiteral("Guard"));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, "mes \"[Guard]\";\r\nmes \"[Guard]\";\r\nmes \"Hi\";\r\n");
}

// ---------------------------------------------------------------------------------------------
// Nothing but the current fragment is ever written

TEST_F(Navigation, StepsThatFindNothingKeepWritingIntoTheFragment) {
    const QByteArray script = "L_A:\r\nmes \"Only\";\r\nend;\r\n";
    load(script);
    // Steps in both directions with nowhere to go. None of them may shift the fragment's
    // remembered ends or write anything.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Up);
    EXPECT_EQ(std::string{w->m_view->textView()}, script.toStdString());
    EXPECT_EQ(current(), QStringLiteral("Only"));
    w->m_lineEdit->setText(QStringLiteral("Nur"));
    // The first Down writes the draft and the second finds nothing pending. "Nur" is one byte
    // shorter than "Only", so an end position kept from before the write would take in the closing
    // quote at the next one.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(std::string{w->m_view->textView()}, "L_A:\r\nmes \"Nur\";\r\nend;\r\n");
}

// A key that changes the selection or the caret in the view while an edit is pending.
struct ViewSelectionCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    VEXLOR_NAMED_ROW(ViewSelectionCase)
};

class ViewSelection : public Navigation, public testing::WithParamInterface<ViewSelectionCase> {};

TEST_P(ViewSelection, EnterWritesTheFragmentWhateverTheViewSelected) {
    load(kScript);
    ASSERT_EQ(current(), H);
    w->m_lineEdit->setText(QStringLiteral("Hallo"));
    // The draft is already in the editor when the view gets the focus. The key then changes what
    // the view has selected, and the Enter after it is sent to whichever widget has the focus.
    w->m_view->setFocus();
    QTest::keyClick(w->m_view, GetParam().key, GetParam().mods);
    key(Qt::Key_Return);
    // Where to write comes from the current fragment, not from the view's selection. After Ctrl+A
    // a write over the selection would replace the whole script.
    EXPECT_EQ(std::string{w->m_view->textView()},
              QByteArray(kScript).replace("Hello traveller", "Hallo").toStdString());
    EXPECT_EQ(current(), QStringLiteral("Hallo"));
}

INSTANTIATE_TEST_SUITE_P(Navigation, ViewSelection,
                         testing::Values(ViewSelectionCase{"SelectAll", Qt::Key_A, Qt::ControlModifier},
                                         ViewSelectionCase{"ShiftEnd", Qt::Key_End, Qt::ShiftModifier},
                                         ViewSelectionCase{"ShiftPageDown", Qt::Key_PageDown, Qt::ShiftModifier},
                                         ViewSelectionCase{"Home", Qt::Key_Home, Qt::NoModifier}),
                         testing_support::RowName{});

TEST_F(Navigation, ViewHasNoContextMenuOfItsOwn) {
    load(kScript);
    // A place outside the current fragment, so a right click that chose something there would show
    // in the text at the end.
    const int offset = at("code one") + 2;
    ScriptView& view = *w->m_view;
    const QPoint point(
        static_cast<int>(view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(offset))),
        static_cast<int>(
            view.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(offset))));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &menu);
    // The menu key is a second way to ask for a menu. This event goes to the view itself, while
    // the one for the mouse goes to its viewport.
    QContextMenuEvent keyboardMenu(QContextMenuEvent::Keyboard, QPoint(1, 1), view.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&view, &keyboardMenu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // A right click still ends on the current fragment, and Enter writes only there.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, point);
    w->m_lineEdit->setText(QStringLiteral("Hallo"));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()},
              QByteArray(kScript).replace("Hello traveller", "Hallo").toStdString());
}

TEST_F(Navigation, F5AfterMovingTheCaretKeepsTheFragmentTheEditorHolds) {
    load(kScript);
    w->m_lineEdit->setText(QStringLiteral("Hallo"));
    // The caret now stands in another fragment than the one whose draft the editor holds. The key
    // and the Enter after it must go by the editor's fragment, or "Hallo" would replace the second
    // message.
    w->m_view->setCaretOffset(at("Second message") + 3);
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()},
              QByteArray(kScript).replace("Hello traveller", "Hallo").toStdString());
}

TEST_F(Navigation, WithNoCurrentFragmentEnterWritesNothing) {
    // A title makes the script editable, but Secure mode reaches none.
    const QByteArray script = "mes \"[Guard]\";\r\nend;\r\n";
    load(script);
    // 0 means that no fragment is current, which the rest of the test relies on.
    ASSERT_EQ(w->navigator().current().opening.value, 0);
    w->m_lineEdit->setText(QStringLiteral("typed"));
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    // Selects the first five bytes, up to and including the quote. A selection alone does not make
    // a fragment, so the typed text still has nowhere to go.
    w->m_view->selectRange(0, 5);
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, script.toStdString());
    EXPECT_FALSE(w->session().isDirty());
}

TEST_F(Navigation, LongMessageIsKeptWhole) {
    const QByteArray message(40000, 'x');
    const QByteArray script = "mes \"" + message + "\";\r\nmes \"Next\";\r\n";
    load(script);
    // A QLineEdit takes 32767 characters unless told otherwise. Text cut at that length would
    // differ from the fragment, and the next step would write the shortened version as if the user
    // had edited it.
    EXPECT_EQ(editor().size(), 40000);
    key(Qt::Key_Down);
    EXPECT_EQ(std::string{w->m_view->textView()}, script.toStdString());
    key(Qt::Key_Up);
    // Puts the cursor at the end and drops the selection, so the typed letters are added and do
    // not replace the message.
    w->m_lineEdit->end(false);
    QTest::keyClicks(w->m_lineEdit, QStringLiteral("yz"));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, ("mes \"" + message + "yz\";\r\nmes \"Next\";\r\n").toStdString());
}

TEST_F(Navigation, LineBreakInTheEditorNeverSplitsTheLine) {
    load(kScript);
    // Each break becomes one blank and each double quote a single one. A raw break would cut the
    // script line in two and leave both halves with an unclosed quote.
    w->m_lineEdit->setText(QStringLiteral("one\ntwo\r\"three\""));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()},
              QByteArray(kScript).replace("Hello traveller", "one two 'three'").toStdString());
}

TEST_F(Navigation, RenamingATitleChangesLiteralsOnly) {
    // A mention in a comment comes first and a broken line holds one; code quotes it too.
    load("// old: mes \"[Guard]\";\r\n"
         "mes \"[Guard]\";\r\n"
         "mes \"[Guard]\"; \"\r\n"
         "set .@n$, \"[GUARD]\";\r\n"
         "mes \"Hi\";\r\n",
         1);
    ASSERT_EQ(current(), QStringLiteral("Guard"));
    w->m_lineEdit->setText(QStringLiteral("Wache"));
    key(Qt::Key_Return);
    const std::string text{w->m_view->textView()};
    // Only whole bracketed literals change, in the mes line and in the set line, whatever their
    // case. The comment and the line with the stray quote keep the old name.
    EXPECT_EQ(text, "// old: mes \"[Guard]\";\r\nmes \"[Wache]\";\r\nmes \"[Guard]\"; \"\r\nset .@n$, \"[Wache]\";\r\n"
                    "mes \"Hi\";\r\n");
    EXPECT_EQ(w->m_view->classAt(static_cast<int>(text.find("Wache"))), FragmentClass::Title);
    // Searching from 30 passes the mention in the comment at offset 14 and finds the one in the
    // broken line at 46.
    EXPECT_EQ(w->m_view->classAt(static_cast<int>(text.find("Guard", 30))), FragmentClass::InvalidLine);
    EXPECT_EQ(w->m_view->classAtCaret(), FragmentClass::Title);
    // The offset of the bracket, counted from zero, equals the one-based position of the quote
    // before it, so the two numbers can be compared directly.
    EXPECT_EQ(w->navigator().current().opening.value, static_cast<int>(text.find("[Wache]")));
}

// The status line is told of a rename once the current title stands where the shorter text puts
// it; before, it read past the end of the text and the component aborted the program.
TEST_F(Navigation, RenamingTheLastTitleShorterKeepsTheStatusLineInTheText) {
    load("mes \"Hi\";\r\nmes \"[Dyer Ginedin Rephere]\";\r\nmes \"[Dyer Ginedin Rephere]\";\r\nmes \"[Dyer Ginedin "
         "Rephere]\";\r\n",
         1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Loading lands on "Hi", so three steps reach the last title, on the fourth line (lines count
    // from 0). Its opening position is 78.
    ASSERT_EQ(w->m_view->lineOf(w->navigator().current().opening.value), 3);
    w->m_lineEdit->setText(QStringLiteral("W"));
    // Three shorter titles leave a text of 47 bytes, so the old position 78 lies far beyond its
    // end. The current fragment has to be set again before anything asks for its line.
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{w->m_view->textView()}, "mes \"Hi\";\r\nmes \"[W]\";\r\nmes \"[W]\";\r\nmes \"[W]\";\r\n");
    // The first line takes 11 bytes, so the quote of the first title is at offset 15 and its
    // position is 16.
    EXPECT_EQ(w->navigator().current().opening.value, 16);
    EXPECT_TRUE(w->m_statusLabel->text().startsWith(QStringLiteral("Line 2")))
        << w->m_statusLabel->text().toStdString();
}

TEST_F(Navigation, RectangularSelectionIsNeverReadPastItsRange) {
    load(kScript);
    ScriptView& view = *w->m_view;
    // Ctrl (or Alt) with the mouse makes a rectangular selection in the component.
    view.SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE,
                       static_cast<unsigned long>(QsciScintillaBase::SC_SEL_RECTANGLE));
    // Spans a block from the first message's line to the second's, so the selection is made of
    // several pieces when the next call is made.
    view.SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(at("Second")),
                       static_cast<long>(at("Hello")));
    // The second argument is a length. Selecting has to leave the rectangular mode first, or the
    // same two ends would again describe a block.
    view.selectRange(at("Hello"), 5);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE), 0);
    EXPECT_EQ(current(), QStringLiteral("Hello"));
    // Only "Hello" is selected in the view, yet the whole message is replaced, as the fragment's
    // ends decide.
    w->m_lineEdit->setText(QStringLiteral("Hallo"));
    key(Qt::Key_Return);
    EXPECT_EQ(std::string{view.textView()}, QByteArray(kScript).replace("Hello traveller", "Hallo").toStdString());
}

// ---------------------------------------------------------------------------------------------
// What the view shows of the current fragment

TEST_F(Navigation, StepShowsTheFragmentWithItsLineAndLinesAroundIt) {
    QByteArray script;
    for (int i = 0; i < 60; ++i)
        script += "mes \"Line " + QByteArray::number(i) + "\";\r\n";
    // A line with two fragments. The second begins after more than 300 characters, far to the
    // right of what the view can show unscrolled.
    script += "\tmes \"" + QByteArray(300, 'x') + "\",\"End of a long line\";\r\n";
    for (int i = 0; i < 60; ++i)
        script += "mes \"After " + QByteArray::number(i) + "\";\r\n";
    load(script);
    ScriptView& view = *w->m_view;
    const auto line = [&] {
        return view.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                  static_cast<unsigned long>(view.selectionStartOffset()));
    };
    const auto context = [&] {
        const long first = view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = view.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        return std::pair{line() - first, first + shown - 1 - line()};
    };
    // A short line shows from its first column.
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Line 40"));
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    EXPECT_GE(context().first, 3);
    EXPECT_GE(context().second, 3);
    // The end of a long line shows from the fragment's start, with its line and context.
    for (int i = 0; i < 21; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(current(), QStringLiteral("End of a long line"));
    EXPECT_GT(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    const long startX = view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                           static_cast<long>(view.selectionStartOffset()));
    EXPECT_GE(startX, 0);
    // The start must lie in the left half, so that there is room to read the fragment and not just
    // its first letters at the right edge.
    EXPECT_LT(startX, view.viewport()->width() / 2);
    EXPECT_GE(context().first, 3);
    EXPECT_GE(context().second, 3);
    // Back on a short line, the view goes back to the first column.
    key(Qt::Key_Down);
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);

    // Wrapped, the long line's end shows with lines of context around its display line.
    w->findChild<QAction*>(QStringLiteral("mnu_WrapLines"))->trigger();
    key(Qt::Key_Up);
    ASSERT_EQ(current(), QStringLiteral("End of a long line"));
    const long shownLine =
        view.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line()))
        + view.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, static_cast<unsigned long>(line())) - 1;
    const long first = view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long shown = view.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    // Wrapped text has nothing to the right, so a sideways scroll left over from before would only
    // hide the beginnings of lines.
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    EXPECT_GE(shownLine - first, 3);
    EXPECT_GE(first + shown - 1 - shownLine, 3);
}

// ---------------------------------------------------------------------------------------------
// Search

class Search : public Navigation {
protected:
    // Null while no dialog is open. Ask again after anything that may close it, as a pointer kept
    // from before may no longer be good.
    SearchDialog* dialog() const { return static_cast<SearchDialog*>(w->search().dialog()); }
    void openDialog() { key(Qt::Key_F, Qt::ControlModifier); }
};

TEST_F(Search, FindsForwardAndBackwardWithoutWrapping) {
    load(kScript);
    w->search().find(QStringLiteral("message"), true);
    EXPECT_EQ(current(), S);
    EXPECT_EQ(w->session().lastSearch(), QStringLiteral("message"));
    // The hit is marked in the editor, while the view keeps the whole fragment selected, as it
    // does after a step.
    EXPECT_EQ(w->m_lineEdit->selectedText(), QStringLiteral("message"));
    EXPECT_EQ(prompter.beeps, 0);
    // No further hit forward: a beep, the cursor back, the fragment kept.
    const int cursor = w->navigator().searchStart().value;
    w->search().find(QStringLiteral("message"), true);
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_EQ(w->navigator().searchStart().value, cursor);
    EXPECT_EQ(current(), S);
    // After a miss the editor selects its whole text again, not the earlier hit.
    EXPECT_EQ(w->m_lineEdit->selectedText(), S);
    // Backward from the first message there is nothing either.
    w->search().find(QStringLiteral("e"), false);
    EXPECT_EQ(current(), H);
    w->search().find(QStringLiteral("e"), false);
    // The only text before the first message is a title, which mode 0 does not reach, and the
    // search does not wrap. The count has run on from the earlier miss.
    EXPECT_EQ(prompter.beeps, 2);
    EXPECT_EQ(current(), H);
}

TEST_F(Search, IgnoresCaseAndSkipsWhatTheModeDoesNotReach) {
    load(kScript);
    w->search().find(QStringLiteral("gate"), true);
    EXPECT_EQ(current(), T);
    EXPECT_EQ(w->m_lineEdit->selectedText(), QStringLiteral("GATE"));
    // In the script, but only in a title or a code string: the scan ends in a beep.
    w->navigator().moveTo(OneBasedQuotePosition{0});
    // Sends the cursor before the first fragment, so the search covers the whole script. A beep
    // then cannot be put down to having started too late.
    w->navigator().setSearchStart(OneBasedQuotePosition{0});
    w->search().find(QStringLiteral("code"), true);
    EXPECT_EQ(prompter.beeps, 1);
    // Nowhere at all: a beep and the last search untouched.
    w->search().find(QStringLiteral("zebra"), true);
    EXPECT_EQ(prompter.beeps, 2);
    // The two misses differ: "code" is in the script, so the scan begins and the word is kept as
    // the last search; "zebra" is nowhere, and the last search is left alone.
    EXPECT_EQ(w->session().lastSearch(), QStringLiteral("code"));
}

TEST_F(Search, TitlesAreSearchedWithoutTheirBrackets) {
    load(kScript, 1);
    w->navigator().setSearchStart(OneBasedQuotePosition{0});
    // The script is full of closing brackets, but a title is compared as it is selected, without
    // them, so none matches.
    w->search().find(QStringLiteral("]"), true);
    EXPECT_EQ(prompter.beeps, 1);
    // The miss has put the cursor back to 0, so this search finds the first title.
    w->search().find(QStringLiteral("uar"), true);
    EXPECT_EQ(current(), G);
}

TEST_F(Search, BackwardFromCursorZeroMissesAtOnce) {
    load(kScript);
    w->navigator().setSearchStart(OneBasedQuotePosition{0});
    // The word is in the script, but nothing lies before 0. The search must not go round to the
    // end to find it.
    w->search().find(QStringLiteral("Hello"), false);
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_EQ(w->navigator().searchStart().value, 0);
}

TEST_F(Search, DialogKeysAndF3) {
    load(kScript);
    openDialog();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral(" Search"));
    EXPECT_EQ(dialog()->parentWidget(), nullptr);
    EXPECT_EQ(dialog()->m_nextButton->text(), QStringLiteral("Next"));
    // A twip is 1/1440 inch, so at 96 dots per inch the dialog measures 230 by 39 pixels.
    // Converting through the window keeps the check right at other densities.
    EXPECT_EQ(dialog()->size(), QSize(twipsToPixelsX(*w, 3450), twipsToPixelsY(*w, 585)));
    // Enter with an empty box does nothing.
    QTest::keyClick(dialog()->m_searchText, Qt::Key_Return);
    EXPECT_EQ(current(), H);
    dialog()->m_searchText->setText(QStringLiteral("e"));
    QTest::keyClick(dialog()->m_searchText, Qt::Key_Return);
    // The search begins after the current fragment, so "Hello traveller" is not found again
    // although it holds an "e", and "code one" is out of the mode's reach.
    EXPECT_EQ(current(), S);
    EXPECT_NE(dialog(), nullptr);
    // Escape closes it and sends the user to the editor.
    QTest::keyClick(dialog()->m_searchText, Qt::Key_Escape);
    EXPECT_EQ(w->search().dialog(), nullptr);
    EXPECT_EQ(w->focusWidget(), w->m_lineEdit);
    // Escape in the editor after a hit shows the found fragment's own text.
    w->m_lineEdit->setText(QStringLiteral("draft"));
    key(Qt::Key_Escape);
    // A hit makes the found fragment's text the undo text, so Escape does not bring back that of
    // the fragment left behind.
    EXPECT_EQ(editor(), S);

    key(Qt::Key_F3);
    // The only "e" in this message is the capital in "GATE": F3 repeats the last search with case
    // ignored, as the dialog does.
    EXPECT_EQ(current(), T);
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(current(), S);
}

TEST_F(Search, F3WithoutAPreviousSearchOpensTheDialog) {
    load(kScript);
    // Emptied on purpose, so that F3 has nothing to repeat and must ask.
    w->session().setLastSearch(QString());
    key(Qt::Key_F3);
    ASSERT_NE(dialog(), nullptr);
    // Next with an empty box steps to the next reachable fragment and empties the last search.
    w->session().setLastSearch(QStringLiteral("x"));
    // The button with an empty box acts as a plain step, while Enter in an empty box does nothing.
    // It also stores the empty text, which replaces the "x" set above.
    dialog()->m_nextButton->click();
    EXPECT_EQ(current(), S);
    EXPECT_TRUE(w->session().lastSearch().isEmpty());
    // The editor receiving the focus closes the dialog.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // The focus event is sent by hand, so the test does not depend on how the platform passes the
    // focus between windows.
    QApplication::sendEvent(w->m_lineEdit, &focusIn);
    // Lets a close that was put off until the event loop runs take effect before the check.
    QApplication::processEvents();
    EXPECT_EQ(w->search().dialog(), nullptr);
}

TEST_F(Search, LeavingTheDialogWindowClosesIt) {
    load(kScript);
    openDialog();
    ASSERT_NE(dialog(), nullptr);
    // Stands in for the user going to another window, which the test cannot bring about reliably.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(dialog(), &deactivate);
    QApplication::processEvents();
    EXPECT_EQ(w->search().dialog(), nullptr);
    EXPECT_EQ(w->focusWidget(), w->m_lineEdit);
}

TEST_F(Search, DialogHidesNeitherTheCurrentLineNorTheEditor) {
    QByteArray script;
    for (int i = 0; i < 80; ++i)
        script += "mes \"Line " + QByteArray::number(i) + " of the script\";\r\n";
    load(script);
    for (int start : {0, 5, 40}) {
        for (int i = 0; i < start; ++i)
            key(Qt::Key_Down);
        openDialog();
        ASSERT_NE(dialog(), nullptr);
        const QRect dialogRect = dialog()->frameGeometry();
        // Both rectangles are brought to screen coordinates, as the dialog is a window of its own
        // and shares no origin with the view.
        const QRect lineRect(w->m_view->viewport()->mapToGlobal(w->m_view->selectionLineRect().topLeft()),
                             w->m_view->selectionLineRect().size());
        EXPECT_FALSE(dialogRect.intersects(lineRect)) << start;
        EXPECT_FALSE(dialogRect.intersects(QRect(w->m_lineEdit->mapToGlobal(QPoint(0, 0)), w->m_lineEdit->size())))
            << start;
        // Where it was, it stays for the next search.
        const QPoint at = dialog()->pos();
        dialog()->m_searchText->setText(QStringLiteral("Line"));
        QTest::keyClick(dialog()->m_searchText, Qt::Key_Return);
        // The hit has moved the current line, but the dialog must not jump after it while the user
        // is pressing Enter again and again.
        EXPECT_EQ(dialog()->pos(), at);
        w->search().returnToEditor();
        openDialog();
        EXPECT_EQ(dialog()->pos(), at);
        w->search().returnToEditor();
    }
}

TEST_F(Search, MenuCommandOpensTheDialogAtTheCurrentFragment) {
    load(kScript);
    w->session().setLastSearch(QStringLiteral("gate"));
    w->findChild<QAction*>(QStringLiteral("mnu_Search"))->trigger();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->m_searchText->text(), QStringLiteral("gate"));
    // The last search is filled in and selected, so typing replaces it and Enter repeats it.
    EXPECT_EQ(dialog()->m_searchText->selectedText(), QStringLiteral("gate"));
    // Opening the dialog sets the search cursor to the current fragment, so a search goes on from
    // what the user sees.
    EXPECT_EQ(w->navigator().searchStart().value, w->navigator().current().opening.value);
    dialog()->m_closeButton->click();
    EXPECT_EQ(w->search().dialog(), nullptr);
}

} // namespace
