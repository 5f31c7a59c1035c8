/*
 * Drives the window's two PO commands, create and import, through their menu items and compares
 * the files, prompts and view text that result with literal expected values. A test opens a script
 * with load(), queues the answers of the prompter and the file dialogs, then triggers an action by
 * its object name; the answers must be queued first, because the command asks while the trigger
 * runs. Created files are read back and given to msgfmt, while the PO files to import are mostly
 * variants built by poFile(). Refused files and line ends run as parameterised suites over tables
 * of cases.
 */
#include "guitestsupport.h"

#include "gui/exchange/pocommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QProcess>

#include "lineends.h"
#include "pathkinds.h"
#include "rows.h"
#include "sizelimit.h"

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

const QByteArray kScript =
    "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
    "\tmes \"[Guard]\";\r\n"
    "\tmes \"^FF0000Halt!^000000 Who goes there?\";\r\n"
    "\tmes \"Caf\xE9 is closed.\";\r\n"
    "\tclose; // bye\r\n"
    "}\r\n";

// w is null until load() has run, so a test calls load() before trigger() or any other use of the
// window. A test that needs other text than kScript passes its own script to load().
class Po : public testing::Test, public WindowFixture {
protected:
    Principal* w = nullptr;

    Principal& load(const QByteArray& script = kScript) {
        // The page must be stored before the file is opened, as the script is decoded while it
        // loads.
        setSetting(kProgramKey, "CodePage", "windows-1252");
        w = &open(QStringLiteral("guard.txt"), script);
        // What the load itself reported is dropped, so the prompts a test counts come from the
        // command it triggers.
        prompter.prompts.clear();
        return *w;
    }
    // The name must be the object name of an existing action, as the result of findChild is used
    // at once.
    void trigger(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
};

TEST_F(Po, CreateWritesTheMessagesOfTheViewKeyedByTheirNpc) {
    load();
    // An edit not yet saved goes out as it stands in the view.
    w->m_lineEdit->setText(QStringLiteral("^FF0000Halt!^000000 Who is there?"));
    w->editor().applyEdit();
    dialogs.answers = {path(QStringLiteral("out.po"))};
    trigger("mnu_ExportPo");

    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& request = dialogs.requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Vexlor"));
    EXPECT_EQ(request.filter, QStringLiteral("PO (*.po)|*.po"));
    // The proposal is the script's own name with its extension replaced, so guard.txt gives
    // guard.po.
    EXPECT_EQ(request.proposedName, shown(QStringLiteral("guard.po")));
    EXPECT_EQ(request.initialFolder, QDir::toNativeSeparators(dir.path()));
    EXPECT_TRUE(request.confirmOverwrite);
    const QByteArray po = read(QStringLiteral("out.po"));
    EXPECT_TRUE(po.contains("charset=UTF-8")) << po.toStdString();
    EXPECT_TRUE(po.contains("msgctxt \"Guard#p1\"\nmsgid \"^FF0000Halt!^000000 Who is there?\"")) << po.toStdString();
    // The script's single byte E9 goes out as the two bytes C3 A9, to agree with the charset in
    // the header.
    EXPECT_TRUE(po.contains("msgid \"Caf\xC3\xA9 is closed.\"")) << po.toStdString();
    // The reference counts lines from 1: the Café message stands on the fourth line of kScript.
    EXPECT_TRUE(po.contains("#: guard.txt:4")) << po.toStdString();
    // The title is there once, for its NPC, and says what it is.
    EXPECT_TRUE(po.contains("#. title\n#. mes \"[Guard]\";\n#: guard.txt:2\nmsgctxt \"Guard#p1\"\nmsgid \"[Guard]\""))
        << po.toStdString();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("PO File created! Translate it with any PO editor, then import it back."));
    // gettext's own checker takes the file.
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"),
                 {QStringLiteral("--check-format"), QStringLiteral("--check-header"), QStringLiteral("-o"),
                  QStringLiteral("/dev/null"), path(QStringLiteral("out.po"))});
    // This is also false when msgfmt could not be started, so the test needs gettext's tools on
    // the path. The compiled catalogue goes to /dev/null because only the verdict matters.
    ASSERT_TRUE(msgfmt.waitForFinished());
    EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
    // The editor comes back as it was, ready for the next key.
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("^FF0000Halt!^000000 Who is there?"));
    // Creating a PO file does not save the script, so the edit applied above still counts as
    // unsaved.
    EXPECT_TRUE(w->session().isDirty());
}

TEST_F(Po, CreateThatCannotWriteSaysSoAndKeepsTheEditor) {
    load();
    w->m_lineEdit->setText(QStringLiteral("pending"));
    // Nothing creates the folder "missing", so the command fails before there is a file to write
    // to.
    dialogs.answers = {path(QStringLiteral("missing/out.po"))};
    trigger("mnu_ExportPo");
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: The folder ")))
        << prompter.texts().last().toStdString();
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("pending"));
    EXPECT_TRUE(w->m_lineEdit->isVisible());
}

#ifndef _WIN32
// gettext's library writes its file without telling when a write fails: under a size limit the
// file was cut short and reported as created.
TEST_F(Po, CreateOverASizeLimitSaysSoAndLeavesTheTarget) {
    QByteArray script = kScript;
    // Each message adds 49 or 50 characters of text, so a hundred of them take the PO file far
    // past the limit of 1000 set below. Inserting three bytes before the end puts them in front of
    // "}\r\n", inside the NPC's body.
    for (int i = 0; i < 100; ++i)
        script.insert(script.size() - 3,
                      "\tmes \"Message number " + QByteArray::number(i) + " of many, to make the file large.\";\r\n");
    load(script);
    // The old content is written before the limit applies, and it must still be there after the
    // failed create.
    const QString target = write(QStringLiteral("out.po"), "old\n");
    dialogs.answers = {target};
    {
        // The inner block confines the limit to the trigger, so the rest of the test runs without
        // it.
        const SizeLimit limit(1000);
        trigger("mnu_ExportPo");
    }
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Error: %1 cannot be saved: it would be larger than this disk or folder allows.")
                  .arg(QDir::toNativeSeparators(target)));
    EXPECT_EQ(read(QStringLiteral("out.po")), QByteArray("old\n"));
    // The pattern also matches names that merely begin with out.po, which is how a leftover
    // temporary file beside the target would show up.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("out.po*")}, QDir::Files),
              QStringList{QStringLiteral("out.po")})
        << "no temporary file left";
}

// Chosen in the dialog, a named pipe would freeze the window in its open.
TEST_F(Po, ImportOfAPipeSaysWhatItIsAtOnce) {
    load();
    QString skip;
    // An empty result means this system could not make the pipe; skip then holds the reason.
    const QString pipe = makeSpecialPath(PathKind::NamedPipe, dir.path(), {}, skip);
    if (pipe.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {pipe};
    {
        // The watch has to stand before the command runs, as it reports whether anyone waited to
        // read from the pipe meanwhile.
        const PipeWatch watch(pipe);
        trigger("mnu_ImportPo");
        EXPECT_FALSE(watch.readerWaited()) << "the window opened the pipe";
    }
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Error: the PO file is not a regular file (a named pipe) (%1)")
                                           .arg(QDir::toNativeSeparators(pipe)));
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
}
#endif

// A PO file translating the fixture: two messages, one fuzzy, one of another NPC; not the title.
QByteArray poFile(const QByteArray& halt = "^FF0000Halt!^000000 \xC2\xBFQui\xC3\xA9n va?") {
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
           "msgctxt \"Guard#p1\"\nmsgid \"^FF0000Halt!^000000 Who goes there?\"\nmsgstr \""
         + halt
         + "\"\n\n"
           "#, fuzzy\nmsgctxt \"Guard#p1\"\nmsgid \"Caf\xC3\xA9 is closed.\"\nmsgstr \"El caf\xC3\xA9 est\xC3\xA1 "
           "cerrado.\"\n\n"
           "msgctxt \"Other\"\nmsgid \"Bye\"\nmsgstr \"Adi\xC3\xB3s\"\n";
}

TEST_F(Po, ImportTranslatesSavesAndReloads) {
    load();
    write(QStringLiteral("guard.po"), poFile());
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("PO (*.po)|*.po"));
    EXPECT_FALSE(dialogs.requests[0].confirmOverwrite);
    // Only the translated text changed, in the script's code page; the fuzzy one is left.
    EXPECT_EQ(read(QStringLiteral("guard.txt")), QByteArray(kScript).replace("Who goes there?", "\xBFQui\xE9n va?"));
    // The import writes the script and loads it again, so no unsaved change remains.
    EXPECT_FALSE(w->session().isDirty());
    EXPECT_TRUE(QString::fromUtf8(w->m_view->textView()).contains(QStringLiteral("\u00BFQui\u00E9n va?")));
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts()[0],
              QStringLiteral(
                  "This process replaces the texts of the script with the translations of the PO file. Continue?"));
    // The script has three texts: the Halt message is translated, the Café message has only a
    // fuzzy entry, and the title has no entry and counts as untranslated. The entry of the NPC
    // "Other" is in none of the counts.
    EXPECT_EQ(prompter.texts()[1].toStdString(),
              "PO File imported! 1 translated, 1 left untranslated, 1 fuzzy skipped.");
}

// A translation the checks find an error in stays out and is told with its line and sentence;
// the rest is imported.
TEST_F(Po, ImportLeavesOutWhatTheChecksRefuse) {
    load();
    // "^FF00 " has four hex digits where a colour code needs six, so the Halt entry is refused.
    // With its fuzzy flag removed, the Café entry becomes the one that is imported.
    write(QStringLiteral("guard.po"),
          poFile("^FF00 Halt!^000000 \xC2\xBFQui\xC3\xA9n va?").replace("#, fuzzy\n", QByteArray()));
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(read(QStringLiteral("guard.txt")),
              QByteArray(kScript).replace("Caf\xE9 is closed.", "El caf\xE9 est\xE1 cerrado."));
    // The prompts come in this order: the warning before the import, the counts, then the refused
    // translations.
    ASSERT_EQ(prompter.texts().size(), 3);
    EXPECT_EQ(prompter.texts()[1].toStdString(),
              "PO File imported! 1 translated, 1 left untranslated, 0 fuzzy skipped.");
    EXPECT_EQ(prompter.texts()[2].toStdString(),
              "1 translation(s) were not imported, as the checks find errors in them; their texts stay as they were. "
              "Mend them in the PO file, or give an entry the flag \"#, ignore-<check>\", and import it again.\n"
              "Line 3 (color-broken): The translation has a broken colour code: a colour code is '^' followed by "
              "six hex digits, such as '^FF0000'.");
}

// As a Windows editor saves it.
TEST_F(Po, ImportTakesAPoFileWithAByteOrderMark) {
    load();
    write(QStringLiteral("guard.po"), "\xEF\xBB\xBF" + poFile());
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(read(QStringLiteral("guard.txt")), QByteArray(kScript).replace("Who goes there?", "\xBFQui\xE9n va?"));
    EXPECT_EQ(prompter.texts().last().toStdString(),
              "PO File imported! 1 translated, 1 left untranslated, 1 fuzzy skipped.");
}

// UTF-8 under a header that says CP1252: "Caf\xC3\xA9" is the script's only as UTF-8, and the
// other translation would go in garbled.
TEST_F(Po, ImportRefusesAPoFileThatLiesAboutItsCharset) {
    load();
    // Only the header changes; the bytes of the texts stay UTF-8. The fuzzy flag is removed so
    // that the Café entry takes part in the import.
    write(QStringLiteral("guard.po"),
          QByteArray(poFile()).replace("charset=UTF-8", "charset=CP1252").replace("#, fuzzy\n", ""));
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
    EXPECT_FALSE(w->session().isDirty());
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Error: the PO file says its charset is CP1252, but its texts read as UTF-8; fix its "
                             "Content-Type line (%1)")
                  .arg(shown(QStringLiteral("guard.po"))));
}

struct RefusedCase {
    const char* name;
    VEXLOR_NAMED_ROW(RefusedCase)
    QByteArray po;
    const char* error; // the start of what the user is told, after "Error: "
    // Further text the report must contain, for rows where the start alone does not tell the
    // cause.
    const char* reason = "";
};

class PoRefused : public testing::WithParamInterface<RefusedCase>, public Po {};

// A PO file the script cannot take changes nothing: not the file, not the view's edits, not the editor.
TEST_P(PoRefused, KeepsTheScriptTheEditsAndTheEditor) {
    const RefusedCase& c = GetParam();
    load();
    // An edit of another message than the one the PO file translates.
    w->navigator().nextFragment(0);
    w->m_lineEdit->setText(QStringLiteral("Closed for today."));
    w->editor().applyEdit();
    // This is a copy of the view's text, changed below into what the view must hold after the
    // refused import.
    std::string edited{w->m_view->textView()};
    // The position found here is used for the replacement below, so the text has to be present;
    // the 17 there is the length of "Closed for today.".
    ASSERT_NE(edited.find("Closed for today."), std::string::npos);
    // This text is typed but not applied. The command applies it first, so it ends up in the view
    // even though the import is then refused.
    w->m_lineEdit->setText(QStringLiteral("pending"));
    // Written into its fragment before the import reads the script.
    edited.replace(edited.find("Closed for today."), 17, "pending");
    write(QStringLiteral("guard.po"), c.po);
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
    EXPECT_EQ(std::string{w->m_view->textView()}, edited);
    EXPECT_TRUE(w->session().isDirty());
    EXPECT_EQ(w->m_lineEdit->text(), QStringLiteral("pending"));
    EXPECT_TRUE(w->m_lineEdit->isVisible());
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: ") + QString::fromUtf8(c.error)))
        << prompter.texts().last().toStdString();
    EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("guard.po"))) << prompter.texts().last().toStdString();
    EXPECT_TRUE(prompter.texts().last().contains(QString::fromUtf8(c.reason))) << prompter.texts().last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Po, PoRefused,
    testing::Values(
        RefusedCase{"LineBreak", poFile("Cafe\\nbar"), "PO file line 6: the translation holds a line break"},
        RefusedCase{"CharacterTheCodePageLacks", poFile("\xD0\x9F\xD1\x80\xD0\xB8"), "PO file line 6: the character"},
        RefusedCase{"TrailingBackslash",
                    poFile("\xC2\xA1"
                           "Alto! \\\\"),
                    "PO file line 6 (",
                    "guard.po), the translation for line 3 of the script: This text must end as the old one did"},
        RefusedCase{"DoesNotParse", "msgid \"a\"\nmsgstr \"b\n", "line "},
        // The window would not open the result; the batch tool would.
        RefusedCase{"LineTheWindowCannotShow", poFile(QByteArray(300000, 'a')), "PO file line 6 ("},
        RefusedCase{"MarkThePageLacks",
                    poFile("\xEF\xBB\xBF"
                           "Alto"),
                    "PO file line 6: the character", "(U+FEFF)"},
        RefusedCase{"NulCutsTheTranslation", poFile("ES\\0 \xC3\xB1"),
                    "PO file line 6: the translation holds a NUL character, which would go into line 3 of the script"},
        RefusedCase{"ControlCharacter", poFile("Alto\\v!"),
                    "PO file line 6: the translation holds the control character U+000B, which would go into "
                    "line 3 of the script"},
        RefusedCase{"LinesEndInCrOnly", QByteArray(poFile()).replace('\n', '\r'),
                    "the PO file's lines end in CR only"}),
    vexlor::testing_support::RowName{});

TEST_F(Po, CancelledWarningOrNothingToTranslateWritesNothing) {
    load();
    w->m_lineEdit->setText(QStringLiteral("Something else"));
    w->editor().applyEdit();
    write(QStringLiteral("guard.po"), poFile());
    prompter.answers = {PromptAnswer::Cancel};
    trigger("mnu_ImportPo");
    // The warning comes before the file dialog, so cancelling it means no file is ever asked for.
    EXPECT_TRUE(dialogs.requests.empty());
    // The only message it translates was edited away: nothing to put in, nothing written.
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(read(QStringLiteral("guard.txt")), kScript);
    EXPECT_TRUE(w->session().isDirty());
    // The edited message no longer matches its msgid and counts as untranslated together with the
    // title, which makes 2; the Café entry is still fuzzy.
    EXPECT_EQ(prompter.texts().last().toStdString(),
              "PO File imported! 0 translated, 2 left untranslated, 1 fuzzy skipped.");
}

// Runs the import over the shared table of line-end styles; the scripts in it hold the messages a,
// b and c.
class PoLineEnds : public Po, public testing::WithParamInterface<LineEndCase> {};

// The translated script keeps every line's own end.
TEST_P(PoLineEnds, StayAsTheyWere) {
    const std::string& script = GetParam().bytes;
    load(QByteArray::fromStdString(script));
    // Messages before any NPC take the file's name as their context.
    write(QStringLiteral("guard.po"),
          "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
          "msgctxt \"guard.txt\"\nmsgid \"a\"\nmsgstr \"A\"\n\n"
          "msgctxt \"guard.txt\"\nmsgid \"b\"\nmsgstr \"Bee\"\n\n"
          "msgctxt \"guard.txt\"\nmsgid \"c\"\nmsgstr \"Sea\"\n");
    prompter.answers = {PromptAnswer::Ok};
    dialogs.answers = {path(QStringLiteral("guard.po"))};
    trigger("mnu_ImportPo");
    EXPECT_EQ(prompter.texts().last().toStdString(),
              "PO File imported! 3 translated, 0 left untranslated, 0 fuzzy skipped.");
    // withMessages() gives the same script with only the three texts exchanged, so a changed line
    // end makes the comparison fail.
    EXPECT_EQ(read(QStringLiteral("guard.txt")).toStdString(),
              withMessages(script, {{"a", "A"}, {"b", "Bee"}, {"c", "Sea"}}));
}

INSTANTIATE_TEST_SUITE_P(Styles, PoLineEnds, testing::ValuesIn(lineEndCases()), RowName{});

TEST_F(Po, ProposedNameReplacesTheExtension) {
    EXPECT_EQ(PoCommands::proposedPoName(QStringLiteral("C:\\npc\\guard.txt")), QStringLiteral("C:\\npc\\guard.po"));
    // The dot belongs to a folder, not to the file name, so nothing is cut off and .po is
    // appended.
    EXPECT_EQ(PoCommands::proposedPoName(QStringLiteral("/npc/a.b/script")), QStringLiteral("/npc/a.b/script.po"));
}

} // namespace
