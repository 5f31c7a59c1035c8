#include "guitestsupport.h"

#include "common/codepage.h"
#include "common/fileio.h"

#include "core/settings/texts.h"
#include "version.h"

#include "lineends.h"
#include "pathkinds.h"
#include "sizelimit.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// The script has a title, one message, two menu options and a label. "Halt!" is the text the
// editor shows first, so tests that set the editor's text right after opening change that message.
const QByteArray kScript = "mes \"[Guard]\";\r\nmes \"Halt!\";\r\nmenu \"Yes\",L_Y,\"No\",-;\r\nL_Y:\r\nclose;\r\n";

// Builds the form in which the window reports a failure, so tests can state just the description.
QString errorText(const QString& description) {
    return QStringLiteral("Error: ") + description;
}

// Actions are found by object name, and enabled() and checked() use the result at once, so the
// name has to exist in the window that is open.
class Window : public testing::Test, public WindowFixture {
protected:
    QAction* action(const char* name) const { return child<QAction>(name); }
    bool enabled(const char* name) const { return action(name)->isEnabled(); }
    bool checked(const char* name) const { return action(name)->isChecked(); }
};

// ---------------------------------------------------------------------------------------------
// Loading

struct LoadCase {
    // One script with the flags its load must set and the reports it must give, in order.
    const char* name;
    QByteArray bytes;
    bool hasText;
    bool hasCode;
    QStringList reports;
    VEXLOR_NAMED_ROW(LoadCase)
};

class WindowLoad : public Window, public testing::WithParamInterface<LoadCase> {};

TEST_P(WindowLoad, SetsFlagsMenusAndReports) {
    const auto& c = GetParam();
    Principal& w = open(QStringLiteral("s.txt"), c.bytes);
    EXPECT_EQ(w.session().hasText(), c.hasText);
    EXPECT_EQ(w.session().hasCode(), c.hasCode);
    // Either kind of text is enough to make a script editable; the menu items and the editor's
    // visibility follow this one value.
    const bool editable = c.hasText || c.hasCode;
    EXPECT_EQ(w.session().hasEditable(), editable);
    EXPECT_FALSE(w.session().isDirty());
    for (const char* name : {"mnu_Guardar", "mnu_Export", "mnu_Import", "mnu_Search"})
        EXPECT_EQ(enabled(name), editable) << name;
    EXPECT_EQ(w.m_lineEdit->isVisible(), editable);
    EXPECT_EQ(shownTitle(w), QStringLiteral("Vexlor [%1]").arg(shown(QStringLiteral("s.txt"))));
    EXPECT_EQ(prompter.texts(), c.reports);
}

const QString kNothing = QStringLiteral("This file does not contain text to edit.");
const QString kOnlyCode = QStringLiteral("This file contain only internal information. Be carefull!");

// Titles alone do not count as text to edit, while strings in code do but bring a warning. In the
// last row each of the three lines has an unpaired quote, which gives a count of 3; that report
// follows the one about missing text.
INSTANTIATE_TEST_SUITE_P(
    Load, WindowLoad,
    testing::Values(
        LoadCase{"Messages", kScript, true, false, {}}, LoadCase{"Empty", "", false, false, {kNothing}},
        LoadCase{"CommentsAndCode", "// only\r\nL_A:\r\nend;\r\n", false, false, {kNothing}},
        LoadCase{"TitlesOnly", "mes \"[A]\";\r\nmes \"[B]\";\r\n", false, false, {kNothing}},
        LoadCase{"CodeStringsOnly", "setarray .@a$, \"x\", \"y\";\r\n", false, true, {kOnlyCode}},
        LoadCase{"InvalidLinesAfterTheOtherReport",
                 "a\"\r\nb\"\r\nc\"\r\n",
                 false,
                 false,
                 {kNothing,
                  QStringLiteral("The script have 3 error(s).\r\nPlease, fix invalid lines with a standard editor.")}}),
    testing_support::RowName{});

// The file has LF ends and none after its last line; the view shows CR LF after both. This
// concerns the view alone: a save gives each line its own end back.
TEST_F(Window, LoadShowsTheWholeScriptWithCrLfAfterEveryLine) {
    Principal& w = open(QStringLiteral("s.txt"), "mes \"a\";\nmes \"b\";");
    EXPECT_EQ(w.m_view->textView(), "mes \"a\";\r\nmes \"b\";\r\n");
    // A second load of the same file gives the same view and flags.
    w.session().loadScript();
    EXPECT_EQ(w.m_view->textView(), "mes \"a\";\r\nmes \"b\";\r\n");
    EXPECT_TRUE(w.session().hasText());
}

TEST_F(Window, TranslatedReportPlacesTheCountAnywhere) {
    setSetting(kLangKey, "FileWithErrors", "%1 errors, %1!");
    open(QStringLiteral("s.txt"), "mes \"Hi\";\r\nx\"\r\nmes \"a//b\";\r\n");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("2 errors, 2!")});
}

TEST_F(Window, FailedLoadKeepsTheViewButNothingIsEditable) {
    // UTF-8, whatever the system's page is (windows-1252 on most Windows machines).
    setSetting(kProgramKey, "CodePage", "UTF-8");
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    // A copy of the text, to compare with the view after each failed load.
    const std::string before{w.m_view->textView()};
    write(QStringLiteral("bad.txt"), "mes \"\xFF\";\r\n");
    // The second line is kLongestLine letters plus five characters before them and two after. That
    // is 250007 bytes, the length the report has to name, for a limit of 250000.
    write(QStringLiteral("long.txt"), "mes \"a\";\r\nmes \"" + QByteArray(ScriptView::kLongestLine, 'x') + "\";\r\n");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // bad.txt has to stay last, because the check after the loop reads the prompt left by the
    // final round.
    for (const QString& name : {QStringLiteral("missing.txt"), QStringLiteral("folder"), QStringLiteral("long.txt"),
                                QStringLiteral("bad.txt")}) {
        openThroughTheMenu(name);
        // Keeps just the newest prompt, so that each round looks at the report of its own load.
        prompter.prompts.erase(prompter.prompts.begin(), prompter.prompts.end() - 1);
        EXPECT_EQ(std::string{w.m_view->textView()}, before) << name.toStdString();
        EXPECT_FALSE(w.session().hasEditable());
        EXPECT_FALSE(enabled("mnu_Guardar"));
        EXPECT_FALSE(w.m_lineEdit->isVisible());
        // The caption names the file that failed, although the view still shows the earlier
        // script.
        EXPECT_EQ(shownTitle(w), QStringLiteral("Vexlor [%1]").arg(shown(name)));
        ASSERT_EQ(prompter.prompts.size(), 1u) << name.toStdString();
        EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Critical);
        EXPECT_TRUE(prompter.prompts[0].text.startsWith(QStringLiteral("Error: ")))
            << prompter.prompts[0].text.toStdString();
        // A line too long for the view is refused with its number and length.
        if (name == QStringLiteral("long.txt")) {
            EXPECT_TRUE(prompter.prompts[0].text.contains(QStringLiteral("line 2 is 250007 bytes long")))
                << prompter.prompts[0].text.toStdString();
        }
    }
    // An undecodable file names its code page and line.
    EXPECT_TRUE(prompter.prompts[0].text.contains(QStringLiteral("line 1 is not valid UTF-8 text")))
        << prompter.prompts[0].text.toStdString();
}

TEST_F(Window, ScriptIsReadInTheStoredCodePage) {
    setSetting(kProgramKey, "CodePage", "windows-1251");
    Principal& w = open(QStringLiteral("s.txt"), "mes \"\xCF\xF0\xE8\xE2\xE5\xF2\";\r\n");
    // The view holds UTF-8 whatever page the file is in; the six bytes of the message become six
    // Cyrillic letters.
    EXPECT_EQ(QString::fromUtf8(w.m_view->textView()),
              QStringLiteral("mes \"\u041F\u0440\u0438\u0432\u0435\u0442\";\r\n"));
    EXPECT_TRUE(checked("mnu_CodePage_windows-1251"));
    // Every Windows ANSI page is on the menu, Thai included, and Latin-1.
    for (const char* page : {"mnu_CodePage_windows-874", "mnu_CodePage_windows-1255", "mnu_CodePage_windows-1256",
                             "mnu_CodePage_windows-1258", "mnu_CodePage_ISO-8859-1"})
        EXPECT_NE(action(page), nullptr) << page;
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(Window, SaveWritesTheViewWithTheFilesLineEndsAndConfirms) {
    setSetting(kProgramKey, "CodePage", "windows-1252");
    Principal& w = open(QStringLiteral("s.txt"), "mes \"Caf\xE9\";\nclose;");
    // Sets the dirty flag while leaving the text as it was, so the save has to give back exactly
    // the bytes of the file.
    editAndUndo(w);
    prompter.prompts.clear();
    action("mnu_Guardar")->trigger();
    // The LF stays and no end is added after "close;", although the view shows CR LF after both
    // lines.
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"Caf\xE9\";\nclose;"));
    EXPECT_FALSE(w.session().isDirty());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, QStringLiteral("File saved!\r\n\r\n") + shown(QStringLiteral("s.txt")));
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Information);
    // Saving again writes the same bytes and confirms again.
    action("mnu_Guardar")->trigger();
    // The first save must leave nothing behind that changes the second, such as a line end added
    // to the file.
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"Caf\xE9\";\nclose;"));
    EXPECT_EQ(prompter.prompts.size(), 2u);
}

TEST_F(Window, ByteOrderMarkSurvivesLoadAndSave) {
    // UTF-8, whatever the system's page is (windows-1252 on most Windows machines).
    setSetting(kProgramKey, "CodePage", "UTF-8");
    Principal& w = open(QStringLiteral("s.txt"), "\xEF\xBB\xBFmes \"Ol\xC3\xA1\";\r\n");
    // The file's mark is not part of the view: without it, position 4 is the quote and 6 the
    // letter l of the message. With the mark's three bytes in front, 6 would be the blank before
    // the quote.
    EXPECT_EQ(w.m_view->classAt(6), FragmentClass::Message);
    ASSERT_TRUE(w.session().save());
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("\xEF\xBB\xBFmes \"Ol\xC3\xA1\";\r\n"));
}

// Past the file's own mark, a U+FEFF is text: the editor shows it and an edit keeps it.
TEST_F(Window, AU0000FEFFThatOpensAMessageIsEditedLikeAnyCharacter) {
    setSetting(kProgramKey, "CodePage", "UTF-8");
    Principal& w = open(QStringLiteral("s.txt"), "\xEF\xBB\xBFmes \"\xEF\xBB\xBFHi\";\r\n");
    // Of the two marks in the file, the first belongs to the file and is taken off, and the second
    // belongs to the message and reaches the editor.
    EXPECT_EQ(w.m_lineEdit->text(), QStringLiteral("\uFEFFHi"));
    // End puts the cursor behind the text first, so the typed character is added after it.
    QTest::keyClick(w.m_lineEdit, Qt::Key_End);
    QTest::keyClicks(w.m_lineEdit, QStringLiteral("!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    ASSERT_TRUE(w.session().save());
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("\xEF\xBB\xBFmes \"\xEF\xBB\xBFHi!\";\r\n"));
}

TEST_F(Window, TranslatedConfirmationKeepsThePathBelow) {
    setSetting(kLangKey, "FileSaved", "Gravado!");
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    ASSERT_TRUE(w.session().save());
    // The text from the language settings replaces just the first line of the confirmation; the
    // blank line and the path follow it as before.
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Gravado!\r\n\r\n") + w.session().filePath());
}

TEST_F(Window, SaveRefusesACharacterTheCodePageCannotHold) {
    setSetting(kProgramKey, "CodePage", "windows-1252");
    Principal& w = open(QStringLiteral("s.txt"), "mes \"a\";\nmes \"b\";\n");
    QTest::keyClick(w.m_lineEdit, Qt::Key_Down);
    w.m_lineEdit->setText(QStringLiteral("\u0416")); // Cyrillic Zhe
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    prompter.prompts.clear();
    EXPECT_FALSE(w.session().save());
    EXPECT_TRUE(w.session().isDirty());
    // The refusal comes before anything is written, so even the lines that the page can hold stay
    // as they were.
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"a\";\nmes \"b\";\n"));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Critical);
    EXPECT_EQ(prompter.prompts[0].text,
              errorText(
                  QStringLiteral("the character \"\u0416\" (U+0416) on line 2 cannot be written in windows-1252")));
}

// One edit of a script's first message in a given code page, and what the save must make of it.
struct PageSaveCase {
    const char* name;
    const char* page;
    QByteArray file;
    QString typed;
    // The file after the save; empty when the save must be refused.
    QByteArray saved;
    VEXLOR_NAMED_ROW(PageSaveCase)
};

class PageSave : public Window, public testing::WithParamInterface<PageSaveCase> {};

// Types the text over the first message, applies it with Return and saves. There must be exactly
// one prompt: the confirmation when the page holds the text, the refusal when it does not.
TEST_P(PageSave, WritesOnlyTheEditAndRefusesWhatThePageLacks) {
    const PageSaveCase& c = GetParam();
    setSetting(kProgramKey, "CodePage", c.page);
    Principal& w = open(QStringLiteral("s.txt"), c.file);
    w.m_lineEdit->setText(c.typed);
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    prompter.prompts.clear();
    action("mnu_Guardar")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    if (c.saved.isEmpty()) {
        EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Critical);
        // A refused save leaves both sides alone: the file keeps its bytes and the edit stays
        // marked as unsaved.
        EXPECT_EQ(read(QStringLiteral("s.txt")), c.file);
        EXPECT_TRUE(w.session().isDirty());
    } else {
        EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Information) << prompter.prompts[0].text.toStdString();
        EXPECT_EQ(read(QStringLiteral("s.txt")), c.saved);
    }
}

// The first three rows name the same page in different spellings, and each must reach the same
// check. In the last two, the typed character is written in the page's own bytes, U+3042 as 82 A0
// and U+4E00 as A4 40, while the bytes around the edit must come out as they went in.
INSTANTIATE_TEST_SUITE_P(
    Window, PageSave,
    testing::Values(
        // Latin-1's own encoder would write "?" and say nothing.
        PageSaveCase{"IsoLatin1", "ISO-8859-1", "mes \"a\";\n", QStringLiteral("5 \u20AC"), {}},
        PageSaveCase{"Latin1Alias", "latin1", "mes \"a\";\n", QStringLiteral("\u0416"), {}},
        PageSaveCase{"Latin1Fits", "Latin-1", "mes \"a\";\n", QStringLiteral("Caf\u00E9"), "mes \"Caf\xE9\";\n"},
        // Bytes a decode and encode would change stay as read outside the edit.
        PageSaveCase{"ShiftJis", "Shift_JIS", "mes \"a\"; // \x87\x90 \xED\x40\nset .@a$, \"\xED\x40\";\n",
                     QStringLiteral("\u3042"), "mes \"\x82\xA0\"; // \x87\x90 \xED\x40\nset .@a$, \"\xED\x40\";\n"},
        PageSaveCase{"Big5", "Big5", "// \xA2\xA4\nmes \"a\";\n", QStringLiteral("\u4E00"),
                     "// \xA2\xA4\nmes \"\xA4\x40\";\n"}),
    testing_support::RowName{});

class SaveLineEnds : public Window, public testing::WithParamInterface<LineEndCase> {};

// Every line keeps its own end, an edited one too, save after save.
TEST_P(SaveLineEnds, KeepEachLinesOwnEnd) {
    const std::string& script = GetParam().bytes;
    setSetting(kProgramKey, "CodePage", "windows-1252");
    Principal& w = open(QStringLiteral("s.txt"), QByteArray::fromStdString(script));
    // The loop below steps down from here, so the editor has to start at the first message.
    ASSERT_EQ(w.m_lineEdit->text(), QStringLiteral("a"));
    // A middle line, then the last line with a message.
    const std::vector<std::pair<std::string, std::string>> edits{{"b", "Bee"}, {"c", "Sea"}};
    std::vector<std::pair<std::string, std::string>> made;
    // Neither Return nor a save moves the editor to another message, so one Down leads from a to b
    // and, after the first save, from b to c. made collects the edits, as the second save must
    // hold both of them.
    for (const auto& edit : edits) {
        QTest::keyClick(w.m_lineEdit, Qt::Key_Down);
        ASSERT_EQ(w.m_lineEdit->text().toStdString(), edit.first);
        w.m_lineEdit->setText(QString::fromStdString(edit.second));
        QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
        made.push_back(edit);
        prompter.prompts.clear();
        action("mnu_Guardar")->trigger();
        ASSERT_EQ(prompter.prompts.size(), 1u);
        EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Information) << prompter.prompts[0].text.toStdString();
        EXPECT_EQ(read(QStringLiteral("s.txt")).toStdString(), withMessages(script, made)) << "after " << edit.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, SaveLineEnds, testing::ValuesIn(lineEndCases()), testing_support::RowName{});

// Each target is written, opened and marked as changed while it is still in order, and broken only
// then. So it is the save that meets the fault, not the load.
TEST_F(Window, FailedSaveLeavesTheFileAndKeepsDirty) {
    struct Target {
        const char* name;
        QString file;
        // What happens to the file between the edit and the save.
        std::function<void()> fault;
        QString message;
    };
    QDir(dir.path()).mkpath(QStringLiteral("gone"));
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    const QString gone = path(QStringLiteral("gone/s.txt"));
    const QString folder = path(QStringLiteral("folder.txt"));
    const QString readOnly = path(QStringLiteral("ro.txt"));
    // Read-only is respected even for root, whom the system would let write.
    for (const Target& t :
         {Target{"MissingFolder", gone, [&] { QDir(path(QStringLiteral("gone"))).removeRecursively(); },
                 QStringLiteral("The folder %1 does not exist, so %2 cannot be saved.")
                     .arg(native(path(QStringLiteral("gone"))), native(gone))},
          Target{"AFolder", folder,
                 [&] {
                     // The file has to go before a folder can take its name.
                     QFile::remove(folder);
                     QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
                 },
                 QStringLiteral("%1 is a folder, not a file.").arg(native(folder))},
          Target{"ReadOnly", readOnly,
                 [&] { QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
                 QStringLiteral("%1 is read-only.").arg(native(readOnly))}}) {
        // write() takes a name within the fixture's folder, while the targets hold full paths
        // because the expected messages need them.
        write(QDir(dir.path()).relativeFilePath(t.file), kScript);
        Principal& w = start(t.file);
        editAndUndo(w);
        t.fault();
        prompter.prompts.clear();
        EXPECT_FALSE(w.session().save()) << t.name;
        EXPECT_TRUE(w.session().isDirty()) << t.name;
        ASSERT_EQ(prompter.prompts.size(), 1u) << t.name;
        EXPECT_EQ(prompter.prompts[0].text, errorText(t.message)) << t.name;
    }
    // The read-only file still holds the script as written, so the refused save did not touch it.
    EXPECT_EQ(read(QStringLiteral("ro.txt")), kScript);
    // Once the file may be written again, the save goes through and clears the flag.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
    // window is the one from the last round, which is why the ReadOnly target has to stay at the
    // end of the list.
    EXPECT_TRUE(window->session().save());
    EXPECT_FALSE(window->session().isDirty());
}

// A menu command and the way its write is made to fail.
struct WriteFault {
    const char* name;
    const char* command; // the menu item
    bool sizeLimit;      // else the target is read-only
    VEXLOR_NAMED_ROW(WriteFault)
};

class WriteFaults : public Window, public testing::WithParamInterface<WriteFault> {};

// Runs save, export and import against a target that cannot be written, and checks that the report
// gives the reason, the target keeps its bytes, and both the applied and the typed edit survive.
TEST_P(WriteFaults, SayWhatHappenedAndLoseNothing) {
    const WriteFault& f = GetParam();
    setSetting(kProgramKey, "CodePage", "windows-1252");
    QByteArray script = kScript;
    // 200 lines of more than 50 bytes each take the script far past the limit of 1000, and an
    // export of its messages as well.
    for (int i = 0; i < 200; ++i)
        script += "mes \"A long message to make the file larger than the limit\";\r\n";
    Principal& w = open(QStringLiteral("s.txt"), script);
    // Serves as the source for the import and as the existing target for the export.
    write(QStringLiteral("s.gls"), "1:Alt!\r\n");
    w.m_lineEdit->setText(QStringLiteral("Stop!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    // Typed without Return, so it is still waiting in the editor when the command starts.
    w.m_lineEdit->setText(QStringLiteral("typing"));
    // Written into its fragment first: the command fails with it in the view.
    std::string view{w.m_view->textView()};
    // The quotes are part of the search, so the fragment itself is matched; with them "Stop!" is 7
    // characters long.
    view.replace(view.find("\"Stop!\""), 7, "\"typing\"");
    // The export writes the GLS file; save and import both write the script, so that is the file
    // to protect or limit for them.
    const QString target = path(QString::fromLatin1(f.command) == QLatin1String("mnu_Export")
                                    ? QStringLiteral("s.gls")
                                    : QStringLiteral("s.txt"));
    const QByteArray before =
        QFile(target).open(QIODevice::ReadOnly) ? read(QFileInfo(target).fileName()) : QByteArray();
    if (!f.sizeLimit)
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Export and import both ask for a GLS file and get the same one; the save asks for none.
    dialogs.answers = {path(QStringLiteral("s.gls"))};
    prompter.prompts.clear();
    {
#ifndef _WIN32
        // RLIM_INFINITY leaves the size open for the read-only rows, so the same block serves both
        // kinds of fault. It ends right after the trigger, before the test goes on with its own
        // work.
        const SizeLimit limit(f.sizeLimit ? 1000 : RLIM_INFINITY);
#endif
        action(f.command)->trigger();
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QDir::toNativeSeparators(target);
    const QString expected =
        f.sizeLimit
            ? QStringLiteral("%1 cannot be saved: it would be larger than this disk or folder allows.").arg(name)
            : QStringLiteral("%1 is read-only.").arg(name);
    // The last prompt is the one to look at, as a command may ask something before it fails.
    EXPECT_EQ(prompter.texts().last(), errorText(expected));
    EXPECT_EQ(prompter.prompts.back().icon, PromptIcon::Critical);
    EXPECT_EQ(read(QFileInfo(target).fileName()), before);
    EXPECT_EQ(std::string{w.m_view->textView()}, view);
    EXPECT_TRUE(w.session().isDirty());
    EXPECT_EQ(w.m_lineEdit->text(), QStringLiteral("typing"));
    EXPECT_TRUE(w.m_lineEdit->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Window, WriteFaults,
    testing::Values(WriteFault{"SaveReadOnly", "mnu_Guardar", false}, WriteFault{"ExportReadOnly", "mnu_Export", false},
                    WriteFault{"ImportReadOnly", "mnu_Import", false}),
    testing_support::RowName{});
// Windows has no file-size limit a process can set on itself.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(WindowSizeLimit, WriteFaults,
                         testing::Values(WriteFault{"SaveOverASizeLimit", "mnu_Guardar", true},
                                         WriteFault{"ExportOverASizeLimit", "mnu_Export", true},
                                         WriteFault{"ImportOverASizeLimit", "mnu_Import", true}),
                         testing_support::RowName{});
#endif

TEST_F(Window, CaptionMarksUnsavedChanges) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    const QString caption = QStringLiteral("Vexlor [%1]").arg(shown(QStringLiteral("s.txt")));
    EXPECT_EQ(shownTitle(w), caption);
    editAndUndo(w);
    // The mark follows the dirty flag, not a comparison with the file: the text is back as it was
    // and still counts as changed.
    EXPECT_TRUE(w.isWindowModified());
    EXPECT_EQ(shownTitle(w), caption + QStringLiteral("*"));
    ASSERT_TRUE(w.session().save());
    EXPECT_EQ(shownTitle(w), caption);
}

TEST_F(Window, SaveAsksBeforeOverwritingAnotherProgramsChange) {
    setSetting(kProgramKey, "CodePage", "windows-1252");
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    w.m_lineEdit->setText(QStringLiteral("Stop!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);

    // Touched but not changed: saved without a question.
    QFile touched(w.session().filePath());
    // A file's time can only be set through an open QFile.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A minute ahead is clearly later than the time of the load, so the time alone differs while
    // the content is the same.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    touched.close();
    prompter.prompts.clear();
    ASSERT_TRUE(w.session().save());
    // The one prompt is the confirmation of the save, so no question was asked.
    EXPECT_EQ(prompter.prompts.size(), 1u);

    // Changed by another program: No, the default, keeps its work and the edits.
    w.m_lineEdit->setText(QStringLiteral("Halt!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    // Plays the part of the other program: it changes the content behind the window's back.
    write(QStringLiteral("s.txt"), "mes \"other program\";\r\n");
    prompter.prompts.clear();
    prompter.answers = {PromptAnswer::No};
    EXPECT_FALSE(w.session().save());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text,
              QStringLiteral("The file was changed by another program since it was opened. Overwrite it?"));
    EXPECT_EQ(prompter.prompts[0].buttons, PromptButtons::YesNo);
    // With No as the default, pressing Enter without reading cannot overwrite the other program's
    // work.
    EXPECT_EQ(prompter.prompts[0].defaultButton, PromptAnswer::No);
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"other program\";\r\n"));
    EXPECT_TRUE(w.session().isDirty());

    // Yes overwrites it.
    prompter.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(w.session().save());
    // The second edit put "Halt!" back, so after the overwrite the file equals the script as first
    // written.
    EXPECT_EQ(read(QStringLiteral("s.txt")), kScript);
}

// The file is looked at again right before it is replaced: a change made while the question
// stood is not overwritten unasked.
TEST_F(Window, SaveAsksAgainWhenTheFileChangesAfterTheQuestion) {
    setSetting(kProgramKey, "CodePage", "windows-1252");
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    w.m_lineEdit->setText(QStringLiteral("Stop!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    const QByteArray saved = QByteArray(kScript).replace("Halt!", "Stop!");
    write(QStringLiteral("s.txt"), "mes \"first program\";\r\n");
    // The full text is needed twice: to recognise the question while it is being asked, and to
    // check the prompts afterwards.
    const QString question =
        QStringLiteral("The file was changed by another program since it was opened. Overwrite it?");
    bool changedAgain = false;
    // Changes the file while the question is open. The flag makes it happen once; without it every
    // repeat of the question would find yet another change.
    prompter.whileAsked = [&](const Prompt& prompt) {
        if (prompt.text == question && !changedAgain) {
            changedAgain = true;
            write(QStringLiteral("s.txt"), "mes \"second program\";\r\n");
        }
    };
    prompter.prompts.clear();
    // Yes answers for the first program's text and No for the second one's. An answer covers only
    // the content it was asked about, so the second question must come although the first was
    // agreed to.
    prompter.answers = {PromptAnswer::Yes, PromptAnswer::No};
    EXPECT_FALSE(w.session().save());
    EXPECT_EQ(prompter.texts(), (QStringList{question, question}));
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"second program\";\r\n"));
    EXPECT_TRUE(w.session().isDirty());

    // Yes to what is there now overwrites it.
    prompter.whileAsked = nullptr;
    // With the hook off, the file stays as it is during the question, and a single Yes is enough.
    prompter.prompts.clear();
    prompter.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(w.session().save());
    EXPECT_EQ(prompter.texts().first(), question);
    EXPECT_EQ(read(QStringLiteral("s.txt")), saved);
    EXPECT_FALSE(w.session().isDirty());
}

TEST_F(Window, NothingToSave) {
    Principal& w = start();
    // With no script loaded, the session's own save beeps and shows nothing.
    w.session().save();
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_TRUE(prompter.prompts.empty());
    // The command itself names the problem when it is reached with nothing loaded.
    action("mnu_Guardar")->setEnabled(true);
    // A disabled QAction ignores trigger(), which is why the item is enabled by hand to reach the
    // command's own check.
    action("mnu_Guardar")->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("No information available to save.")});
}

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(Window, CommandLineOpensAPathWithBlanksWithoutRememberingIt) {
    const QString script = write(QStringLiteral("my script.txt"), kScript);
    // The path arrives cut in two at its blank, with a quote at either end. The parts are joined
    // with a blank again and the quotes taken off, which gives the path of "my script.txt".
    EXPECT_EQ(Principal::commandLinePath(
                  {QStringLiteral("\"") + dir.path() + QStringLiteral("/my"), QStringLiteral("script.txt\"")}),
              script);
    Principal& w = start(Principal::commandLinePath({QStringLiteral("\"") + script + QStringLiteral("\"")}));
    EXPECT_EQ(w.session().filePath(), QDir::toNativeSeparators(script));
    EXPECT_TRUE(w.session().hasText());
    // A script opened from the command line does not become the last script; the menu's Open does
    // store it.
    EXPECT_EQ(setting("File"), "<absent>");
}

TEST_F(Window, MissingCommandLineFileFallsBackToTheLastScript) {
    const QString last = write(QStringLiteral("last.txt"), kScript);
    setSetting(kProgramKey, "File", last.toStdString());
    const QString missing = path(QStringLiteral("gone.txt"));
    // The name given at the start is tried first and reported, then the stored script is opened.
    Principal& w = start(missing);
    ASSERT_FALSE(prompter.prompts.empty());
    EXPECT_EQ(prompter.prompts[0].text,
              QStringLiteral("Can't open file '%1': it was not found").arg(QDir::toNativeSeparators(missing)));
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Critical);
    EXPECT_EQ(w.session().filePath(), QDir::toNativeSeparators(last));
    EXPECT_TRUE(w.session().hasText());
}

TEST_F(Window, CommandLineNamesAFileNotAFolderAndItIsKeptWhole) {
    // A relative name is the file in the current folder; the caption names it in full.
    write(QStringLiteral("guard.txt"), kScript);
    // The current folder belongs to the whole process, so it is put back as soon as the window has
    // started.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Principal& w = start(QStringLiteral("guard.txt"));
    QDir::setCurrent(before);
    // The path is still the full one although the current folder has changed back, so it was
    // completed when the script was opened.
    EXPECT_EQ(w.session().filePath(), shown(QStringLiteral("guard.txt")));
    EXPECT_TRUE(w.session().hasText());

    // A folder is not a script: it is reported, and the last script opens instead.
    const QString last = write(QStringLiteral("last.txt"), kScript);
    setSetting(kProgramKey, "File", last.toStdString());
    Principal& again = start(dir.path());
    ASSERT_FALSE(prompter.prompts.empty());
    EXPECT_EQ(
        prompter.prompts[0].text,
        QStringLiteral("Can't open file '%1': it is a folder, not a file").arg(QDir::toNativeSeparators(dir.path())));
    // The folder's name is not kept after the report; the session holds the path of the script
    // that did open.
    EXPECT_EQ(again.session().filePath(), QDir::toNativeSeparators(last));
}

class CommandLinePath : public Window, public testing::WithParamInterface<SpecialPath> {};

// Only a regular file, or a link to one, is opened; anything else is reported with what it is,
// and the last script opens instead.
TEST_P(CommandLinePath, IsOpenedOnlyWhenItIsAFile) {
    // The fallback is written into the fixture's folder, while the special path gets a temporary
    // folder of its own.
    const QString last = write(QStringLiteral("last.txt"), kScript);
    setSetting(kProgramKey, "File", last.toStdString());
    QTemporaryDir folder;
    QString skip;
    const QString named = makeSpecialPath(GetParam().kind, folder.path(), kScript, skip);
    // Not every system or user can make each kind of path; the row is then skipped with the
    // reason.
    if (named.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    // The watch is set up before the window starts, since the question is whether start-up itself
    // opens the pipe.
    const PipeWatch watch(named);
    Principal& w = start(named);
    EXPECT_FALSE(watch.readerWaited()) << "the window opened the pipe";
    if (GetParam().kind == PathKind::LinkToFile) {
        EXPECT_EQ(prompter.prompts.size(), 0u);
        // The session keeps the name of the link as it was given, not the name of the file behind
        // it.
        EXPECT_EQ(w.session().filePath(), QDir::toNativeSeparators(named));
        return;
    }
    ASSERT_FALSE(prompter.prompts.empty());
    EXPECT_EQ(prompter.prompts[0].text,
              QStringLiteral("Can't open file '%1': it %2")
                  .arg(QDir::toNativeSeparators(named), QString::fromLatin1(GetParam().says)));
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Critical);
    EXPECT_EQ(w.session().filePath(), QDir::toNativeSeparators(last));
    EXPECT_TRUE(w.session().hasText());
}

INSTANTIATE_TEST_SUITE_P(StartUp, CommandLinePath, testing::ValuesIn(specialPaths()), RowName{});

#ifndef _WIN32
// The script opened last, now a pipe: its open would wait for a writer and freeze the window.
TEST_F(Window, LastScriptThatIsNowAPipeIsReported) {
    QTemporaryDir folder;
    QString skip;
    const QString pipe = makeSpecialPath(PathKind::NamedPipe, folder.path(), {}, skip);
    if (pipe.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    // The pipe is stored as the last script, so a plain start without a path leads to it.
    setSetting(kProgramKey, "File", pipe.toStdString());
    const PipeWatch watch(pipe);
    Principal& w = start();
    EXPECT_FALSE(watch.readerWaited()) << "the window opened the pipe";
    EXPECT_EQ(prompter.texts(),
              QStringList{errorText(QStringLiteral("the script is not a regular file (a named pipe) (%1)")
                                        .arg(QDir::toNativeSeparators(pipe)))});
    EXPECT_FALSE(w.session().hasEditable());
}
#endif

TEST_F(Window, StartUpReportsStandOverTheShownWindow) {
    const QString missing = path(QStringLiteral("gone.txt"));
    write(QStringLiteral("broken.txt"), "mes \"a\";\r\nmes \"odd;\r\n");
    // The missing name comes from the command line and the broken script from the settings, so
    // both reports occur in one start.
    setSetting(kProgramKey, "File", path(QStringLiteral("broken.txt")).toStdString());
    start(missing);
    // The missing name, then the script's own report.
    ASSERT_EQ(prompter.prompts.size(), 2u);
    // There is one entry for each prompt, telling whether the window was visible when it came up;
    // both reports must wait until it is.
    EXPECT_EQ(prompter.overAShownWindow, (std::vector<bool>{true, true}));
}

// --help and --version answer on the terminal and start no window.
TEST_F(Window, HelpAndVersionAnswerWithoutAWindow) {
    for (const auto& [option, answer] :
         {std::pair{"--help", "Usage:"}, std::pair{"--version", "vexlor " VEXLOR_VERSION}}) {
        // The real program runs in a process of its own, because its exit code and its standard
        // output are what is tested.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run on a machine without a display, and the next
        // line gives it the test's own settings store.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VEXLOR_REGISTRY"), path(QStringLiteral("registry.reg")));
        // Windows shows the answer in a message box where no console is attached.
        environment.insert(QStringLiteral("QT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VEXLOR_WINDOW_EXE), {QString::fromLatin1(option)});
        // The time limit is 20 seconds: a program that opened a window instead of answering would
        // never end by itself.
        ASSERT_TRUE(program.waitForFinished(20000)) << option;
        EXPECT_EQ(program.exitCode(), 0) << option;
        EXPECT_TRUE(program.readAllStandardOutput().contains(answer)) << option;
    }
}

TEST_F(Window, NoScriptAtAll) {
    Principal& w = start();
    EXPECT_EQ(shownTitle(w), QStringLiteral("Vexlor"));
    EXPECT_FALSE(w.m_lineEdit->isVisible());
    // Each of these commands needs a script, so all are off; Open stays on as the way to get one.
    for (const char* name :
         {"mnu_Guardar", "mnu_Export", "mnu_Import", "mnu_ExportPo", "mnu_ImportPo", "mnu_CarryOver", "mnu_Search"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("mnu_Abrir"));
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(Window, MenusCarryCaptionsShortcutsAndTranslations) {
    // Three captions are translated and the others are not, so the test sees both the stored texts
    // and the built-in ones. The stored texts are UTF-8.
    setSetting(kLangKey, "mnuOpen", "A&brir");
    setSetting(kLangKey, "mnuNavModePlayer", "Mensajes, t\xC3\xADtulos y opciones");
    setSetting(kLangKey, "mnuCarryOver", "Llevar a la &nueva versi\xC3\xB3n...");
    Principal& w = start();
    EXPECT_EQ(action("mnu_Abrir")->text(), QStringLiteral("A&brir"));
    EXPECT_EQ(action("mnu_Abrir")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(action("mnu_Guardar")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(action("mnu_Export")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(action("mnu_Import")->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(action("mnu_Search")->text(), QStringLiteral("&Search"));
    EXPECT_EQ(child<QMenu>("mnu_Opciones")->title(), QStringLiteral("O&ptions"));
    EXPECT_EQ(action("mnu_EditMode3")->text(), QStringLiteral("Advanced (messages + titles + code)"));
    EXPECT_EQ(action("mnu_EditMode4")->text(), QString::fromUtf8("Mensajes, t\xC3\xADtulos y opciones"));
    // The File menu in its order, separators included.
    QStringList order;
    // Separators have object names too, mnu_L01 and mnu_L02, so the whole order can be compared as
    // one list.
    for (QAction* a : child<QMenu>("mnu_Archivo")->actions())
        order << a->objectName();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("mnu_Abrir"), QStringLiteral("mnu_Guardar"), QStringLiteral("mnu_L01"),
                           QStringLiteral("mnu_Export"), QStringLiteral("mnu_Import"), QStringLiteral("mnu_ExportPo"),
                           QStringLiteral("mnu_ImportPo"), QStringLiteral("mnu_CarryOver"), QStringLiteral("mnu_L02"),
                           QStringLiteral("mnu_Salir")}));
    EXPECT_EQ(action("mnu_CarryOver")->text(), QStringLiteral("Llevar a la &nueva versi\u00F3n..."));
    EXPECT_EQ(action("mnu_ExportPo")->text(), QStringLiteral("Create &PO File"));
    EXPECT_EQ(action("mnu_ImportPo")->text(), QStringLiteral("Import from PO Fi&le"));
    EXPECT_EQ(w.m_lineEdit->toolTip(), QStringLiteral("F5 -> Color"));
    EXPECT_TRUE(w.m_lineEdit->font().bold());
    EXPECT_DOUBLE_EQ(w.m_lineEdit->font().pointSizeF(), 8.25);
}

TEST_F(Window, WrapLongLinesIsStoredAndStepsAndEditsAsBefore) {
    // The first line is made longer than a usual window is wide and holds two messages, so the
    // step to "Second" stays on the same line of the script even when it is wrapped over several
    // rows.
    QByteArray script = "mes \"" + QByteArray(400, 'x') + "\",\"Second\";\r\nmes \"Third\";\r\n";
    Principal& w = open(QStringLiteral("s.txt"), script);
    EXPECT_FALSE(checked("mnu_WrapLines"));
    // 0 is Scintilla's mode without wrapping; the test asks for any other mode when wrapping is
    // on.
    EXPECT_EQ(w.m_view->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), 0);
    action("mnu_WrapLines")->trigger();
    EXPECT_EQ(setting("WrapLines"), "1");
    EXPECT_NE(w.m_view->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), 0);

    // A restart keeps it; a step and an edit work as they do unwrapped.
    Principal& again = start(path(QStringLiteral("s.txt")));
    EXPECT_TRUE(checked("mnu_WrapLines"));
    EXPECT_NE(again.m_view->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), 0);
    QTest::keyClick(again.m_lineEdit, Qt::Key_Down);
    EXPECT_EQ(again.m_lineEdit->text(), QStringLiteral("Second"));
    again.m_lineEdit->setText(QStringLiteral("Zweite"));
    QTest::keyClick(again.m_lineEdit, Qt::Key_Return);
    // Wrapping changes the display only: the text has no added line breaks and differs from the
    // script just in the edited word.
    EXPECT_EQ(std::string{again.m_view->textView()}, QByteArray(script).replace("Second", "Zweite").toStdString());
    EXPECT_EQ(child<QMenu>("mnu_View")->title(), QStringLiteral("&View"));
}

// A stored mode, the number the window must make of it, and the menu item that carries the mark.
struct ModeCase {
    const char* name;
    std::string stored;
    int mode;
    int markedItem; // 0: none
    VEXLOR_NAMED_ROW(ModeCase)
};

class WindowModeSetting : public Window, public testing::WithParamInterface<ModeCase> {};

// At most one of the four items may be marked, so all of them are compared with the expected
// number.
TEST_P(WindowModeSetting, ParsedAtStartUp) {
    const auto& c = GetParam();
    if (!c.stored.empty())
        setSetting(kProgramKey, "NavMode", c.stored);
    Principal& w = start();
    EXPECT_EQ(w.session().navMode(), c.mode);
    EXPECT_EQ(checked("mnu_EditMode1"), c.markedItem == 1);
    EXPECT_EQ(checked("mnu_EditMode2"), c.markedItem == 2);
    EXPECT_EQ(checked("mnu_EditMode3"), c.markedItem == 3);
    EXPECT_EQ(checked("mnu_EditMode4"), c.markedItem == 4);
}

// Items count from 1 and modes from 0, so mode 2 marks item 3. Digits before other letters count,
// as "2x" gives 2. "1.5" gives mode 2 but marks no item. Numbers outside 0 to 3 and text without a
// number fall back to mode 0. The row Absent stores nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Startup, WindowModeSetting,
    testing::Values(ModeCase{"Absent", "", 0, 1}, ModeCase{"Normal", "1", 1, 2}, ModeCase{"Advanced", "2", 2, 3},
                    ModeCase{"TrailingLetters", "2x", 2, 3}, ModeCase{"Half", "1.5", 2, 0},
                    ModeCase{"Players", "3", 3, 4}, ModeCase{"OutOfRange", "7", 0, 1}, ModeCase{"Negative", "-1", 0, 1},
                    ModeCase{"NoNumber", "abc", 0, 1}),
    testing_support::RowName{});

TEST_F(Window, ModeIsKeptAcrossARestart) {
    start();
    // The third item stands for mode 2, and the choice is stored at once, not when the window
    // closes.
    action("mnu_EditMode3")->trigger();
    EXPECT_EQ(window->session().navMode(), 2);
    EXPECT_EQ(setting("NavMode"), "2");
    EXPECT_FALSE(checked("mnu_EditMode1"));
    // Choosing the marked item again keeps one mark and writes again.
    action("mnu_EditMode2")->trigger();
    action("mnu_EditMode2")->trigger();
    // Choosing the marked item again must not clear its mark, as a plain checkable item would do.
    EXPECT_TRUE(checked("mnu_EditMode2"));
    EXPECT_FALSE(checked("mnu_EditMode3"));
    action("mnu_EditMode3")->trigger();
    // The new window gets its mode from the stored setting, as nothing else is passed to it.
    Principal& again = start();
    EXPECT_EQ(again.session().navMode(), 2);
    EXPECT_TRUE(checked("mnu_EditMode3"));
    action("mnu_EditMode4")->trigger();
    EXPECT_EQ(setting("NavMode"), "3");
    EXPECT_FALSE(checked("mnu_EditMode3"));
    Principal& third = start();
    EXPECT_EQ(third.session().navMode(), 3);
    EXPECT_TRUE(checked("mnu_EditMode4"));
}

TEST_F(Window, DamagedLanguagePackIsToldOnceAndItsGoodTextsStay) {
    const QString file =
        write(QStringLiteral("registry.reg"),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\\Lang]\r\n"
              "\"mnuOpen\"=\"A&brir\"\r\n"
              "\"mnuSave\"=\"&Guardar\r\n"
              "\"mnuExit\"=\"&Salir\"\r\n");
    start();
    EXPECT_EQ(action("mnu_Abrir")->text(), QStringLiteral("A&brir"));
    EXPECT_EQ(action("mnu_Salir")->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(action("mnu_Guardar")->text(), QStringLiteral("&Save"));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts[0].text, QStringLiteral("Part of the settings file %1 could not be read (line 5); "
                                                       "the rest of it is used.")
                                            .arg(file));
    start();
    // The second window reads the same damaged file in the same run and stays silent.
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(Window, ReadOnlySettingsAreToldOnceAndKeptForTheSession) {
    // Writing a setting creates the file, which has to exist before it can be made read-only.
    setSetting(kProgramKey, "NavMode", "0");
    const QString file = path(QStringLiteral("registry.reg"));
    const QByteArray before = read(QStringLiteral("registry.reg"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    start();
    // Start-up only reads the settings, so there is nothing to report until the first change.
    EXPECT_TRUE(prompter.prompts.empty());
    action("mnu_EditMode3")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts[0].text, QStringLiteral("Settings cannot be saved: the file %1 is read-only. Your "
                                                       "changes are kept until Vexlor closes.")
                                            .arg(file));
    action("mnu_EditMode2")->trigger();
    // The second refused change adds no prompt, as the user has been told already.
    EXPECT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(read(QStringLiteral("registry.reg")), before);
    Principal& again = start();
    // The new window has mode 1 from the second item while the file still says 0, so the changes
    // are kept in the process and outlive the window that made them.
    EXPECT_EQ(again.session().navMode(), 1);
    EXPECT_TRUE(prompter.prompts.empty());
}

// A way of using the window that ends in writing a setting.
struct RefusedSettingCase {
    const char* name;
    VEXLOR_NAMED_ROW(RefusedSettingCase)
    // Starts the window and does what writes a setting.
    std::function<void(Window&)> act;
};

class RefusedSettings : public Window, public testing::WithParamInterface<RefusedSettingCase> {};

// Every command that writes a setting tells, once in the run, that it was not kept, and names the
// store and the reason; the choice holds until the window closes.
TEST_P(RefusedSettings, AreToldOnceWithTheStoreAndTheReason) {
    // This setting is written while the store still works; after the folder below is made, no
    // setting can be stored.
    setSetting(kProgramKey, "CodePage", "UTF-8");
    // The byte E9 is not valid UTF-8 here, so opening this script brings up the choice of a code
    // page, which two of the rows answer.
    write(QStringLiteral("s.txt"), "mes \"Caf\xE9\";\r\n");
    // A folder where the store's lock file must be: nothing can be written, as on a full disk.
    QFile::remove(path(QStringLiteral("registry.reg.lock")));
    // ASSERT, because without the folder in the way the settings would be written and no report
    // could be expected.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("registry.reg.lock")));
    GetParam().act(*this);
    ASSERT_EQ(prompter.prompts.size(), 1u) << prompter.texts().join(QLatin1Char('\n')).toStdString();
    const QString told = prompter.prompts[0].text;
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("Settings cannot be saved in %1: ").arg(path(QStringLiteral("registry.reg")))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral(". Your changes are kept until Vexlor closes."))) << told.toStdString();
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Exclamation);
    // The row that closes the window has no menu left to try a second setting with.
    if (!window->isVisible())
        return;
    action("mnu_WrapLines")->trigger();
    // Another refused write adds no second report, and the choice still takes effect in the
    // window.
    EXPECT_EQ(prompter.prompts.size(), 1u);
    EXPECT_TRUE(checked("mnu_WrapLines"));
}

// Each row reaches a different place that stores something: the mode, the page from the menu, the
// page picked for an unreadable script, the file opened last, and the last search at closing. The
// row FileFromOpen stores a page as well as a file and must still give one report.
INSTANTIATE_TEST_SUITE_P(
    Window, RefusedSettings,
    testing::Values(RefusedSettingCase{"NavMode",
                                       [](Window& t) {
                                           t.start();
                                           t.child<QAction>("mnu_EditMode2")->trigger();
                                       }},
                    RefusedSettingCase{"CodePageFromTheMenu",
                                       [](Window& t) {
                                           t.start();
                                           t.child<QAction>("mnu_CodePage_windows-1251")->trigger();
                                       }},
                    RefusedSettingCase{"CodePageChosenForAScript",
                                       [](Window& t) {
                                           t.prompter.codePageAnswers = {QStringLiteral("windows-1252")};
                                           t.start(t.path(QStringLiteral("s.txt")));
                                       }},
                    RefusedSettingCase{"FileFromOpen",
                                       [](Window& t) {
                                           t.start();
                                           t.prompter.codePageAnswers = {QStringLiteral("windows-1252")};
                                           t.openThroughTheMenu(QStringLiteral("s.txt"));
                                       }},
                    RefusedSettingCase{"LastSearchAtClose",
                                       [](Window& t) {
                                           Principal& w = t.start();
                                           w.session().setLastSearch(QStringLiteral("gate"));
                                           EXPECT_TRUE(w.close());
                                       }}),
    testing_support::RowName{});

TEST_F(Window, ShellMarkFollowsTheEntry) {
    // The entry is there before the window starts, so the mark has to come from the state found
    // then.
    shell.installed = true;
    start();
    EXPECT_TRUE(checked("mnu_Shell"));
    action("mnu_Shell")->trigger();
    EXPECT_FALSE(checked("mnu_Shell"));
    // One click removes the entry and the next installs it again; the counters show that each
    // click did its work once, not just moved the mark.
    EXPECT_EQ(shell.removals, 1);
    action("mnu_Shell")->trigger();
    EXPECT_TRUE(checked("mnu_Shell"));
    EXPECT_EQ(shell.installs, 1);
}

TEST_F(Window, AboutNamesTheVersion) {
    start();
    action("mnu_AcercaD")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const QString about = prompter.prompts[0].text;
    EXPECT_TRUE(about.startsWith(QStringLiteral("Vexlor " VEXLOR_VERSION " "))) << about.toStdString();
    const QStringList lines = about.split(QStringLiteral("\r\n"));
    // The text has four lines: name and version, an empty line, the line with the year, and the
    // indented address. ASSERT guards the indexes used below.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].contains(QStringLiteral(VEXLOR_RELEASE_YEAR)));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("      http")));
    EXPECT_EQ(prompter.prompts[0].icon, PromptIcon::Information);
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(Window, SnapsToTheMinimumAndLaysOutViewEditorAndStatusLine) {
    // Sizes are given in twips, 1440 to the inch. At 96 dots per inch 15 of them make a pixel, so
    // the minimum width of 4500 is 300 pixels and a line of 315 is 21.
    Principal& w = start();
    w.resize(50, 50);
    // Lets the pending resize events run, so that the geometry read below is the final one.
    QApplication::processEvents();
    // The minimum is grown by the status line's height.
    EXPECT_GE(w.frameGeometry().width(), twipsToPixelsX(w, 4500));
    EXPECT_GE(w.frameGeometry().height(), twipsToPixelsY(w, 4000 + 315));
    const QWidget* client = w.centralWidget();
    const int statusHeight = twipsToPixelsY(w, 315);
    // Without a script there is no editor line, and the view takes all the height above the status
    // line.
    EXPECT_EQ(w.m_view->geometry(), QRect(0, 0, client->width(), client->height() - statusHeight));
    EXPECT_EQ(w.m_statusLabel->geometry(), QRect(0, client->height() - statusHeight, client->width(), statusHeight));

    write(QStringLiteral("s.txt"), kScript);
    openThroughTheMenu(QStringLiteral("s.txt"));
    w.resize(700, 500);
    QApplication::processEvents();
    const int editorHeight = twipsToPixelsY(w, 315);
    const int above = client->height() - statusHeight;
    // With a script open, the editor's height is taken from the view, and the status line keeps
    // its place at the bottom.
    EXPECT_EQ(w.m_view->geometry(), QRect(0, 0, client->width(), above - editorHeight));
    // The editor starts 10 twips below the end of the view and keeps its full height, so its lower
    // edge reaches the same distance into the status line.
    EXPECT_EQ(w.m_lineEdit->geometry(),
              QRect(0, above - editorHeight + twipsToPixelsY(w, 10), client->width(), editorHeight));
    EXPECT_EQ(w.m_statusLabel->geometry(), QRect(0, above, client->width(), statusHeight));
}

TEST_F(Window, StatusLineCountsWhereTheTranslatorIsAndWhatChanged) {
    // Two messages, a title twice, a code string; Secure mode reaches the messages.
    Principal& w = open(QStringLiteral("s.txt"), "mes \"[Guard]\";\r\nmes \"One\";\r\nset .@a$, \"code\";\r\n"
                                                 "mes \"[Guard]\"; mes \"Two\";\r\n");
    // Reads the label anew at each call, as the text changes with every step.
    const auto status = [&] { return w.m_statusLabel->text(); };
    EXPECT_EQ(status(), QStringLiteral("Line 2 \u00B7 Message 1 of 2 \u00B7 0 changed"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Down);
    EXPECT_EQ(status(), QStringLiteral("Line 4 \u00B7 Message 2 of 2 \u00B7 0 changed"));
    w.m_lineEdit->setText(QStringLiteral("Zwei"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("Line 4 \u00B7 Message 2 of 2 \u00B7 1 changed"));
    // The same fragment again counts once; a title renamed in two places counts two.
    w.m_lineEdit->setText(QStringLiteral("Zwo"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("Line 4 \u00B7 Message 2 of 2 \u00B7 1 changed"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(w.m_lineEdit->text(), QStringLiteral("Guard"));
    EXPECT_EQ(status(), QStringLiteral("Line 4 \u00B7 Title 3 of 4 \u00B7 1 changed"));
    w.m_lineEdit->setText(QStringLiteral("Wache"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("Line 1 \u00B7 Title 1 of 4 \u00B7 3 changed"));
    // In Advanced mode every fragment counts.
    action("mnu_EditMode3")->trigger();
    EXPECT_EQ(status(), QStringLiteral("Line 1 \u00B7 Title 1 of 5 \u00B7 3 changed"));
    // A GLS import reloads the script: nothing is changed since.
    write(QStringLiteral("s.gls"), "1:Eins\r\n2:Drei\r\n");
    w.gls().importGlsFile(path(QStringLiteral("s.gls")));
    EXPECT_TRUE(status().endsWith(QStringLiteral("\u00B7 0 changed"))) << status().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Open and close

TEST_F(Window, OpenAsksBeforeDroppingChanges) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    editAndUndo(w);
    const QString other = write(QStringLiteral("other.txt"), "mes \"Other\";\r\n");

    // Cancel is tried first: no file dialog may open, and the script, its path and its unsaved
    // state must stay.
    prompter.answers = {PromptAnswer::Cancel};
    action("mnu_Abrir")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, QStringLiteral("Save current changes before continue?"));
    EXPECT_EQ(prompter.prompts[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompter.prompts[0].defaultButton, PromptAnswer::Cancel);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(w.session().isDirty());
    EXPECT_EQ(w.session().filePath(), shown(QStringLiteral("s.txt")));

    // No lets go of the changes, so the dialog opens and the chosen script replaces the current
    // one.
    prompter.answers = {PromptAnswer::No};
    dialogs.answers = {other};
    action("mnu_Abrir")->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, QStringLiteral("Please, select a NPC Script File"));
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("Npcs (*.txt)|*.txt|All files (*.*)|*.*"));
    // The folder of the current script, here with a separator at its end.
    EXPECT_EQ(dialogs.requests[0].initialFolder, QDir::toNativeSeparators(dir.path()) + QDir::separator());
    EXPECT_EQ(w.session().filePath(), QDir::toNativeSeparators(other));
    // Stored as the file dialog gives it, in the system's form.
    EXPECT_EQ(setting("File"), QDir::toNativeSeparators(other).toStdString());
    EXPECT_FALSE(w.session().isDirty());
    // The dropped changes were not written to the old script either.
    EXPECT_EQ(read(QStringLiteral("s.txt")), kScript);
}

TEST_F(Window, OpenStopsWhenTheChosenSaveFails) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    editAndUndo(w);
    // The file turns read-only after it was loaded, so the save chosen with Yes is bound to fail.
    QFile::setPermissions(path(QStringLiteral("s.txt")), QFile::ReadOwner);
    prompter.answers = {PromptAnswer::Yes};
    action("mnu_Abrir")->trigger();
    // The failed save ends the command. Going on to the dialog could lose the very changes the
    // user asked to keep.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(w.session().isDirty());
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: ")));
}

TEST_F(Window, CancelledOpenDialogChangesNothing) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    // No answer is queued for the dialog, which stands for a user who cancels it.
    action("mnu_Abrir")->trigger();
    EXPECT_EQ(w.session().filePath(), shown(QStringLiteral("s.txt")));
    // The last script is stored when a file is really opened, not when the command starts.
    EXPECT_EQ(setting("File"), "<absent>");
}

TEST_F(Window, CloseAsksAndStoresTheLastSearch) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    editAndUndo(w);
    // Earlier prompts are dropped, so the list below holds the closing question alone.
    prompter.prompts.clear();
    w.session().setLastSearch(QStringLiteral("gate"));
    prompter.answers = {PromptAnswer::No};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Save before exit?.")});
    // Unlike the question before opening another script, this one has no Cancel.
    EXPECT_EQ(prompter.prompts[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(read(QStringLiteral("s.txt")), kScript);
    // The search text is stored even though the changes to the script were turned down.
    EXPECT_EQ(setting("LastSearch"), "gate");

    // An empty search text leaves the stored one alone.
    Principal& again = start();
    again.session().setLastSearch(QString());
    // This window has no script and so no changes, and it closes without any answer queued.
    EXPECT_TRUE(again.close());
    EXPECT_EQ(setting("LastSearch"), "gate");
}

TEST_F(Window, CloseStaysOpenWhenTheChosenSaveFails) {
    Principal& w = open(QStringLiteral("s.txt"), kScript);
    editAndUndo(w);
    QFile::setPermissions(path(QStringLiteral("s.txt")), QFile::ReadOwner);
    prompter.answers = {PromptAnswer::Yes};
    // close() gives false when the window refuses to close. Here the save chosen with Yes failed,
    // and closing would lose the edits.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.session().isDirty());
}

// A script that is not valid UTF-8, the page picked for it, and how its first line reads in that
// page.
struct ChoiceCase {
    const char* name;
    QByteArray bytes;
    const char* pick;
    QString loaded; // the view's first line after the pick
    VEXLOR_NAMED_ROW(ChoiceCase)
};

class CodePageChoices : public Window, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(CodePageChoices, AScriptThatDoesNotReadOffersThePagesItReadsIn) {
    const ChoiceCase& c = GetParam();
    setSetting(kProgramKey, "CodePage", "UTF-8");
    // The answer must be queued before the script is opened, as the question comes up during the
    // load.
    prompter.codePageAnswers = {QString::fromLatin1(c.pick)};
    Principal& w = open(QStringLiteral("s.txt"), c.bytes);
    ASSERT_EQ(prompter.codePageQuestions.size(), 1u);
    const CodePageQuestion& question = prompter.codePageQuestions[0];
    EXPECT_TRUE(question.text.startsWith(QDir::toNativeSeparators(path(QStringLiteral("s.txt")))
                                         + QStringLiteral(" cannot be read in the code page UTF-8.")))
        << question.text.toStdString();
    QStringList pages;
    // Collects the names of the offered pages, for the checks and for the message when one fails.
    for (const CodePageChoice& choice : question.choices)
        pages << choice.page;
    // Only pages it reads in are offered, never the one it failed in.
    EXPECT_TRUE(pages.contains(QString::fromLatin1(c.pick))) << pages.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(pages.contains(QStringLiteral("UTF-8")));
    // Each offer is decoded here again from the file's bytes, so a page that cannot read the
    // script fails the test by name.
    for (const CodePageChoice& choice : question.choices)
        EXPECT_TRUE(decodeText(c.bytes, choice.page).ok) << choice.page.toStdString();
    // The pick is stored as the menu would store it, and the script loads.
    EXPECT_EQ(setting("CodePage"), c.pick);
    // The pick also moves the mark in the menu, as if the user had chosen the page there.
    EXPECT_TRUE(checked((std::string("mnu_CodePage_") + c.pick).c_str()));
    EXPECT_TRUE(w.session().hasText());
    EXPECT_TRUE(QString::fromUtf8(w.m_view->textView()).startsWith(c.loaded));
}

// Both scripts fail as UTF-8 but read well in another page: the first as Western European text,
// the second as Korean, where four bytes make two syllables.
INSTANTIATE_TEST_SUITE_P(Window, CodePageChoices,
                         testing::Values(ChoiceCase{"Windows1252", "mes \"Caf\xE9 cr\xE8me\";\r\n", "windows-1252",
                                                    QStringLiteral("mes \"Caf\u00E9 cr\u00E8me\";")},
                                         ChoiceCase{"EucKr", "mes \"\xC7\xD1\xB1\xDB\";\r\n", "CP949",
                                                    QStringLiteral("mes \"\uD55C\uAE00\";")}),
                         vexlor::testing_support::RowName{});

TEST_F(Window, CancellingTheCodePageChoiceChangesNothing) {
    setSetting(kProgramKey, "CodePage", "UTF-8");
    // No page answer is queued, so the question comes back cancelled.
    Principal& w = open(QStringLiteral("s.txt"), "mes \"Caf\xE9\";\r\n");
    ASSERT_EQ(prompter.codePageQuestions.size(), 1u);
    // The windows-1252 preview shows the letter as that page reads it.
    bool previewed = false;
    // The order of the offers is not tested; it is enough that one of them is windows-1252 with
    // the right preview.
    for (const CodePageChoice& choice : prompter.codePageQuestions[0].choices)
        previewed |= choice.page == QStringLiteral("windows-1252")
                  && choice.preview == QStringLiteral("mes \"Caf\u00E9\";");
    EXPECT_TRUE(previewed);
    // Cancelling keeps the stored page, and the script is then refused with the error of that
    // page.
    EXPECT_EQ(setting("CodePage"), "UTF-8");
    EXPECT_FALSE(w.session().hasEditable());
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: line 1 is not valid UTF-8 text")));
}

TEST_F(Window, ChangingTheCodePageReloadsTheScript) {
    // UTF-8, whatever the system's page is (windows-1252 on most Windows machines).
    setSetting(kProgramKey, "CodePage", "UTF-8");
    Principal& w = open(QStringLiteral("s.txt"), "mes \"\xE9\";\r\n");
    EXPECT_FALSE(w.session().hasEditable()); // not UTF-8: refused
    // Choosing a page stores it and reads the file again, so the script that was refused as UTF-8
    // now opens: the byte E9 is U+0439 in windows-1251.
    action("mnu_CodePage_windows-1251")->trigger();
    EXPECT_EQ(setting("CodePage"), "windows-1251");
    EXPECT_EQ(QString::fromUtf8(w.m_view->textView()), QStringLiteral("mes \"\u0439\";\r\n"));
    EXPECT_TRUE(w.session().hasEditable());

    // Pending changes are asked about first; Cancel keeps the page.
    editAndUndo(w);
    // A reload would drop the unsaved edit, so the question comes before the page is changed.
    prompter.answers = {PromptAnswer::Cancel};
    action("mnu_CodePage_windows-1252")->trigger();
    EXPECT_EQ(setting("CodePage"), "windows-1251");
    // Triggering a checkable item moves its mark by itself, so after Cancel the mark has to be
    // back on the page still in use.
    EXPECT_TRUE(checked("mnu_CodePage_windows-1251"));
    EXPECT_FALSE(checked("mnu_CodePage_windows-1252"));
}

} // namespace
