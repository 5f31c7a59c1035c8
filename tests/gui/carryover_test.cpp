#include "guitestsupport.h"

#include "common/mergeinput.h"
#include "gui/exchange/carryover.h"
#include "gui/session/reviewmarks.h"

#include "core/merge/scriptmerge.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// The old version, its translation and the new version. Upstream changed the code of a
// translated line (10 became 100), fixed a typo under a translation ("loose") and added a text;
// the lines between keep the changes apart.
const QByteArray kOld =
    "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
    "\tmes \"[Guard]\";\r\n"
    "\tif (Zeny < 10) mes \"You are poor.\";\r\n"
    "\tnext;\r\n"
    "\tmes \"Note: \" + \"Do not loose your way.\";\r\n"
    "\tnext;\r\n"
    "\tclose;\r\n"
    "}\r\n";
const QByteArray kTranslated =
    "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
    "\tmes \"[Guardia]\";\r\n"
    "\tif (Zeny < 10) mes \"Eres pobre, caf\xE9.\";\r\n"
    "\tnext;\r\n"
    "\tmes \"Nota: \" + \"No pierdas el camino.\";\r\n"
    "\tnext;\r\n"
    "\tclose;\r\n"
    "}\r\n";
const QByteArray kNew =
    "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
    "\tmes \"[Guard]\";\r\n"
    "\tif (Zeny < 100) mes \"You are poor.\";\r\n"
    "\tnext;\r\n"
    "\tmes \"Note: \" + \"Do not lose your way.\";\r\n"
    "\tnext;\r\n"
    "\tmes \"The gate closes at dusk.\";\r\n"
    "\tclose;\r\n"
    "}\r\n";

class CarryOverTest : public testing::Test, public WindowFixture {
protected:
    Principal* w = nullptr;
    QString m_page;

    Principal& load(const QByteArray& translated = kTranslated, const char* page = "windows-1252") {
        m_page = QString::fromLatin1(page);
        setSetting(kProgramKey, "CodePage", page);
        w = &open(QStringLiteral("guard.txt"), translated);
        prompter.prompts.clear();
        return *w;
    }
    void carryOver(const QByteArray& old = kOld, const QByteArray& fresh = kNew) {
        dialogs.answers = {write(QStringLiteral("old.txt"), old), write(QStringLiteral("new.txt"), fresh)};
        w->findChild<QAction*>(QStringLiteral("mnu_CarryOver"))->trigger();
    }
    // What the merge makes of the three, as the window reads them.
    ScriptMerge expected(const QByteArray& translated, const QByteArray& old = kOld, const QByteArray& fresh = kNew) {
        const CommandLists lists = w->session().commandLists();
        const MergeInputResult base = mergeInputFromBytes(old, m_page, lists);
        const MergeInputResult theirs = mergeInputFromBytes(fresh, m_page, lists);
        const MergeInputResult ours = mergeInputFromBytes(translated, m_page, lists);
        EXPECT_TRUE(base.input && theirs.input && ours.input);
        if (!base.input || !theirs.input || !ours.input)
            return {};
        return mergeScripts(base.input->lines, ours.input->lines, theirs.input->lines,
                            MergeLabels{"guard.txt", "new.txt"});
    }
    QString status() const { return w->m_statusLabel->text(); }
    QLabel* reviewLabel() const { return child<QLabel>("lblReviewSource"); }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w->m_lineEdit, static_cast<Qt::Key>(k), modifiers);
    }
    std::string viewText() const { return std::string(w->m_view->textView()); }
};

TEST_F(CarryOverTest, ShowsTheMergeAsAnUnsavedChangeAndSavesItsBytes) {
    load();
    carryOver();
    const ScriptMerge merge = expected(kTranslated);
    ASSERT_TRUE(merge.conflicts.empty());
    const QByteArray merged = QByteArray::fromStdString(merge.bytes);
    // Upstream's code with the translation's text, the translation kept under a changed source,
    // the new text as upstream wrote it.
    EXPECT_TRUE(merged.contains("\tif (Zeny < 100) mes \"Eres pobre, caf\xE9.\";\r\n")) << merge.bytes;
    EXPECT_TRUE(merged.contains("\tmes \"Nota: \" + \"No pierdas el camino.\";\r\n")) << merge.bytes;
    EXPECT_TRUE(merged.contains("\tnext;\r\n\tmes \"The gate closes at dusk.\";\r\n\tclose;")) << merge.bytes;

    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].title,
              QStringLiteral("Please, select the old version of the script: the one this translation was made from"));
    EXPECT_EQ(dialogs.requests[1].title,
              QStringLiteral("Please, select the new version of the script to carry it over to"));
    EXPECT_EQ(dialogs.requests[0].initialFolder, QDir::toNativeSeparators(dir.path()));

    EXPECT_EQ(QString::fromUtf8(w->m_view->textView()), QString::fromLatin1(merged));
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_EQ(shownTitle(*w), QStringLiteral("Vexlor [%1]*").arg(shown(QStringLiteral("guard.txt"))));
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kTranslated) << "nothing is written before a save";
    EXPECT_TRUE(status().endsWith(QStringLiteral(" \u00B7 1 to review \u00B7 1 new text"))) << status().toStdString();
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Translation carried over: %1 line(s) merged, 1 to review, 1 new text(s). Nothing is "
                             "written until you save.\r\n\r\nF4 goes to the next text to review and Shift+F4 back; "
                             "Enter on it clears its mark.")
                  .arg(merge.linesMerged));

    // The file still holds what was read: saved without a question.
    prompter.prompts.clear();
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    EXPECT_EQ(read(QStringLiteral("guard.txt")), merged);
    EXPECT_FALSE(w->session().isDirty());
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("File saved!\r\n\r\n") + shown(QStringLiteral("guard.txt"))});
    // The marks outlive the save; they go with the script.
    EXPECT_TRUE(status().endsWith(QStringLiteral("1 new text"))) << status().toStdString();
}

TEST_F(CarryOverTest, F4StepsThroughTheMarksWhichFollowEditsAndGoWithEnter) {
    load();
    carryOver();
    QLabel* label = reviewLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());

    key(Qt::Key_F4);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("No pierdas el camino."));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(),
              QStringLiteral("Source changed. Was: Do not loose your way. \u00B7 Now: Do not lose your way."));
    key(Qt::Key_F4);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("The gate closes at dusk."));
    EXPECT_EQ(label->text(), QStringLiteral("New text, not translated yet: The gate closes at dusk."));
    // Past the last one the step stops, as a search does.
    const int beeps = prompter.beeps;
    key(Qt::Key_F4);
    EXPECT_EQ(prompter.beeps, beeps + 1);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("The gate closes at dusk."));

    // A longer text before the mark, on its own line, moves its quotes; the mark stays on its literal.
    key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("No pierdas el camino."));
    key(Qt::Key_Up);
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Nota: "));
    EXPECT_FALSE(label->isVisible());
    w->m_lineEdit->setText(QStringLiteral("Una nota bastante larga: "));
    key(Qt::Key_Return);
    key(Qt::Key_F4);
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("No pierdas el camino."));
    EXPECT_TRUE(label->isVisible());

    // Enter settles it, changed or not: the count drops and F4 goes on to what is left.
    key(Qt::Key_Return);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(status().contains(QStringLiteral("to review"))) << status().toStdString();
    EXPECT_TRUE(status().endsWith(QStringLiteral(" \u00B7 1 new text"))) << status().toStdString();
    key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(prompter.beeps, beeps + 2) << "no mark before it is left";
    key(Qt::Key_F4);
    w->m_lineEdit->setText(QStringLiteral("La puerta cierra al anochecer."));
    key(Qt::Key_Return);
    EXPECT_FALSE(status().contains(QStringLiteral("new text"))) << status().toStdString();

    // Saved as merged, but for the two texts typed, each in its own place.
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    QByteArray merged = QByteArray::fromStdString(expected(kTranslated).bytes);
    merged.replace("\"Nota: \"", "\"Una nota bastante larga: \"")
        .replace("The gate closes at dusk.", "La puerta cierra al anochecer.");
    EXPECT_EQ(read(QStringLiteral("guard.txt")), merged);
}

TEST_F(CarryOverTest, MarksLastUntilAnotherScriptIsOpened) {
    load();
    carryOver();
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    write(QStringLiteral("other.txt"), kOld);
    openThroughTheMenu(QStringLiteral("other.txt"));
    EXPECT_FALSE(status().contains(QStringLiteral("review"))) << status().toStdString();
    const int beeps = prompter.beeps;
    key(Qt::Key_F4);
    EXPECT_EQ(prompter.beeps, beeps + 1);
    EXPECT_FALSE(reviewLabel()->isVisible());
}

// The translators made two lines one; upstream fixed a typo in one of them. The line stays the
// translation's, and its mark stands on its first literal.
TEST_F(CarryOverTest, AMarkOnJoinedLinesStandsOnTheirFirstLiteral) {
    const QByteArray header = "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n";
    const QByteArray old = header + "\tmes \"Hello there.\";\r\n\tmes \"Do not loose your way.\";\r\n\tclose;\r\n}\r\n";
    const QByteArray translated = header + "\tmes \"Hola. No pierdas el camino.\";\r\n\tclose;\r\n}\r\n";
    const QByteArray fresh = QByteArray(old).replace("loose", "lose");
    load(translated);
    carryOver(old, fresh);
    const ScriptMerge merge = expected(translated, old, fresh);
    ASSERT_EQ(merge.review.size(), 1u);
    EXPECT_EQ(merge.review[0].literal, kWholeLine);
    EXPECT_EQ(merge.bytes, translated.toStdString());
    EXPECT_FALSE(w->session().isDirty()) << "the merge kept every byte: nothing to save";
    EXPECT_TRUE(status().endsWith(QStringLiteral(" \u00B7 1 to review"))) << status().toStdString();
    // The one message is current already, and shows what changed under it.
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("Hola. No pierdas el camino."));
    EXPECT_TRUE(reviewLabel()->isVisible());
    EXPECT_EQ(reviewLabel()->text(),
              QStringLiteral("Source changed. Was: Do not loose your way. \u00B7 Now: Do not lose your way."));
}

struct PageCase {
    const char* name;
    VEXLOR_NAMED_ROW(PageCase)
    const char* page;
    QByteArray poor; // the two translations, in the page's bytes
    QByteArray way;
    bool lf = false; // the translation's lines end in LF, upstream's in CR LF
    QByteArray mark; // the translation's byte-order mark
    QString typed;   // typed over the new text after the carry-over, and its bytes
    QByteArray typedBytes;
};

class CarryOverPages : public CarryOverTest, public testing::WithParamInterface<PageCase> {};

// The save writes the merge's own bytes, line ends and mark included, and encodes only what is
// typed after it.
TEST_P(CarryOverPages, SaveWritesTheMergedBytesByteForByte) {
    const PageCase& c = GetParam();
    QByteArray translated =
        QByteArray(kTranslated).replace("Eres pobre, caf\xE9.", c.poor).replace("No pierdas el camino.", c.way);
    if (c.lf)
        translated.replace("\r\n", "\n");
    translated.prepend(c.mark);
    load(translated, c.page);
    carryOver();
    const ScriptMerge merge = expected(translated);
    ASSERT_TRUE(merge.conflicts.empty());
    const QByteArray merged = QByteArray::fromStdString(merge.bytes);
    EXPECT_EQ(merged.contains('\r'), !c.lf) << "line ends follow the translation";
    EXPECT_TRUE(merged.contains("\tif (Zeny < 100) mes \"" + c.poor + "\";")) << merge.bytes;
    EXPECT_EQ(read(QStringLiteral("guard.txt")), translated);

    key(Qt::Key_F4);
    key(Qt::Key_F4);
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("The gate closes at dusk."));
    w->m_lineEdit->setText(c.typed);
    key(Qt::Key_Return);
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    EXPECT_EQ(read(QStringLiteral("guard.txt")),
              c.mark + QByteArray(merged).replace("The gate closes at dusk.", c.typedBytes));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CarryOverPages,
    testing::Values(
        PageCase{"ThaiLf", "windows-874", "\xA4\xD8\xB3\xA8\xB9", "\xCD\xC2\xE8\xD2\xCB\xC5\xA7\xB7\xD2\xA7", true,
                 QByteArray(), QStringLiteral("\u0E1B\u0E23\u0E30\u0E15\u0E39"), "\xBB\xC3\xD0\xB5\xD9"},
        // Trail bytes that read as a backslash on their own.
        PageCase{"ShiftJis", "Shift_JIS", "\x95\x5C\x94\x5C", "\x83\x5C\x83\x5C", false, QByteArray(),
                 QStringLiteral("\u8868"), "\x95\x5C"},
        PageCase{"Utf8WithMark", "UTF-8", "Eres pobre, caf\xC3\xA9.", "No pierdas el camino.", true, "\xEF\xBB\xBF",
                 QStringLiteral("\u00F1and\u00FA"),
                 "\xC3\xB1"
                 "and\xC3\xBA"}),
    RowName{});

// The translation as it stands in the window is what is carried over, and the save still checks
// the file against what it held when it was read.
TEST_F(CarryOverTest, CarriesTheUnsavedEditsAndSavesOnlyOverTheFileAsRead) {
    load();
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Eres pobre, caf\u00E9."));
    w->m_lineEdit->setText(QStringLiteral("Eres pobre."));
    key(Qt::Key_Return);
    // Pending in the editor: written into its fragment first.
    key(Qt::Key_Down);
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Nota: "));
    w->m_lineEdit->setText(QStringLiteral("Nota bene: "));
    carryOver();
    const QByteArray edited =
        QByteArray(kTranslated).replace("Nota: ", "Nota bene: ").replace("Eres pobre, caf\xE9.", "Eres pobre.");
    const QByteArray merged = QByteArray::fromStdString(expected(edited).bytes);
    EXPECT_TRUE(merged.contains("\"Nota bene: \"") && merged.contains("< 100) mes \"Eres pobre.\""))
        << merged.toStdString();
    EXPECT_EQ(w->m_view->textView(), merged.toStdString());
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kTranslated);

    // Another program changed the file meanwhile: the save asks, and No leaves its work.
    write(QStringLiteral("guard.txt"), "changed elsewhere\r\n");
    prompter.answers = {PromptAnswer::No};
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("The file was changed by another program since it was opened. Overwrite it?"));
    EXPECT_EQ(read(QStringLiteral("guard.txt")), QByteArray("changed elsewhere\r\n"));
    EXPECT_TRUE(w->session().isDirty());
    // Yes writes the merge.
    prompter.answers = {PromptAnswer::Yes};
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    EXPECT_EQ(read(QStringLiteral("guard.txt")), merged);
}

// A second carry-over before a save goes on from the first; the save still finds the file as read.
TEST_F(CarryOverTest, ASecondCarryOverStillSavesOverTheFileAsRead) {
    load();
    carryOver();
    const QByteArray newer = QByteArray(kNew).replace("close;", "close2;");
    carryOver(kNew, newer);
    const QByteArray merged = QByteArray::fromStdString(expected(kTranslated).bytes).replace("close;", "close2;");
    EXPECT_EQ(w->m_view->textView(), QString::fromLatin1(merged).toStdString());
    prompter.prompts.clear();
    w->findChild<QAction*>(QStringLiteral("mnu_Guardar"))->trigger();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("File saved!\r\n\r\n") + shown(QStringLiteral("guard.txt"))});
    EXPECT_EQ(read(QStringLiteral("guard.txt")), merged);
}

// Both sides changed the code of one line: nothing is loaded, and the message says where.
TEST_F(CarryOverTest, ConflictsLoadNothingAndSayWhere) {
    const QByteArray translated = QByteArray(kTranslated).replace("Zeny < 10)", "Zeny < 20)");
    load(translated);
    ASSERT_EQ(w->m_lineEdit->text(), QStringLiteral("Eres pobre, caf\u00E9."));
    w->m_lineEdit->setText(QStringLiteral("pending"));
    const std::string before = viewText();
    carryOver();
    const ScriptMerge merge = expected(QByteArray(translated).replace("Eres pobre, caf\xE9.", "pending"));
    ASSERT_EQ(merge.conflicts.size(), 1u);
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("The translation cannot be carried over: 1 place(s) changed in both versions in ways "
                             "that do not join, at line(s) %1 of the result. Nothing was changed.\r\n\r\n"
                             "vexlor-batch merge writes the result with those places marked, to finish in a text "
                             "editor.")
                  .arg(merge.conflicts[0].line));
    // The pending edit went into its fragment, as before any command that reads the script.
    std::string written = before;
    const std::string cafe = "Eres pobre, caf\xC3\xA9.";
    written.replace(written.find(cafe), cafe.size(), "pending");
    EXPECT_EQ(viewText(), written);
    EXPECT_EQ(read(QStringLiteral("guard.txt")), translated);
    EXPECT_FALSE(status().contains(QStringLiteral("review")));
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("pending"));
}

struct UnreadableCase {
    const char* name;
    VEXLOR_NAMED_ROW(UnreadableCase)
    const char* which; // "old" or "new"
    QByteArray bytes;  // none: the file is missing
    const char* error; // what follows "Error: " and the file's name
};

class CarryOverUnreadable : public CarryOverTest, public testing::WithParamInterface<UnreadableCase> {};

// A version that does not read changes nothing, and the message names it (and the line).
TEST_P(CarryOverUnreadable, NamesTheFileAndChangesNothing) {
    const UnreadableCase& c = GetParam();
    load(QByteArray(kTranslated).replace("caf\xE9", "cafe"), "UTF-8");
    const std::string before = viewText();
    const QString old = write(QStringLiteral("old.txt"), kOld);
    const QString fresh = write(QStringLiteral("new.txt"), kNew);
    const QString bad = QString::fromLatin1(c.which) == QStringLiteral("old") ? old : fresh;
    if (c.bytes.isNull())
        QFile::remove(bad);
    else
        write(QFileInfo(bad).fileName(), c.bytes);
    dialogs.answers = {old, fresh};
    w->findChild<QAction*>(QStringLiteral("mnu_CarryOver"))->trigger();
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: ") + QDir::toNativeSeparators(bad)))
        << prompter.texts().last().toStdString();
    EXPECT_TRUE(prompter.texts().last().contains(QString::fromUtf8(c.error))) << prompter.texts().last().toStdString();
    EXPECT_EQ(viewText(), before);
    EXPECT_FALSE(w->session().isDirty());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CarryOverUnreadable,
    testing::Values(UnreadableCase{"MissingOld", "old", QByteArray(), "was not found"},
                    UnreadableCase{"BadBytesInNew", "new", QByteArray(kNew).replace("poor", "po\xFFr"), "line 3"}),
    RowName{});

TEST_F(CarryOverTest, SameVersionsChangeNothing) {
    load();
    carryOver(kOld, kOld);
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("The new version changes nothing in this script: there is nothing to carry over."));
    EXPECT_FALSE(w->session().isDirty());
}

ReviewItem item(ReviewKind kind, std::size_t line, std::size_t literal, const char* source = "") {
    ReviewItem i;
    i.kind = kind;
    i.line = line;
    i.literal = literal;
    i.newSource = source;
    return i;
}

// Each item stands on the n-th literal of its line (the quotes of a comment hold none); items on
// one literal make one mark, in the list's order; an item with no literal to stand on has none.
TEST(ReviewMarksOf, StandOnTheLiteralsOfTheirLines) {
    const std::string view =
        "/* \"x\" */ mes \"a\" + \"b\";\r\n"
        "close;\r\n"
        "mes \"c\"; // \"d\"\r\n"
        "mes \"e\";\r\n";
    const CommandLists lists{std::string(kDefaultAllowedCommands), std::string(kDefaultSpecialAllowedCommands),
                             std::string(kDefaultMenuCommands)};
    ReviewMarks marks;
    marks.set(view, classifyViewText(view, lists).fragments,
              {item(ReviewKind::New, 4, 0, "e"), item(ReviewKind::New, 1, 1, "b"),
               item(ReviewKind::SourceChanged, 1, 1, "b2"), item(ReviewKind::SourceChanged, 3, kWholeLine, "c"),
               item(ReviewKind::New, 2, kWholeLine), item(ReviewKind::New, 3, 1), item(ReviewKind::New, 0, 0),
               item(ReviewKind::New, 9, 0)});
    std::vector<FragmentPlace> places;
    for (const ReviewMark& mark : marks.marks())
        places.push_back(mark.place);
    EXPECT_EQ(places, (std::vector<FragmentPlace>{{0, 2}, {2, 0}, {3, 0}}));
    ASSERT_EQ(marks.marks()[0].items.size(), 2u);
    EXPECT_EQ(marks.marks()[0].items[1].newSource, "b2");
    EXPECT_EQ(marks.count(ReviewKind::SourceChanged), 2u);
    EXPECT_EQ(marks.count(ReviewKind::New), 1u);

    EXPECT_EQ(marks.next({0, 0}, true)->place, (FragmentPlace{0, 2}));
    EXPECT_EQ(marks.next({0, 2}, true)->place, (FragmentPlace{2, 0}));
    EXPECT_EQ(marks.next({3, 0}, true), nullptr);
    EXPECT_EQ(marks.next({2, 0}, false)->place, (FragmentPlace{0, 2}));
    EXPECT_EQ(marks.next({0, 2}, false), nullptr);
    EXPECT_TRUE(marks.remove({2, 0}));
    EXPECT_FALSE(marks.remove({2, 0}));
    EXPECT_EQ(marks.at({2, 0}), nullptr);
    EXPECT_EQ(marks.count(ReviewKind::SourceChanged), 1u);
}

} // namespace
