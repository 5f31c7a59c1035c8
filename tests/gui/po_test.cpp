#include "guitestsupport.h"

#include "exchange/pocommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QProcess>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

const QByteArray kScript = "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
                           "\tmes \"[Guard]\";\r\n"
                           "\tmes \"^FF0000Halt!^000000 Who goes there?\";\r\n"
                           "\tmes \"Caf\xE9 is closed.\";\r\n"
                           "\tclose; // bye\r\n"
                           "}\r\n";

class Po : public testing::Test, public WindowFixture {
protected:
    Principal* w = nullptr;

    Principal& load(const QByteArray& script = kScript) {
        setSetting(kProgramKey, "CodePage", "windows-1252");
        w = &open(QStringLiteral("guard.txt"), script);
        prompter.prompts.clear();
        return *w;
    }
    void trigger(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
};

TEST_F(Po, CreateWritesTheMessagesOfTheViewKeyedByTheirNpc) {
    load();
    // An edit not yet saved goes out as it stands in the view.
    w->EDT->setText(QStringLiteral("^FF0000Halt!^000000 Who is there?"));
    w->editor().ApplyEdit();
    dialogs.answers = {path(QStringLiteral("out.po"))};
    trigger("mnu_ExportPo");

    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& request = dialogs.requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Vexlor"));
    EXPECT_EQ(request.filter, QStringLiteral("PO (*.po)|*.po"));
    EXPECT_EQ(request.proposedName, path(QStringLiteral("guard.po")));
    EXPECT_EQ(request.initialFolder, QDir::toNativeSeparators(dir.path()));
    EXPECT_TRUE(request.confirmOverwrite);
    const QByteArray po = read(QStringLiteral("out.po"));
    EXPECT_TRUE(po.contains("charset=UTF-8")) << po.toStdString();
    EXPECT_TRUE(po.contains("msgctxt \"Guard#p1\"\nmsgid \"^FF0000Halt!^000000 Who is there?\"")) << po.toStdString();
    EXPECT_TRUE(po.contains("msgid \"Caf\xC3\xA9 is closed.\"")) << po.toStdString();
    EXPECT_TRUE(po.contains("#: guard.txt:4")) << po.toStdString();
    EXPECT_FALSE(po.contains("[Guard]"));
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("PO File created! Translate it with any PO editor, then import it back."));
    // gettext's own checker takes the file.
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"), {QStringLiteral("--check-format"), QStringLiteral("--check-header"),
                                           QStringLiteral("-o"), QStringLiteral("/dev/null"), path(QStringLiteral("out.po"))});
    ASSERT_TRUE(msgfmt.waitForFinished());
    EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
    // The editor comes back as it was, ready for the next key.
    EXPECT_TRUE(w->EDT->isVisible());
    EXPECT_EQ(w->EDT->text(), QStringLiteral("^FF0000Halt!^000000 Who is there?"));
    EXPECT_TRUE(w->session().bDirty());
}

TEST_F(Po, CreateThatCannotWriteSaysSoAndKeepsTheEditor) {
    load();
    w->EDT->setText(QStringLiteral("pending"));
    dialogs.answers = {path(QStringLiteral("missing/out.po"))};
    trigger("mnu_ExportPo");
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Error: The folder "))) << prompter.texts().last().toStdString();
    EXPECT_EQ(w->EDT->text(), QStringLiteral("pending"));
    EXPECT_TRUE(w->EDT->isVisible());
}

TEST_F(Po, ProposedNameReplacesTheExtension) {
    EXPECT_EQ(PoCommands::proposedPoName(QStringLiteral("C:\\npc\\guard.txt")), QStringLiteral("C:\\npc\\guard.po"));
    EXPECT_EQ(PoCommands::proposedPoName(QStringLiteral("/npc/a.b/script")), QStringLiteral("/npc/a.b/script.po"));
}

} // namespace
