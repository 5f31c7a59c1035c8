/*
 * Drives the script editor's main window with simulated keys, clicks and menu triggers to check
 * what becomes of text typed in the line editor but not yet entered. A fixture loads a small
 * script and types over one fragment; the tests then act on the window and compare the view text,
 * the file on disk, the session's dirty flag and the recorded prompts. Two parameterized suites
 * take their rows from tables of lambdas: one for actions that must keep the typed text, one for
 * shortcuts crossed with focus places. Answers for prompts and file dialogs have to be queued
 * before the action that raises them.
 */
#include "guitestsupport.h"
#include "qtprinters.h"

#include "gui/editing/searchdialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// One title in brackets and four spoken lines. Tests search for words found in just one of them
// ("goes", "friend", "Pass", "Who"), so a new line that repeats such a word could change which
// fragment a search or click lands on.
const QByteArray kScript =
    "mes \"[Guard]\";\nmes \"Halt!\";\nmes \"Who goes there?\";\nmes \"Pass, friend.\";\nclose;\n";
const QString kTyped = QStringLiteral("Alto");

class PendingEdit : public testing::Test, public WindowFixture {
public:
    // Null until loadAndType() or the test itself opens a script; the helpers below dereference it
    // without a check.
    Principal* w = nullptr;

    // The script loaded on "Halt!", with a translation typed over it and not yet entered.
    void loadAndType() {
        // The code page is set before the window opens, so that the script is read with a known
        // page whatever an earlier setting was.
        setSetting(kProgramKey, "CodePage", "windows-1252");
        w = &open(QStringLiteral("s.txt"), kScript);
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        // Prompts raised while opening are dropped here, so asked() and the prompt checks later
        // see only what the tested action caused.
        prompter.prompts.clear();
        ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Halt!"));
        // No selectAll() is needed: the fragment just loaded is replaced by the first key, which
        // the next assertion confirms. Text typed after a Down key elsewhere does select first.
        QTest::keyClicks(w->m_lineEdit, kTyped);
        ASSERT_EQ(w->m_lineEdit->text(), kTyped);
    }

    std::string view() const { return std::string{w->m_view->textView()}; }
    // Looks for the whole statement, not just the word, so the text must sit inside its quotes
    // with the syntax around it intact. The line ending is left out, because the view uses CRLF
    // where the test script has LF.
    bool inView() const { return view().find("mes \"Alto\";") != std::string::npos; }
    bool onDisk() const { return read(QStringLiteral("s.txt")).contains("mes \"Alto\";"); }
    int offsetOf(const char* needle) const { return static_cast<int>(view().find(needle)); }

    // Clicks on the second character of the needle's first occurrence. The needle must be present
    // and scrolled into sight, because the point is computed from the current scroll position and
    // sent to the viewport.
    void click(const char* needle, Qt::MouseButton button) {
        ScriptView& v = *w->m_view;
        // Scintilla counts positions in bytes, as find() on the view's std::string does, so the
        // offset needs no conversion. It travels as the second message argument; the first is
        // unused and stays 0.
        const auto offset = static_cast<long>(offsetOf(needle) + 1);
        const int x = static_cast<int>(v.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, offset));
        const int y = static_cast<int>(v.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, offset));
        // The point Scintilla returns is the top left corner of the character, so a small shift
        // right and down puts the click inside it and not on its edge.
        QTest::mouseClick(v.viewport(), button, Qt::NoModifier, QPoint(x + 1, y + 2));
    }

    // The cast is unchecked, but a null pointer stays null, so callers can test whether the dialog
    // has been created.
    SearchDialog* dialog() const { return static_cast<SearchDialog*>(w->search().dialog()); }
    // Compares whole prompt texts, not parts of them.
    bool asked(const QString& text) const { return prompter.texts().contains(text); }
};

struct LossCase {
    const char* name;
    // Performs the action under test on a window that already holds the typed text; answers it
    // needs are queued inside it.
    std::function<void(PendingEdit&)> act;
    // What must hold afterwards; the typed text is always in the view or the file.
    std::function<void(PendingEdit&)> check;
    VEXLOR_NAMED_ROW(LossCase)
};

class PendingEditPaths : public PendingEdit, public testing::WithParamInterface<LossCase> {};

// Whatever moves away from a fragment, reloads, saves or closes writes the typed text into its
// fragment first, as Down does.
TEST_P(PendingEditPaths, TypedTextIsWrittenFirst) {
    const LossCase& c = GetParam();
    loadAndType();
    c.act(*this);
    QApplication::processEvents();
    // Either place will do, because an action may save, reload or only write into the view. view()
    // is also called after cases that close the window, so the window object has to outlive its
    // closing.
    EXPECT_TRUE(inView() || onDisk()) << view();
    c.check(*this);
}

// These must equal the program's prompts character for character, including the "?." at the end of
// the first.
const QString kSaveBeforeExit = QStringLiteral("Save before exit?.");
const QString kSaveBeforeOpen = QStringLiteral("Save current changes before continue?");

// For actions that write the text into its fragment without saving: the change must be visible and
// still count as unsaved.
void inViewAndDirty(PendingEdit& t) {
    EXPECT_TRUE(t.inView());
    EXPECT_TRUE(t.w->session().isDirty());
}

INSTANTIATE_TEST_SUITE_P(
    Window, PendingEditPaths,
    testing::Values(
        LossCase{"SaveThenExit",
                 [](PendingEdit& t) {
                     // Saving has to take in the pending text and clear the dirty flag; otherwise
                     // closing would ask again, which the check rules out.
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_S, Qt::ControlModifier);
                     EXPECT_TRUE(t.w->close());
                 },
                 [](PendingEdit& t) {
                     EXPECT_TRUE(t.onDisk());
                     EXPECT_FALSE(t.asked(kSaveBeforeExit));
                 }},
        LossCase{"Exit",
                 [](PendingEdit& t) {
                     t.prompter.answers = {PromptAnswer::Yes};
                     EXPECT_TRUE(t.w->close());
                 },
                 [](PendingEdit& t) {
                     EXPECT_TRUE(t.asked(kSaveBeforeExit));
                     EXPECT_TRUE(t.onDisk());
                 }},
        LossCase{"EarlierEditThenExit",
                 [](PendingEdit& t) {
                     // Down enters "Alto" and moves to "Who goes there?", so closing meets one
                     // edit already written and one still pending. The check here looks for the
                     // second; the shared test covers the first.
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_Down);
                     t.w->m_lineEdit->selectAll();
                     QTest::keyClicks(t.w->m_lineEdit, QStringLiteral("Quien va"));
                     t.prompter.answers = {PromptAnswer::Yes};
                     EXPECT_TRUE(t.w->close());
                 },
                 [](PendingEdit& t) { EXPECT_TRUE(t.read(QStringLiteral("s.txt")).contains("mes \"Quien va\";")); }},
        LossCase{"LeftClick", [](PendingEdit& t) { t.click("Pass", Qt::LeftButton); },
                 [](PendingEdit& t) {
                     inViewAndDirty(t);
                     EXPECT_EQ(t.w->m_lineEdit->text(), QStringLiteral("Pass, friend."));
                 }},
        LossCase{"RightClick", [](PendingEdit& t) { t.click("Who", Qt::RightButton); }, inViewAndDirty},
        LossCase{"MiddleClick", [](PendingEdit& t) { t.click("Pass", Qt::MiddleButton); }, inViewAndDirty},
        LossCase{"SearchHit",
                 [](PendingEdit& t) {
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_F, Qt::ControlModifier);
                     ASSERT_NE(t.dialog(), nullptr);
                     t.dialog()->m_searchText->setText(QStringLiteral("friend"));
                     QTest::keyClick(t.dialog()->m_searchText, Qt::Key_Return);
                 },
                 [](PendingEdit& t) {
                     inViewAndDirty(t);
                     EXPECT_EQ(t.w->m_lineEdit->text(), QStringLiteral("Pass, friend."));
                 }},
        LossCase{"F3",
                 [](PendingEdit& t) {
                     // Sets the search term directly, so the key works without the dialog.
                     // Starting from "Halt!", the next match for "goes" is the line right after
                     // it.
                     t.w->session().setLastSearch(QStringLiteral("goes"));
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_F3);
                 },
                 [](PendingEdit& t) { EXPECT_EQ(t.w->m_lineEdit->text(), QStringLiteral("Who goes there?")); }},
        LossCase{"ShiftF3",
                 [](PendingEdit& t) {
                     // Two steps down reach "Pass, friend.", and the first of them enters "Alto".
                     // Searching backwards from there for "goes" must write "Pasa" first and then
                     // stop one fragment earlier.
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_Down);
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_Down);
                     t.w->m_lineEdit->selectAll();
                     QTest::keyClicks(t.w->m_lineEdit, QStringLiteral("Pasa"));
                     t.w->session().setLastSearch(QStringLiteral("goes"));
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_F3, Qt::ShiftModifier);
                 },
                 [](PendingEdit& t) {
                     EXPECT_NE(t.view().find("mes \"Pasa\";"), std::string::npos);
                     EXPECT_EQ(t.w->m_lineEdit->text(), QStringLiteral("Who goes there?"));
                 }},
        LossCase{"OpenTheSameFile",
                 [](PendingEdit& t) {
                     // The file must be saved before it is read again. Were it read first, the
                     // view would show "Halt!" once more, so the check asks for the text in both
                     // places.
                     t.prompter.answers = {PromptAnswer::Yes};
                     t.dialogs.answers = {t.path(QStringLiteral("s.txt"))};
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_O, Qt::ControlModifier);
                 },
                 [](PendingEdit& t) {
                     EXPECT_TRUE(t.asked(kSaveBeforeOpen));
                     EXPECT_TRUE(t.onDisk());
                     EXPECT_TRUE(t.inView());
                 }},
        LossCase{"GlsImportRefused",
                 [](PendingEdit& t) {
                     // The second row has no colon, which makes the whole import fail. The valid
                     // row "1:Uno" must not be applied either, so the editor still shows "Alto",
                     // now written into the script.
                     t.write(QStringLiteral("s.gls"), "1:Uno\nno colon\n");
                     t.dialogs.answers = {t.path(QStringLiteral("s.gls"))};
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_I, Qt::ControlModifier);
                 },
                 [](PendingEdit& t) {
                     inViewAndDirty(t);
                     EXPECT_EQ(t.w->m_lineEdit->text(), kTyped);
                 }},
        LossCase{"GlsExport",
                 [](PendingEdit& t) {
                     t.dialogs.answers = {t.path(QStringLiteral("s.gls"))};
                     QTest::keyClick(t.w->m_lineEdit, Qt::Key_E, Qt::ControlModifier);
                 },
                 [](PendingEdit& t) {
                     // The exported row already carries the pending text. Only the GLS file is
                     // written, so the script itself remains dirty.
                     EXPECT_TRUE(t.read(QStringLiteral("s.gls")).startsWith("1:Alto\r\n"));
                     inViewAndDirty(t);
                 }},
        LossCase{"PoImport",
                 [](PendingEdit& t) {
                     // The catalogue translates only "Pass, friend.", so finding "Alto" in the
                     // file as well proves that it came from the editor and not from the import.
                     t.write(QStringLiteral("s.po"),
                             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "msgctxt \"s.txt\"\nmsgid \"Pass, friend.\"\nmsgstr \"Pasa, amigo.\"\n");
                     t.dialogs.answers = {t.path(QStringLiteral("s.po"))};
                     t.w->findChild<QAction*>(QStringLiteral("mnu_ImportPo"))->trigger();
                 },
                 [](PendingEdit& t) {
                     EXPECT_TRUE(t.read(QStringLiteral("s.txt")).contains("mes \"Pasa, amigo.\";"))
                         << t.prompter.texts().join(QLatin1Char('|')).toStdString();
                     EXPECT_TRUE(t.onDisk());
                 }},
        LossCase{"CodePage",
                 [](PendingEdit& t) {
                     t.prompter.answers = {PromptAnswer::Yes};
                     t.w->findChild<QAction*>(QStringLiteral("mnu_CodePage_windows-1251"))->trigger();
                 },
                 [](PendingEdit& t) {
                     EXPECT_TRUE(t.asked(kSaveBeforeOpen));
                     EXPECT_TRUE(t.onDisk());
                     EXPECT_EQ(t.setting("CodePage"), "windows-1251");
                 }}),
    RowName{});

// A page the script does not read in, and Cancel in the choice of one it does: the page in use,
// the script, its edits and the editor stay as they were.
TEST_F(PendingEdit, CancelledCodePageChoiceKeepsEverything) {
    setSetting(kProgramKey, "CodePage", "windows-1252");
    // The lone byte E9 is "é" in windows-1252, but in UTF-8 it starts a sequence that the
    // following quote cannot continue. That makes UTF-8 a page this script does not read in.
    w = &open(QStringLiteral("s.txt"), "mes \"Caf\xE9\";\nmes \"Bye\";\n");
    QTest::keyClicks(w->m_lineEdit, kTyped);
    prompter.answers = {PromptAnswer::No};
    w->findChild<QAction*>(QStringLiteral("mnu_CodePage_UTF-8"))->trigger();
    ASSERT_EQ(prompter.codePageQuestions.size(), 1u);
    EXPECT_EQ(setting("CodePage"), "windows-1252");
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("mnu_CodePage_windows-1252"))->isChecked());
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("mnu_CodePage_UTF-8"))->isChecked());
    EXPECT_EQ(w->session().codePageSetting(), QStringLiteral("windows-1252"));
    EXPECT_TRUE(w->session().hasEditable());
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_EQ(view(), "mes \"Alto\";\r\nmes \"Bye\";\r\n");
    EXPECT_EQ(w->m_lineEdit->text(), kTyped);
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    // And it still saves in the page it was read in.
    QTest::keyClick(w->m_lineEdit, Qt::Key_S, Qt::ControlModifier);
    // Eleven bytes are exactly the first statement: four for "mes" and the space, six for the
    // quoted word, one for the semicolon.
    EXPECT_EQ(read(QStringLiteral("s.txt")).left(11), QByteArray("mes \"Alto\";"));
}

// A click with a title rename pending: the rename goes everywhere, and the view stays where the
// user clicked, though the rename makes the title's first place current on its way.
TEST_F(PendingEdit, ClickAfterAPendingRenameStaysWhereTheUserLooked) {
    QByteArray script = "mes \"[Guard]\";\n";
    for (int i = 0; i < 120; ++i)
        script += "mes \"Line " + QByteArray::number(i) + "\";\n";
    script += "mes \"[Guard]\";\nmes \"Last words\";\n";
    setSetting(kProgramKey, "NavMode", "1");
    w = &open(QStringLiteral("s.txt"), script);
    // From the first title, past the 120 lines, to the second one.
    for (int i = 0; i < 121; ++i)
        QTest::keyClick(w->m_lineEdit, Qt::Key_Down);
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Guard"));
    const int firstLine = w->m_view->scroll().firstLine;
    // Guards the test itself: unless the view has scrolled well down, a jump back to the first
    // title would not show in the final comparison.
    ASSERT_GT(firstLine, 50);
    w->m_lineEdit->selectAll();
    QTest::keyClicks(w->m_lineEdit, QStringLiteral("Wache"));
    // "Last words" is the line right below the second title, so it can be clicked without
    // scrolling.
    click("Last words", Qt::LeftButton);
    EXPECT_EQ(view().find("[Guard]"), std::string::npos);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("Last words"));
    EXPECT_EQ(w->m_view->scroll().firstLine, firstLine);
}

// Escape throws the typed text away on purpose; nothing else does.
TEST_F(PendingEdit, EscapeAloneThrowsItAway) {
    // The typed text is still only in the editor here, so Escape has nothing to undo in the
    // script, and the session must come out clean.
    loadAndType();
    QTest::keyClick(w->m_lineEdit, Qt::Key_Escape);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("Halt!"));
    EXPECT_FALSE(inView());
    EXPECT_FALSE(w->session().isDirty());
    // A screen reader reads what the editor shows.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w->m_lineEdit);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Halt!"));
}

// ---------------------------------------------------------------------------------------------
// Keys

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    // Tells from the recorded dialogs, prompts or focus whether the command ran, since the key
    // press itself reports nothing.
    std::function<bool(PendingEdit&)> ran;
    VEXLOR_NAMED_ROW(ShortcutCase)
};

struct FocusCase {
    const char* name;
    // May create the control it returns, as the search dialog row does, so it runs before the
    // event filter is installed.
    std::function<QWidget*(PendingEdit&)> target;
    VEXLOR_NAMED_ROW(FocusCase)
};

class Shortcuts : public PendingEdit, public testing::WithParamInterface<std::tuple<ShortcutCase, FocusCase>> {};

// Takes every Ctrl+letter for the control it watches, as a line edit takes Ctrl+E for End with
// X11's key bindings: the menu's shortcut then never fires, and the key arrives as a key press.
class ClaimsCtrlKeys final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt offers a key to the focused control as ShortcutOverride before it looks for a
        // shortcut. Accepting the event turns the key into an ordinary press, and returning true
        // keeps the control from deciding otherwise. Ctrl combined with another modifier passes
        // through.
        if (event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Each command's shortcut reaches it from the line editor, the view and the search dialog,
// also where the control has a meaning of its own for the key (Ctrl+E is End in a line edit).
TEST_P(Shortcuts, ReachTheirCommandWhereverTheFocusIs) {
    const auto& [shortcut, focus] = GetParam();
    loadAndType();
    // Escape drops the typed text, so the script is clean and Open reaches its file dialog without
    // a question about saving first.
    QTest::keyClick(w->m_lineEdit, Qt::Key_Escape);
    QWidget* target = focus.target(*this);
    ASSERT_NE(target, nullptr);
    ClaimsCtrlKeys claims;
    target->installEventFilter(&claims);
    // Cancel stops a command at its first question; for the GLS import, that question is itself
    // the proof that the command ran.
    prompter.answers = {PromptAnswer::Cancel};
    // Used only in the failure message, to show how many file dialogs the key press opened.
    const std::size_t requests = dialogs.requests.size();
    QTest::keyClick(target, shortcut.key, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(shortcut.ran(*this)) << prompter.texts().join(QLatin1Char('|')).toStdString() << " "
                                     << dialogs.requests.size() - requests;
}

INSTANTIATE_TEST_SUITE_P(
    Window, Shortcuts,
    testing::Combine(
        testing::Values(
            ShortcutCase{"CreateGls", Qt::Key_E,
                         [](PendingEdit& t) {
                             return !t.dialogs.requests.empty()
                                 && t.dialogs.requests.back().filter.startsWith(QStringLiteral("GLS"));
                         }},
            ShortcutCase{"ImportGls", Qt::Key_I,
                         [](PendingEdit& t) {
                             return !t.prompter.prompts.empty()
                                 && t.prompter.texts().last().startsWith(QStringLiteral("This process replace"));
                         }},
            ShortcutCase{"Save", Qt::Key_S,
                         [](PendingEdit& t) {
                             return !t.prompter.prompts.empty()
                                 && t.prompter.texts().last().startsWith(QStringLiteral("File saved!"));
                         }},
            ShortcutCase{"Open", Qt::Key_O,
                         [](PendingEdit& t) {
                             return !t.dialogs.requests.empty()
                                 && t.dialogs.requests.back().filter.startsWith(QStringLiteral("Npcs"));
                         }},
            ShortcutCase{"Search", Qt::Key_F,
                         [](PendingEdit& t) {
                             return t.dialog() != nullptr && QApplication::focusWidget() == t.dialog()->m_searchText;
                         }}),
        testing::Values(FocusCase{"Editor", [](PendingEdit& t) -> QWidget* { return t.w->m_lineEdit; }},
                        FocusCase{"View", [](PendingEdit& t) -> QWidget* { return t.w->m_view; }},
                        FocusCase{"SearchDialog",
                                  [](PendingEdit& t) -> QWidget* {
                                      t.w->search().openDialog();
                                      return t.dialog() != nullptr ? t.dialog()->m_searchText : nullptr;
                                  }})),
    [](const testing::TestParamInfo<std::tuple<ShortcutCase, FocusCase>>& info) {
        // Joins both row names, giving for example "SaveFromView"; five commands and three focus
        // places make fifteen tests.
        return std::string(std::get<0>(info.param).name) + "From" + std::get<1>(info.param).name;
    });

// Alt and a letter opens one item of a menu only when no two of its items share the letter.
TEST_F(PendingEdit, AccessKeysAreDistinctWithinEachMenu) {
    loadAndType();
    // A std::function and not auto, because the lambda calls itself through the captured reference
    // to go down into submenus.
    const std::function<void(const QString&, const QList<QAction*>&)> check =
        [&check](const QString& where, const QList<QAction*>& items) {
            // A fresh set for each call, so a letter may be used again in another menu or submenu.
            std::set<QChar> keys;
            for (QAction* item : items) {
                const QString text = item->text();
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                // Items without an ampersand, or with one as the last character, have no access
                // key and are skipped. Letters are compared in lower case, so "&Save" and "re&set"
                // would clash on "s".
                if (amp >= 0 && amp + 1 < text.size()) {
                    EXPECT_TRUE(keys.insert(text.at(amp + 1).toLower()).second)
                        << where.toStdString() << ": " << text.toStdString();
                }
                if (item->menu() != nullptr)
                    check(item->menu()->objectName(), item->menu()->actions());
            }
        };
    check(QStringLiteral("menu bar"), w->menuBar()->actions());
}

} // namespace
