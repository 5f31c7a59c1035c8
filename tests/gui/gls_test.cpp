/*
 * Drives GLS export and import through the window and compares the bytes on disk, the view, the
 * line editor and the messages with what is expected. A test loads a script, may leave an edit
 * applied or only typed, queues a file name in dialogs.answers and fires a menu action. Some tests
 * call the command object with a path instead, which passes by the warning and the file dialog.
 * The queue has to be filled before the action fires, as the name is asked for while it runs. An
 * import that succeeds rewrites the script file; a refused one must leave its bytes alone.
 */
#include "guitestsupport.h"

#include "gui/exchange/glscommands.h"

#include "lineends.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

const QByteArray kScript =
    "mes \"[Guard]\";\r\n"
    "mes \"^FF0000Halt!^000000 Who goes there?\";\r\n"
    "mapannounce \"town01\",\"Gates open: welcome!\",0;\r\n"
    "mes \"Bye\"; // farewell\r\n";

class Gls : public testing::Test, public WindowFixture {
protected:
    // Null until a script is opened, and trigger() goes through it, so load() or an own open() has
    // to come first.
    Principal* w = nullptr;

    // The code page is set before the script is opened, so that its bytes are read in that page.
    // Prompts raised while opening are dropped at the end; the tests that look at prompts[0] or
    // count the texts then see only those of the command they run.
    Principal& load(const QByteArray& script = kScript) {
        setSetting(kProgramKey, "CodePage", "windows-1252");
        w = &open(QStringLiteral("guard.txt"), script);
        prompter.prompts.clear();
        return *w;
    }
    // The action is found by its object name. A name the window does not have gives a null
    // pointer, which is called without a check.
    void trigger(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
};

TEST_F(Gls, ExportWritesTheRecordsOfTheViewInTheCodePage) {
    load(QByteArray(kScript).replace("Bye", "Caf\xE9"));
    // An edit not yet saved goes out as it stands in the view.
    w->m_lineEdit->setText(QStringLiteral("Halt, stranger!"));
    // Puts the typed text into the view but not on disk, so the file still has the old message
    // while record 1 must carry the new one.
    w->editor().applyEdit();
    dialogs.answers = {path(QStringLiteral("out.gls"))};
    trigger("mnu_Export");

    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& request = dialogs.requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Vexlor"));
    EXPECT_EQ(request.filter, QStringLiteral("GLS (*.gls)|*.gls"));
    EXPECT_EQ(request.proposedName, shown(QStringLiteral("guard.gls")));
    EXPECT_EQ(request.initialFolder, QDir::toNativeSeparators(dir.path()));
    EXPECT_TRUE(request.confirmOverwrite);
    // Records count from 1 and each ends in CR LF, the last one too. The é of record 3 must be the
    // single windows-1252 byte E9; UTF-8 would give two bytes.
    EXPECT_EQ(read(QStringLiteral("out.gls")),
              QByteArray("1:Halt, stranger!\r\n2:Gates open: welcome!\r\n3:Caf\xE9\r\n"));
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("GLS File created! Don't alter the line numbers when you make the translation."));
    // The editor comes back as it was, ready for the next key.
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("Halt, stranger!"));
    // An export does not save the script, so the applied edit still counts as unsaved.
    EXPECT_TRUE(w->session().isDirty());
}

TEST_F(Gls, ExportRefusesWhatTheCodePageCannotHold) {
    load();
    w->m_lineEdit->setText(QStringLiteral("\u041F\u0440\u0438"));
    w->editor().applyEdit();
    dialogs.answers = {path(QStringLiteral("out.gls"))};
    trigger("mnu_Export");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.gls"))));
    EXPECT_TRUE(
        prompter.texts().last().startsWith(QStringLiteral("Error: the character \"\u041F\" (U+041F) on line 1")))
        << prompter.texts().last().toStdString();
}

TEST_F(Gls, ProposedNameCutsAtTheLastFullStop) {
    EXPECT_EQ(GlsCommands::proposedGlsName(QStringLiteral("C:\\npc\\guard.txt")), QStringLiteral("C:\\npc\\guard.gls"));
    // The last full stop is looked for in the whole path, so here it is the one in the folder name
    // and all after "C:\a" goes. A name without any keeps nothing in front of "gls".
    EXPECT_EQ(GlsCommands::proposedGlsName(QStringLiteral("C:\\a.b\\script")), QStringLiteral("C:\\a.gls"));
    EXPECT_EQ(GlsCommands::proposedGlsName(QStringLiteral("script")), QStringLiteral("gls"));
}

TEST_F(Gls, ImportMergesSavesAndReloads) {
    load();
    // The records end in LF only, while the script expected below keeps its CR LF: the ends of the
    // GLS file do not reach the script.
    write(QStringLiteral("guard.gls"), "1:Halte! Wer da?\n2:Tore offen: willkommen!\n3:Tsch\xFC\x73\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    editAndUndo(*w);
    trigger("mnu_Import");

    ASSERT_GE(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text,
              QStringLiteral(
                  "This process replace the text in the script with the contents of GLS file. \u00BFContinue?"));
    EXPECT_EQ(prompter.prompts[0].buttons, PromptButtons::OkCancel);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, QStringLiteral("Export"));
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("Translator File (*.gls)|*.gls"));
    // The literal is replaced as a whole, so the colour codes of the first message are gone, as
    // its record has none.
    EXPECT_EQ(read(QStringLiteral("guard.txt")),
              QByteArray(
                  "mes \"[Guard]\";\r\nmes \"Halte! Wer da?\";\r\nmapannounce \"town01\",\"Tore offen: willkommen!\",0;"
                  "\r\nmes \"Tsch\xFCs\"; // farewell\r\n"));
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("GLS File imported!"));
    EXPECT_FALSE(w->session().isDirty());
    EXPECT_NE(std::string{w->m_view->textView()}.find("Halte! Wer da?"), std::string::npos);
}

TEST_F(Gls, CancelledWarningDoesNothing) {
    load();
    prompter.answers = {PromptAnswer::Cancel};
    trigger("mnu_Import");
    // The warning comes before the file dialog, so Cancel must end the command with no file asked
    // for.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
}

TEST_F(Gls, BadRecordKeepsTheEditsAndTheFile) {
    load();
    w->m_lineEdit->setText(QStringLiteral("Edited"));
    w->editor().applyEdit();
    w->m_lineEdit->setText(QStringLiteral("typing"));
    // What the editor holds is written into its fragment before the import reads the script.
    std::string before{w->m_view->textView()};
    // "Edited" with its quotes is 8 bytes. The quotes are part of the search so that only the
    // whole literal matches.
    before.replace(before.find("\"Edited\""), 8, "\"typing\"");
    write(QStringLiteral("guard.gls"), "1:One\r\n\r\n3:Three\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Error: Correlative number not found in line 2"));
    EXPECT_EQ(prompter.prompts.back().icon, PromptIcon::Critical);
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
    EXPECT_EQ(std::string{w->m_view->textView()}, before);
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("typing"));
}

// The mark EF BB BF makes the file read as UTF-8, so C3 A9 becomes é and is written to the script
// as E9. D0 96 is U+0416, which windows-1252 has no byte for. The mark is a string literal of its
// own because the "1" after it would otherwise be read as one more digit of the hex escape.
TEST_F(Gls, RecordTheCodePageCannotHoldIsRefused) {
    load();
    // Saved as UTF-8 elsewhere, with its mark; the second record has a letter windows-1252 lacks.
    write(QStringLiteral("guard.gls"), "\xEF\xBB\xBF"
                                       "1:Caf\xC3\xA9\r\n2:\xD0\x96\r\n3:Three\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Error: GLS file line 2: the character \"\u0416\" (U+0416) cannot be written in "
                             "windows-1252"));
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);

    // Without the letter it lacks, the same UTF-8 file merges in the script's page.
    write(QStringLiteral("guard.gls"), "\xEF\xBB\xBF"
                                       "1:Caf\xC3\xA9\r\n2:Two\r\n3:Three\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("GLS File imported!"));
    EXPECT_TRUE(read(QStringLiteral("guard.txt")).contains("mes \"Caf\xE9\";"));
}

TEST_F(Gls, QuotesInARecordBecomeApostrophesAndAreCounted) {
    load();
    write(QStringLiteral("guard.gls"), "1:Halt! Who \"goes\" there?\r\n2:Two\r\n3:Three\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_TRUE(read(QStringLiteral("guard.txt")).contains("mes \"Halt! Who 'goes' there?\";\r\n"));
    // The script reads without an invalid line.
    EXPECT_EQ(prompter.texts().size(), 2) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral(
                  "GLS File imported!\r\n\r\n2 double quote(s) of the records became apostrophes, as a double "
                  "quote would end the text."));
}

// A record that would change whether its literal ends in an escaping backslash is refused, and
// nothing changes: not the file, not the view's edits, not the editor.
TEST_F(Gls, RecordThatChangesTheTrailingBackslashIsRefused) {
    // A quote after a backslash still ends a literal here, so the added line holds two: "It's
    // called \" is record 4 and "!!" is record 5, with the words between them outside any literal.
    // Record 4 in the GLS file below has no backslash at its end, so the closing quote would no
    // longer be escaped for the server.
    load(QByteArray(kScript) + "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n");
    w->m_lineEdit->setText(QStringLiteral("Edited"));
    w->editor().applyEdit();
    w->m_lineEdit->setText(QStringLiteral("typing"));
    // What the editor holds is written into its fragment before the import reads the script.
    std::string before{w->m_view->textView()};
    before.replace(before.find("\"Edited\""), 8, "\"typing\"");
    write(QStringLiteral("guard.gls"), "1:One\r\n2:Two\r\n3:Three\r\n4:Se llama el Mapa\r\n5:!!\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral(
                  "Error: GLS file line 4 (%1), the record for line 5 of the script: This text must end as the "
                  "old one did: with a single backslash if it had one, without one if it had none. Otherwise "
                  "the server reads the closing quote differently and the script breaks.")
                  .arg(QDir::toNativeSeparators(path(QStringLiteral("guard.gls")))));
    EXPECT_EQ(read(QStringLiteral("guard.txt")),
              QByteArray(kScript) + "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n");
    EXPECT_EQ(std::string{w->m_view->textView()}, before);
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("typing"));
}

// What the window would not open again is refused before anything is written; the batch tool
// takes it.
TEST_F(Gls, RecordTheWindowCouldNotShowIsRefused) {
    load();
    const std::string view{w->m_view->textView()};
    write(QStringLiteral("guard.gls"), "1:Halt\r\n2:" + QByteArray(300000, 'a') + "\r\n3:Bye\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    // The 300026 bytes are 22 up to the opening quote of the message, 300000 of text and 4 for the
    // closing quote, comma, zero and semicolon. The line end is not counted.
    EXPECT_EQ(prompter.texts().last().toStdString(),
              QStringLiteral("Error: GLS file line 2 (%1) would make line 3 of the script 300026 bytes long, and the "
                             "window shows lines of up to 250000 bytes; vexlor-batch imports it")
                  .arg(QDir::toNativeSeparators(path(QStringLiteral("guard.gls"))))
                  .toStdString());
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
    EXPECT_EQ(std::string{w->m_view->textView()}, view);
    EXPECT_TRUE(w->session().hasEditable());
}

TEST_F(Gls, FailedCommandsKeepTheEditorAndItsPendingText) {
    load();
    write(QStringLiteral("empty.gls"), "");
    write(QStringLiteral("nocolon.gls"), "1:One\r\n2:Two\r\n3:Three");
    QDir(dir.path()).mkdir(QStringLiteral("folder.gls"));
    // Three imports and two exports that cannot succeed: a missing file, an empty one, a folder in
    // place of a file for reading and for writing, and a target whose folder does not exist.
    const auto attempts = std::vector<std::function<void()>>{
        [&] { w->gls().importGlsFile(path(QStringLiteral("missing.gls"))); },
        [&] { w->gls().importGlsFile(path(QStringLiteral("empty.gls"))); },
        [&] { w->gls().importGlsFile(path(QStringLiteral("folder.gls"))); },
        [&] { w->gls().createGlsFile(path(QStringLiteral("folder.gls"))); },
        [&] { w->gls().createGlsFile(path(QStringLiteral("no/such/folder/out.gls"))); },
    };
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        // Left in the editor without applyEdit(). The number makes each text different, so one
        // written by an earlier pass cannot satisfy the search below.
        w->m_lineEdit->setText(QStringLiteral("typed %1").arg(i));
        attempts[i]();
        EXPECT_TRUE(w->m_lineEdit->isVisible()) << i;
        EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("typed %1").arg(i)) << i;
        // The next step writes what was typed.
        QTest::keyClick(w->m_lineEdit, Qt::Key_Down);
        // Steps back to the same message, so the next pass types into it again.
        QTest::keyClick(w->m_lineEdit, Qt::Key_Up);
        EXPECT_NE(std::string{w->m_view->textView()}.find(QStringLiteral("typed %1").arg(i).toStdString()),
                  std::string::npos)
            << i;
    }
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
}

TEST_F(Gls, ImportKeepsTheBytesOfEverythingItDidNotReplace) {
    // load() would set windows-1252, so this test sets the page and opens the script itself.
    setSetting(kProgramKey, "CodePage", "Shift_JIS");
    // 87 90 and ED 40 decode to characters that encode to other bytes.
    const QByteArray script = "mes \"[\x87\x90]\";\nmes \"\xED\x40\"; // \x87\x90\nmes \"b\",\"\xED\x40\";\n";
    w = &open(QStringLiteral("guard.txt"), script);
    write(QStringLiteral("guard.gls"), "1:\x82\xA0\r\n2:x\r\n3:y\r\n");
    w->gls().importGlsFile(path(QStringLiteral("guard.gls")));
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("GLS File imported!"));
    // 87 90 stands in the title and in a comment, where no record reaches, and must come back byte
    // for byte; decoding and encoding the whole script would change it. Both literals of the last
    // line have records, 2 and 3.
    EXPECT_EQ(read(QStringLiteral("guard.txt")),
              QByteArray("mes \"[\x87\x90]\";\nmes \"\x82\xA0\"; // \x87\x90\nmes \"x\",\"y\";\n"));
}

class GlsLineEnds : public Gls, public testing::WithParamInterface<LineEndCase> {};

// The merged script keeps every line's own end.
TEST_P(GlsLineEnds, StayAsTheyWere) {
    const std::string& script = GetParam().bytes;
    load(QByteArray::fromStdString(script));
    write(QStringLiteral("guard.gls"), "1:A\r\n2:Bee\r\n3:Sea\r\n");
    dialogs.answers = {path(QStringLiteral("guard.gls"))};
    trigger("mnu_Import");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("GLS File imported!"));
    // The expected text is the input with only its messages exchanged. Two of the new texts are
    // longer than the old, so the line ends must survive a shift in position.
    EXPECT_EQ(read(QStringLiteral("guard.txt")).toStdString(),
              withMessages(script, {{"a", "A"}, {"b", "Bee"}, {"c", "Sea"}}));
}

INSTANTIATE_TEST_SUITE_P(Styles, GlsLineEnds, testing::ValuesIn(lineEndCases()), RowName{});

TEST_F(Gls, UnreadableGlsFileChangesNothing) {
    load();
    write(QStringLiteral("empty.gls"), "");
    for (const QString& name : {QStringLiteral("missing.gls"), QStringLiteral("empty.gls")}) {
        // Cleared on each pass because exactly one prompt is expected, the error: a direct call
        // shows no warning first.
        prompter.prompts.clear();
        w->gls().importGlsFile(path(name));
        ASSERT_EQ(prompter.prompts.size(), 1u) << name.toStdString();
        EXPECT_TRUE(prompter.prompts[0].text.startsWith(QStringLiteral("Error: "))) << name.toStdString();
    }
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
}

} // namespace
