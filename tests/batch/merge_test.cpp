/*
 * Checks a three-way merge of script files in which a translation (ours) and a new upstream
 * version (theirs) both come from one base. MergeFiles holds the shared state, a temporary folder:
 * a test writes the three versions there, runs the `merge` command on them and compares the
 * resulting files, output and exit code with expected bytes. Tables of cases feed the result and
 * error tests, and `git merge-file` on the same inputs shows where a plain line merge would
 * conflict or give the same result. MergeDriver goes a step further and lets a real `git merge`
 * start the tool in a small repository, while MergeCorpus derives its versions from existing
 * scripts. A merge without -o overwrites ours.txt, so inputs have to be written again before they
 * are used for another comparison.
 */
#include "batchrun.h"
#include "files.h"
#include "rows.h"

#include "common/mergeinput.h"

#include "core/script/grammar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <initializer_list>
#include <string_view>

using namespace vexlor;
using testing_support::BatchRun;
using testing_support::CorpusRow;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// A script of `lines`, each ended by `lineBreak`, the last one too unless `finalBreak` is false.
QByteArray script(std::initializer_list<std::string_view> lines, const char* lineBreak = "\n", bool finalBreak = true) {
    // Works on raw bytes and passes each view's length, so text in any code page goes in
    // unconverted. For example, the lines "a" and "b" with "\r\n" give the six bytes a, CR, LF, b,
    // CR, LF.
    QByteArray bytes;
    for (const std::string_view line : lines)
        bytes.append(line.data(), static_cast<qsizetype>(line.size())).append(lineBreak);
    // Takes off as many bytes as the break has, two for "\r\n" and one for "\n", so the example
    // above ends right after "b".
    if (!finalBreak)
        bytes.chop(static_cast<qsizetype>(std::string_view(lineBreak).size()));
    return bytes;
}

constexpr std::string_view kGuard = "prontera,150,150,4\tscript\tGuard#1\t4_M_GUARD,{";
constexpr std::string_view kCrier = "prontera,160,150,4\tscript\tCrier#1\t4_M_01,{";

// git with no configuration but the test's own: a user's merge.conflictStyle would change its output.
QProcessEnvironment hermeticGit(const QString& home) {
    // Starts from the system's environment instead of an empty one, since PATH is still needed to
    // find git.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Git reads its settings from several places, and this closes the system-wide one; the next
    // two lines move the per-user ones into the test's folder, where there is no configuration
    // file.
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    // Fixed times keep the clock out of the commits.
    env.insert(QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("2026-01-01T00:00:00Z"));
    env.insert(QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("2026-01-01T00:00:00Z"));
    return env;
}

// What one git process left behind. The order of the members matters, because runGit fills them by
// position.
struct GitRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs git to its end and returns both output streams apart. The arguments go over as a list with
// no shell between, so file names need no quoting. A non-zero exit code is no failure here:
// several tests expect one and check it themselves.
GitRun runGit(const QStringList& arguments, const QString& directory, const QProcessEnvironment& env) {
    QProcess git;
    git.setWorkingDirectory(directory);
    git.setProcessEnvironment(env);
    git.start(QStringLiteral("git"), arguments);
    // Waits a minute at most. A false result also covers a git that could not be started, and the
    // joined arguments in the message tell which call it was.
    EXPECT_TRUE(git.waitForFinished(60000)) << "git " << arguments.join(QLatin1Char(' ')).toStdString();
    // The exit code means something only after a normal exit, so a crash is reported on its own.
    EXPECT_EQ(git.exitStatus(), QProcess::NormalExit);
    // Standard output has to stay free of messages, since the callers compare it byte for byte
    // with a merged file.
    return GitRun{git.exitCode(), git.readAllStandardOutput(), git.readAllStandardError()};
}

// The base of all fixtures here. gtest builds a new fixture object for each test, so each test
// starts with an empty folder of its own, and nothing is carried over from one case to the next.
class MergeFiles : public testing::Test {
protected:
    // Owns the folder and removes it, with all that the tests and git put in it, when the fixture
    // is destroyed.
    QTemporaryDir m_dir;

    // Only joins the names and does not ask whether the file exists, so it serves for files still
    // to be written and for paths below the folder such as "repo/npc/guard.txt".
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    // Git hands its environment on to the programs it starts. That is how VEXLOR_REGISTRY reaches
    // the tool when it runs as a merge driver; it names the same registry.reg that merge() passes
    // directly.
    QProcessEnvironment gitEnvironment() const {
        QProcessEnvironment env = hermeticGit(m_dir.path());
        env.insert(QStringLiteral("VEXLOR_REGISTRY"), path(QStringLiteral("registry.reg")));
        return env;
    }
    // Runs in the folder, so that names stay as given in the labels and the output.
    BatchRun merge(const QStringList& arguments) {
        // Puts the command's name in front, so callers give only what follows `merge`.
        return testing_support::runBatch(QStringList{QStringLiteral("merge")} + arguments,
                                         path(QStringLiteral("registry.reg")), m_dir.path());
    }
    // The names are fixed, and the tests' argument lists and expected messages rely on them.
    // Calling it again replaces all three files, which is needed after a merge that wrote its
    // result over ours.txt.
    void writeThree(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs) {
        write(QStringLiteral("base.txt"), base);
        write(QStringLiteral("ours.txt"), ours);
        write(QStringLiteral("theirs.txt"), theirs);
    }
};

// A merge of three files of our own, and what git merge-file makes of the same three.
struct MergeCase {
    // Becomes part of the test's name through RowName, so it has to be unique within the table and
    // made of letters and digits.
    const char* name;
    VEXLOR_NAMED_ROW(MergeCase)
    const char* codePage;
    // The three inputs are bytes in the case's code page, not UTF-8 by default: the Thai and
    // Japanese cases spell theirs out as escapes.
    QByteArray base;
    QByteArray ours;
    QByteArray theirs;
    // The expected result, in the same code page and with the line breaks of `ours`.
    QByteArray merged;
    QByteArray review; // JSON lines
    // The counts that follow "result.txt: " on the first output line, without the line's end.
    const char* summary;
    // Stays 0 when there is only something to review; the cases that leave a conflict in the
    // result expect 1.
    int exitCode = 0;
    // git merge-file's conflict count (its exit status); where it is 0, or where both leave the
    // same conflicts, the result is git's byte for byte.
    int gitConflicts = 0;
    // Has an effect only where gitConflicts is not 0. A case with git conflicts and this left
    // false must give a result that differs from git's, so a new case that keeps the very same
    // conflict block has to set it.
    bool sameAsGit = false;
};

// Joins the folder and its helpers with one row of the table, which the test reads through
// GetParam().
class MergeTable : public MergeFiles, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTable, KeepsTheTranslationAndTakesUpstreamsChange) {
    const MergeCase& c = GetParam();
    // All three go to disk as they are, since the comparison with git further down needs both
    // programs to read the same bytes.
    writeThree(c.base, c.ours, c.theirs);
    // Plain file names are passed because they come back as labels: the conflict cases expect
    // "<<<<<<< ours.txt", the label git gives when it is called with that name.
    const BatchRun r = merge({QStringLiteral("--encoding"), QString::fromLatin1(c.codePage), QStringLiteral("--base"),
                              QStringLiteral("base.txt"), QStringLiteral("--theirs"), QStringLiteral("theirs.txt"),
                              QStringLiteral("ours.txt"), QStringLiteral("-o"), QStringLiteral("result.txt"),
                              QStringLiteral("--report"), QStringLiteral("review.jsonl")});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.constData();
    // Only the first line is compared, as more output may follow it. The line break at the end
    // matters: without it "1 conflict" would also match the start of "1 conflicts".
    EXPECT_TRUE(r.out.startsWith(QByteArray("result.txt: ") + c.summary + "\n")) << r.out.constData();
    EXPECT_EQ(read(QStringLiteral("result.txt")), c.merged);
    // Where nothing is to review the case holds an empty text, and the file that --report asked
    // for has to be empty too.
    EXPECT_EQ(read(QStringLiteral("review.jsonl")), c.review);
    EXPECT_EQ(read(QStringLiteral("ours.txt")), c.ours) << "-o leaves OURS as it was";

    // The order is fixed by git: current, base, other. With -p the result goes to standard output
    // and ours.txt stays untouched. The run can use ours.txt at all only because the merge before
    // it wrote to result.txt.
    const GitRun git = runGit({QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("ours.txt"),
                               QStringLiteral("base.txt"), QStringLiteral("theirs.txt")},
                              m_dir.path(), gitEnvironment());
    // merge-file exits with the number of conflicts, so a value above 0 is a count and not an
    // error code. TranslationMergedLines, for one, expects 2: one for the joined lines and one for
    // the changed end of the other NPC.
    EXPECT_EQ(git.exitCode, c.gitConflicts) << git.out.constData() << git.err.constData();
    // Checks the expected bytes of the case against git, not the tool's output, which was already
    // compared with them above. Without conflicts, git's result and ours must agree; with them,
    // they must differ unless the case says that both leave the same block.
    if (c.gitConflicts == 0 || c.sameAsGit)
        EXPECT_EQ(c.merged, git.out);
    else
        EXPECT_NE(c.merged, git.out);
    // Puts git's count into gtest's report, beside the result of the case.
    RecordProperty("git_conflicts", git.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, MergeTable,
    testing::Values(
        // Upstream changed only code on translated lines: its code, the translated texts.
        MergeCase{"CodeOnlyOnTranslatedLines", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tswitch (select(\"Enter:Leave\")) {",
                          "\tcase 1:", "\t\tmes \"Go on.\"; close;", "\tcase 2:", "\t\tclose;", "\t}", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tswitch (select(\"Entrar:Salir\")) {",
                          "\tcase 1:", "\t\tmes \"Adelante.\"; close;", "\tcase 2:", "\t\tclose;", "\t}", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tswitch(select(\"Enter:Leave\")) {",
                          "\tcase 1:", "\t\tmes \"Go on.\"; close3;", "\tcase 2:", "\t\tclose;", "\t}", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tswitch(select(\"Entrar:Salir\")) {",
                          "\tcase 1:", "\t\tmes \"Adelante.\"; close3;", "\tcase 2:", "\t\tclose;", "\t}", "}"}),
                  "", "2 lines merged, 0 to review, 0 new texts, 0 conflicts", 0, 1},
        // A typo fixed under a translation keeps the translation, for review; a text the
        // translation left as it was takes upstream's change, as a new text.
        MergeCase{"SourceChangedUnderTranslation", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Here is your pass.\";", "\tmes \"Don't loose it.\";",
                          "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Here is your pass.\";", "\tmes \"No lo pierdas.\";",
                          "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Here is your new pass.\";",
                          "\tmes \"Don't lose it.\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Here is your new pass.\";",
                          "\tmes \"No lo pierdas.\";", "\tclose;", "}"}),
                  "{\"line\":3,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Here is your pass.\","
                  "\"new_source\":\"Here is your new pass.\",\"translation\":\"\",\"kind\":\"new\"}\n"
                  "{\"line\":4,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Don't loose it.\","
                  "\"new_source\":\"Don't lose it.\",\"translation\":\"No lo pierdas.\",\"kind\":\"source-changed\"}\n",
                  "1 line merged, 1 to review, 1 new text, 0 conflicts", 0, 1},
        // A message upstream added inside a translated block stands in English, listed as new.
        MergeCase{"NewTextInATranslatedBlock", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"The gate is open.\";", "\tmes \"Move along.\";",
                          "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"La puerta esta abierta.\";", "\tmes \"Circula.\";",
                          "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"The gate is open.\";", "\tmes \"Mind the curfew.\";",
                          "\tmes \"Move along.\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"La puerta esta abierta.\";",
                          "\tmes \"Mind the curfew.\";", "\tmes \"Circula.\";", "\tclose;", "}"}),
                  "{\"line\":4,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"\","
                  "\"new_source\":\"Mind the curfew.\",\"translation\":\"\",\"kind\":\"new\"}\n",
                  "1 line merged, 0 to review, 1 new text, 0 conflicts", 0, 1},
        // The translation joined three lines into two; upstream fixed one of them and changed code
        // in another NPC: the translation's lines stay, the whole line is to review.
        MergeCase{"TranslationMergedLines", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"The road north\";", "\tmes \"is closed\";",
                          "\tmes \"until spring.\";", "\tclose;", "}", "", kCrier, "\tmes \"[Crier]\";",
                          "\tmes \"News!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"El camino del norte esta\";",
                          "\tmes \"cerrado hasta la primavera.\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Pregonero]\";", "\tmes \"Noticias!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"The road north\";", "\tmes \"is closed\";",
                          "\tmes \"until the thaw.\";", "\tclose;", "}", "", kCrier, "\tmes \"[Crier]\";",
                          "\tmes \"News!\";", "\tend;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"El camino del norte esta\";",
                          "\tmes \"cerrado hasta la primavera.\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Pregonero]\";", "\tmes \"Noticias!\";", "\tend;", "}"}),
                  "{\"line\":2,\"literal\":null,\"npc\":\"Guard#1\",\"old_source\":\"until spring.\","
                  "\"new_source\":\"until the thaw.\",\"translation\":\"[Guardia]\\nEl camino del norte "
                  "esta\\ncerrado hasta la primavera.\",\"kind\":\"source-changed\"}\n",
                  "1 line merged, 1 to review, 0 new texts, 0 conflicts", 0, 2},
        // The translation split a line in two, and upstream shortened its text.
        MergeCase{"TranslationSplitALine", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Welcome to the city of Prontera, traveller.\";",
                          "\tnext;", "\tmes \"Bye.\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Bienvenido a la ciudad\";",
                          "\tmes \"de Prontera, viajero.\";", "\tnext;", "\tmes \"Adios.\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Welcome to Prontera, traveller.\";", "\tnext;",
                          "\tmes \"Bye.\";", "\tclose3;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Bienvenido a la ciudad\";",
                          "\tmes \"de Prontera, viajero.\";", "\tnext;", "\tmes \"Adios.\";", "\tclose3;", "}"}),
                  "{\"line\":2,\"literal\":null,\"npc\":\"Guard#1\",\"old_source\":\"Welcome to the city of "
                  "Prontera, traveller.\",\"new_source\":\"Welcome to Prontera, traveller.\",\"translation\":"
                  "\"[Guardia]\\nBienvenido a la ciudad\\nde Prontera, viajero.\","
                  "\"kind\":\"source-changed\"}\n",
                  "1 line merged, 1 to review, 0 new texts, 0 conflicts", 0, 1},
        // Upstream changed only what the translation left alone: git's merge, and its new texts listed.
        MergeCase{"ApartFromTheTranslationAsGit", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Crier]\";", "\tmes \"News!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Crier]\";", "\tmes \"News!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Crier]\";", "\tmes \"Big news!\";", "\tmes \"The king is back.\";", "\tend;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Crier]\";", "\tmes \"Big news!\";", "\tmes \"The king is back.\";", "\tend;", "}"}),
                  "{\"line\":9,\"literal\":0,\"npc\":\"Crier#1\",\"old_source\":\"\","
                  "\"new_source\":\"Big news!\",\"translation\":\"\",\"kind\":\"new\"}\n"
                  "{\"line\":10,\"literal\":0,\"npc\":\"Crier#1\",\"old_source\":\"\","
                  "\"new_source\":\"The king is back.\",\"translation\":\"\",\"kind\":\"new\"}\n",
                  "3 lines merged, 0 to review, 2 new texts, 0 conflicts", 0, 0},
        // Upstream moved a translated NPC: it arrives translated where upstream put it.
        MergeCase{"UpstreamMovedATranslatedBlock", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Crier]\";", "\tmes \"News from the capital!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}", "", kCrier,
                          "\tmes \"[Pregonero]\";", "\tmes \"Noticias de la capital!\";", "\tclose;", "}"}),
                  script({kCrier, "\tmes \"[Crier]\";", "\tmes \"News from the capital!\";", "\tclose;", "}", "",
                          kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}"}),
                  script({kCrier, "\tmes \"[Pregonero]\";", "\tmes \"Noticias de la capital!\";", "\tclose;", "}", "",
                          kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}"}),
                  "", "6 lines merged, 0 to review, 0 new texts, 0 conflicts", 0, 1},
        // Upstream renamed the NPC and its title: the new name, the translated title to review.
        MergeCase{"UpstreamRenamedTheNpc", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}"}),
                  script({"prontera,150,150,4\tscript\tGate Guard#1\t4_M_GUARD,{", "\tmes \"[Gate Guard]\";",
                          "\tmes \"Halt!\";", "\tclose;", "}"}),
                  script({"prontera,150,150,4\tscript\tGate Guard#1\t4_M_GUARD,{", "\tmes \"[Guardia]\";",
                          "\tmes \"Alto!\";", "\tclose;", "}"}),
                  "{\"line\":2,\"literal\":0,\"npc\":\"Gate Guard#1\",\"old_source\":\"[Guard]\","
                  "\"new_source\":\"[Gate Guard]\",\"translation\":\"[Guardia]\",\"kind\":\"source-changed\"}\n",
                  "1 line merged, 1 to review, 0 new texts, 0 conflicts", 0, 1},
        // Both changed the code of one line: git's conflict block, as git writes it.
        MergeCase{"BothChangedTheCodeOfALine", "UTF-8",
                  script({kGuard, "\tmes \"[Guard]\";", "\tnext;", "\tmes \"Bye.\"; close;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tnext;", "\tmes \"Adios.\"; end;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tnext;", "\tmes \"Bye.\"; close3;", "}"}),
                  script({kGuard, "\tmes \"[Guardia]\";", "\tnext;", "<<<<<<< ours.txt", "\tmes \"Adios.\"; end;",
                          "=======", "\tmes \"Bye.\"; close3;", ">>>>>>> theirs.txt", "}"}),
                  "", "0 lines merged, 0 to review, 0 new texts, 1 conflict", 1, 1, true},
        // The translation joined lines where upstream put one in: the shapes differ, git's block.
        MergeCase{"BothReshapedARegion", "UTF-8",
                  script({kGuard, "\tnext;", "\tmes \"The road north\";", "\tmes \"is closed\";",
                          "\tmes \"until spring.\";", "\tclose;", "}"}),
                  script({kGuard, "\tnext;", "\tmes \"El camino del norte esta\";",
                          "\tmes \"cerrado hasta la primavera.\";", "\tclose;", "}"}),
                  script({kGuard, "\tnext;", "\tmes \"The road north\";", "\tmes \"is closed\";",
                          "\tmes \"by the snow\";", "\tmes \"until spring.\";", "\tclose;", "}"}),
                  script({kGuard, "\tnext;", "<<<<<<< ours.txt", "\tmes \"El camino del norte esta\";",
                          "\tmes \"cerrado hasta la primavera.\";", "=======", "\tmes \"The road north\";",
                          "\tmes \"is closed\";", "\tmes \"by the snow\";", "\tmes \"until spring.\";",
                          ">>>>>>> theirs.txt", "\tclose;", "}"}),
                  "", "0 lines merged, 0 to review, 0 new texts, 1 conflict", 1, 1, true},
        // Upstream went over to LF; the translation keeps CR LF, and its missing last break.
        MergeCase{
            "LineEndsFollowOurs", "UTF-8",
            script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tclose;", "}"}, "\r\n"),
            script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tclose;", "}"}, "\r\n", false),
            script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Halt!\";", "\tmes \"Who goes there?\";", "\tclose3;", "}"}),
            script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"Alto!\";", "\tmes \"Who goes there?\";", "\tclose3;", "}"},
                   "\r\n", false),
            "{\"line\":4,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"\","
            "\"new_source\":\"Who goes there?\",\"translation\":\"\",\"kind\":\"new\"}\n",
            "2 lines merged, 0 to review, 1 new text, 0 conflicts", 0, 1},
        // Thai in windows-874: a typo fix and a code change on translated lines.
        MergeCase{"Windows874", "windows-874",
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Hello.\";", "\tmes \"Don't loose it.\";",
                          "\tmes \"Bye.\"; close;", "}"}),
                  script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"\xCA\xC7\xD1\xCA\xB4\xD5\";",
                          "\tmes \"\xCD\xC2\xE8\xD2\xB7\xD3\xCB\xD2\xC2\";",
                          "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; close;", "}"}),
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Hello.\";", "\tmes \"Don't lose it.\";",
                          "\tmes \"Bye.\"; close3;", "}"}),
                  script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"\xCA\xC7\xD1\xCA\xB4\xD5\";",
                          "\tmes \"\xCD\xC2\xE8\xD2\xB7\xD3\xCB\xD2\xC2\";",
                          "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; close3;", "}"}),
                  "{\"line\":4,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Don't loose it.\","
                  "\"new_source\":\"Don't lose it.\",\"translation\":\"\xE0\xB8\xAD\xE0\xB8\xA2\xE0\xB9\x88\xE0\xB8"
                  "\xB2\xE0\xB8\x97\xE0\xB8\xB3\xE0\xB8\xAB\xE0\xB8\xB2\xE0\xB8\xA2\",\"kind\":\"source-changed\"}\n",
                  "1 line merged, 1 to review, 0 new texts, 0 conflicts", 0, 1},
        // Shift_JIS, whose 表 ends in the byte of a backslash, right before the closing quote.
        MergeCase{
            "ShiftJis", "Shift_JIS",
            script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Here is the schedule.\";", "\tmes \"Bye.\"; close;", "}"}),
            script({kGuard, "\tmes \"[\x96\xE5\x94\xD4]\";", "\tmes \"\x97\x5C\x92\xE8\x95\x5C\";",
                    "\tmes \"\x82\xB3\x82\xE6\x82\xA4\x82\xC8\x82\xE7\"; close;", "}"}),
            script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Here is the new schedule.\";", "\tmes \"Bye.\"; close3;",
                    "}"}),
            script({kGuard, "\tmes \"[\x96\xE5\x94\xD4]\";", "\tmes \"\x97\x5C\x92\xE8\x95\x5C\";",
                    "\tmes \"\x82\xB3\x82\xE6\x82\xA4\x82\xC8\x82\xE7\"; close3;", "}"}),
            "{\"line\":3,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Here is the schedule.\","
            "\"new_source\":\"Here is the new schedule.\",\"translation\":\"\xE4\xBA\x88\xE5\xAE\x9A\xE8\xA1"
            "\xA8\",\"kind\":\"source-changed\"}\n",
            "1 line merged, 1 to review, 0 new texts, 0 conflicts", 0, 1},
        // A UTF-8 byte-order mark stays where the translation has one.
        MergeCase{"ByteOrderMarkKept", "UTF-8", script({"\xEF\xBB\xBF// guard", kGuard, "\tmes \"Bye.\"; close;", "}"}),
                  script({"\xEF\xBB\xBF// guard", kGuard, "\tmes \"Adios.\"; close;", "}"}),
                  script({"\xEF\xBB\xBF// guard", kGuard, "\tmes \"Bye.\"; close3;", "}"}),
                  script({"\xEF\xBB\xBF// guard", kGuard, "\tmes \"Adios.\"; close3;", "}"}), "",
                  "1 line merged, 0 to review, 0 new texts, 0 conflicts", 0, 1}),
    testing_support::RowName{});

const QByteArray kBase = script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Don't loose it.\";", "\tclose;", "}"});
const QByteArray kOurs = script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"No lo pierdas.\";", "\tclose;", "}"});
// Also serves as the valid `theirs` of the error cases, so that those fail only for the reason
// they are named after.
const QByteArray kTheirs = script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Don't lose it.\";", "\tclose3;", "}"});
const QByteArray kMerged = script({kGuard, "\tmes \"[Guardia]\";", "\tmes \"No lo pierdas.\";", "\tclose3;", "}"});
const QByteArray kReview =
    "{\"line\":3,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Don't loose it.\","
    "\"new_source\":\"Don't lose it.\",\"translation\":\"No lo pierdas.\","
    "\"kind\":\"source-changed\"}\n";

// Without -o the result replaces OURS, as git merge-file does, and the review list goes beside it
// only when there is something in it; --report writes one always.
TEST_F(MergeFiles, ReplacesOursAndPutsTheReviewListBesideIt) {
    writeThree(kBase, kOurs, kTheirs);
    // Leaves ours.txt out, since each run adds it last, once with --report after it. The encoding
    // is given as one argument with "=", where the table above uses two; both forms have to work.
    const QStringList sides{QStringLiteral("--encoding=UTF-8"), QStringLiteral("--base"), QStringLiteral("base.txt"),
                            QStringLiteral("--theirs"), QStringLiteral("theirs.txt")};
    BatchRun r = merge(sides + QStringList{QStringLiteral("ours.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("ours.txt")), kMerged);
    EXPECT_EQ(read(QStringLiteral("ours.txt.review.jsonl")), kReview);
    // Compares the whole output, so the line naming the list has to be there and nothing else may
    // follow it.
    EXPECT_EQ(r.out, QByteArray("ours.txt: 1 line merged, 1 to review, 0 new texts, 0 conflicts\n"
                                "review list: ours.txt.review.jsonl\n"));

    // Merged again, nothing is left to review: no list is written, none is removed.
    write(QStringLiteral("base.txt"), kTheirs);
    // The first run's list has to go, or the check below would find that one. With base.txt now
    // equal to theirs.txt, upstream has no change left to bring, and ours.txt already holds the
    // merged result.
    QFile::remove(path(QStringLiteral("ours.txt.review.jsonl")));
    r = merge(sides + QStringList{QStringLiteral("ours.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("ours.txt")), kMerged);
    EXPECT_FALSE(exists(QStringLiteral("ours.txt.review.jsonl")));
    // The same merge with nothing to review, but with a list asked for by name.
    r = merge(sides + QStringList{QStringLiteral("ours.txt"), QStringLiteral("--report"), QStringLiteral("r.jsonl")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Asked separately, so that a list which was not written is told apart from one that is empty.
    EXPECT_TRUE(exists(QStringLiteral("r.jsonl")));
    EXPECT_EQ(read(QStringLiteral("r.jsonl")), QByteArray());
}

// A call that must fail. Only the arguments and upstream's bytes vary; base.txt and ours.txt hold
// kBase and kOurs in each case.
struct ErrorCase {
    const char* name;
    VEXLOR_NAMED_ROW(ErrorCase)
    QStringList arguments;
    QByteArray theirs;
    // A part of the message expected on standard error. The rest of the message may change without
    // breaking the case.
    const char* says;
};

// One row of the error table, run in a folder of its own.
class MergeError : public MergeFiles, public testing::WithParamInterface<ErrorCase> {};

// An error ends with 2, names the file (and the line of bytes that do not decode), and writes nothing.
TEST_P(MergeError, EndsWithTwoAndWritesNothing) {
    // Written once for both rounds. That is enough, because a failed merge must leave the inputs
    // alone, and the checks in the first round make sure of it for ours.txt.
    writeThree(kBase, kOurs, GetParam().theirs);
    // Each case runs twice, once with the result meant for ours.txt and once for result.txt, since
    // the two ways of writing must both be held back by the error.
    for (const bool toOutput : {false, true}) {
        // A copy, because the row itself is constant and the second round adds to the list.
        QStringList arguments = GetParam().arguments;
        if (toOutput)
            arguments << QStringLiteral("-o") << QStringLiteral("result.txt");
        const BatchRun r = merge(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(GetParam().says)) << r.err.constData();
        // No summary may appear for a merge that did not take place; the message belongs on
        // standard error alone.
        EXPECT_EQ(r.out, QByteArray());
        // This counts most in the round without -o, where ours.txt is the file the result would
        // have replaced.
        EXPECT_EQ(read(QStringLiteral("ours.txt")), kOurs);
        EXPECT_FALSE(exists(QStringLiteral("result.txt")));
        EXPECT_FALSE(exists(QStringLiteral("ours.txt.review.jsonl")));
    }
}

// A complete call, with ours.txt as its last argument. Tests append more options behind it, so the
// command has to accept options after the file name.
const QStringList kSides{QStringLiteral("--encoding=UTF-8"), QStringLiteral("--base"),     QStringLiteral("base.txt"),
                         QStringLiteral("--theirs"),         QStringLiteral("theirs.txt"), QStringLiteral("ours.txt")};

INSTANTIATE_TEST_SUITE_P(
    Batch, MergeError,
    testing::Values(
        ErrorCase{"MissingBase",
                  {QStringLiteral("--encoding=UTF-8"), QStringLiteral("--base"), QStringLiteral("gone.txt"),
                   QStringLiteral("--theirs"), QStringLiteral("theirs.txt"), QStringLiteral("ours.txt")},
                  kTheirs,
                  "gone.txt: the script was not found"},
        // 0xFF is no byte of Shift_JIS.
        ErrorCase{"BytesThatDoNotDecode",
                  {QStringLiteral("--encoding=Shift_JIS"), QStringLiteral("--base"), QStringLiteral("base.txt"),
                   QStringLiteral("--theirs"), QStringLiteral("theirs.txt"), QStringLiteral("ours.txt")},
                  script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Don't lose it \xFF.\";", "\tclose3;", "}"}),
                  "theirs.txt: line 3 is not valid Shift_JIS text"},
        ErrorCase{"NoTheirs",
                  {QStringLiteral("--base"), QStringLiteral("base.txt"), QStringLiteral("ours.txt")},
                  kTheirs,
                  "merge needs --theirs"},
        ErrorCase{"ReportOverAnInput", kSides + QStringList{QStringLiteral("--report"), QStringLiteral("base.txt")},
                  kTheirs, "the review list would be written over base.txt"}),
    testing_support::RowName{});

// A result that cannot be written leaves the review list as it was before, or not there at all.
TEST_F(MergeFiles, AResultThatCannotBeWrittenChangesNoFile) {
    // These versions do have something to review, so a run that got as far as the list would have
    // an entry to put in it.
    writeThree(kBase, kOurs, kTheirs);
    // Stands for a list from an earlier run. Its content differs from what this merge would write,
    // so an overwritten file shows.
    write(QStringLiteral("old.jsonl"), "{\"line\":1}\n");
    // Covers both states a list can be in beforehand: old.jsonl exists and must keep its bytes,
    // new.jsonl does not and must not be left behind.
    for (const QString& list : {QStringLiteral("old.jsonl"), QStringLiteral("new.jsonl")}) {
        // No folder "gone" is ever made, so the result cannot be created there, although the merge
        // itself has nothing wrong with it.
        const BatchRun r = merge(
            kSides
            + QStringList{QStringLiteral("-o"), QStringLiteral("gone/result.txt"), QStringLiteral("--report"), list});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("gone")) << r.err.constData();
        EXPECT_EQ(r.out, QByteArray());
    }
    // Looked at after both runs, so neither of them may have touched the lists.
    EXPECT_EQ(read(QStringLiteral("old.jsonl")), QByteArray("{\"line\":1}\n"));
    EXPECT_FALSE(exists(QStringLiteral("new.jsonl")));
    EXPECT_EQ(read(QStringLiteral("ours.txt")), kOurs);
}

// git runs the tool as its merge driver for script files: a real merge of a translated branch
// and an upstream one ends clean where git's own line merge would stop.
class MergeDriver : public MergeFiles {
protected:
    // The repository is a folder below the temporary one. The registry file and git's home lie
    // above it, so `git add .` does not pick them up.
    GitRun git(const QStringList& arguments) {
        return runGit(arguments, path(QStringLiteral("repo")), gitEnvironment());
    }
    // Writes the one script and commits the whole work tree on the branch checked out at the time.
    // The bytes have to differ from the last commit, since git ends with 1 when there is nothing
    // to commit. The first call also takes in .gitattributes, and both later branches inherit it
    // from there.
    void commitFile(const QByteArray& bytes, const char* message) {
        writeFile(path(QStringLiteral("repo/npc/guard.txt")), bytes);
        EXPECT_EQ(git({QStringLiteral("add"), QStringLiteral(".")}).exitCode, 0);
        EXPECT_EQ(git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                       QString::fromLatin1(message)})
                      .exitCode,
                  0);
    }
    // A repository whose branch "translation" translates guard.txt and whose branch "upstream"
    // changes it; the translation is checked out.
    void makeRepository(const QString& driver, const QByteArray& ours = {}) {
        // A failed ASSERT returns only from this helper, not from the test that called it. For
        // that reason the tests wrap the call in ASSERT_NO_FATAL_FAILURE. The loop below names the
        // first branch "base" outright, so the later checkout does not depend on git's default
        // name, and sets a user, without whom git may refuse to commit.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("repo/npc")));
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("base")},
              QStringList{QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Tester")},
              QStringList{QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("tester@example.org")},
              QStringList{QStringLiteral("config"), QStringLiteral("merge.vexlor.driver"), driver}})
            ASSERT_EQ(git(arguments).exitCode, 0);
        // Ties the scripts to the driver configured above; the name after "merge=" has to match
        // the one in "merge.vexlor.driver". A pattern without a slash applies in subfolders as
        // well, so it reaches npc/guard.txt.
        writeFile(path(QStringLiteral("repo/.gitattributes")), "*.txt merge=vexlor\n");
        commitFile(m_thaiBase, "Old upstream version");
        // Branches off while the base version is the only commit, so that commit is the common
        // ancestor of both sides.
        ASSERT_EQ(git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                       QStringLiteral("upstream")})
                      .exitCode,
                  0);
        commitFile(m_thaiTheirs, "New upstream version");
        // Names "base" as the starting point. Started from upstream instead, the translation would
        // already contain upstream's commit, and git would have nothing to merge and no reason to
        // call the driver.
        ASSERT_EQ(git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                       QStringLiteral("translation"), QStringLiteral("base")})
                      .exitCode,
                  0);
        // An empty `ours` stands for the usual translation; the conflict test passes its own.
        commitFile(ours.isEmpty() ? m_thaiOurs : ours, "Translate the guard");
    }
    // Git gives the driver line to a shell, so the program's path is quoted to stay one word even
    // with spaces in it.
    static QString tool() { return QStringLiteral("'%1'").arg(QStringLiteral(VEXLOR_BATCH_EXE)); }

    // These versions use CR LF. Git stores and checks them out unchanged, because the environment
    // brings in no setting that converts line ends and .gitattributes asks for none.
    const QByteArray m_thaiBase =
        script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Don't loose it.\";", "\tmes \"Bye.\"; close;", "}"}, "\r\n");
    // The text is in windows-874, written as escapes so that the source file's own encoding does
    // not matter. A hex escape runs on for as long as hex digits follow, so a text with a letter
    // from a to f or a digit right after an escape has to be split into two literals.
    const QByteArray m_thaiOurs =
        script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"\xCD\xC2\xE8\xD2\xB7\xD3\xCB\xD2\xC2\";",
                "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; close;", "}"},
               "\r\n");
    const QByteArray m_thaiTheirs =
        script({kGuard, "\tmes \"[Guard]\";", "\tmes \"Don't lose it.\";", "\tmes \"Bye.\"; close3;", "}"}, "\r\n");
    const QByteArray m_thaiMerged =
        script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"\xCD\xC2\xE8\xD2\xB7\xD3\xCB\xD2\xC2\";",
                "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; close3;", "}"},
               "\r\n");
    const QByteArray m_thaiReview =
        "{\"line\":3,\"literal\":0,\"npc\":\"Guard#1\",\"old_source\":\"Don't loose it.\","
        "\"new_source\":\"Don't lose it.\",\"translation\":\"\xE0\xB8\xAD\xE0\xB8\xA2\xE0\xB9\x88\xE0\xB8"
        "\xB2\xE0\xB8\x97\xE0\xB8\xB3\xE0\xB8\xAB\xE0\xB8\xB2\xE0\xB8\xA2\",\"kind\":\"source-changed\"}\n";
};

// Follows the path a user's merge takes: git writes the three versions to temporary files, starts
// the driver line and takes the file %A as the result. This fits a merge without -o, which
// replaces its ours file.
TEST_F(MergeDriver, GitMergeEndsCleanWithTheReviewListBesideTheScript) {
    // Git fills in %O with the base, %A with ours, %B with theirs and %P with the script's path in
    // the repository. Only --name tells the tool that path, and the summary and the review list
    // are named after it.
    ASSERT_NO_FATAL_FAILURE(
        makeRepository(tool() + QStringLiteral(" merge --encoding windows-874 --base %O --theirs %B --name %P %A")));
    // --no-edit accepts the prepared commit message, as an editor would wait for input that does
    // not come.
    const GitRun merged = git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("upstream")});
    EXPECT_EQ(merged.exitCode, 0) << merged.out.constData() << merged.err.constData();
    // Git passes on what the driver prints, so the summary is found in git's own output, under the
    // script's path and not the temporary file's.
    EXPECT_TRUE(merged.out.contains("npc/guard.txt: 1 line merged, 1 to review, 0 new texts, 0 conflicts"))
        << merged.out.constData();
    EXPECT_EQ(read(QStringLiteral("repo/npc/guard.txt")), m_thaiMerged);
    // The list is a new file that git does not track, which is why the status call below leaves
    // untracked files out.
    EXPECT_EQ(read(QStringLiteral("repo/npc/guard.txt.review.jsonl")), m_thaiReview);
    // The merge was committed: nothing is left in conflict.
    EXPECT_EQ(
        git({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")}).out,
        QByteArray());

    // git's own line merge stops on the same branches (info/attributes outweighs .gitattributes).
    ASSERT_EQ(git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")})
                  .exitCode,
              0);
    // The reset above went to the first parent of the merge commit, the tip of the translation, so
    // the second merge starts from the same two branches. "text" is git's built-in line merge.
    writeFile(path(QStringLiteral("repo/.git/info/attributes")), "*.txt merge=text\n");
    const GitRun plain = git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("upstream")});
    EXPECT_EQ(plain.exitCode, 1) << plain.out.constData();
    EXPECT_TRUE(read(QStringLiteral("repo/npc/guard.txt")).contains("<<<<<<< HEAD"));
}

// The driver line as the README shows it first, without --name: the merge works the same, and
// the review list lands beside git's temporary file, at the top of the work tree.
TEST_F(MergeDriver, WithoutNameTheReviewListIsNamedAfterGitsTemporaryFile) {
    // Without --name the only name the tool has for ours is the one git made up for %A.
    ASSERT_NO_FATAL_FAILURE(
        makeRepository(tool() + QStringLiteral(" merge --encoding windows-874 --base %O --theirs %B %A")));
    const GitRun merged = git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("upstream")});
    EXPECT_EQ(merged.exitCode, 0) << merged.out.constData() << merged.err.constData();
    EXPECT_EQ(read(QStringLiteral("repo/npc/guard.txt")), m_thaiMerged);
    // Nothing may appear beside the script itself, since the tool was not told where that is.
    EXPECT_FALSE(exists(QStringLiteral("repo/npc/guard.txt.review.jsonl")));
    // The middle of the name differs from run to run, so the list is searched for by pattern. It
    // starts with a dot, and entryList leaves such names out unless QDir::Hidden is given.
    const QStringList lists =
        QDir(path(QStringLiteral("repo")))
            .entryList({QStringLiteral(".merge_file_*.review.jsonl")}, QDir::Files | QDir::Hidden);
    // Has to stop the test on failure, because first() below may not be called on an empty list.
    ASSERT_EQ(lists.size(), 1) << lists.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read(QStringLiteral("repo/") + lists.first()), m_thaiReview);
}

// Where the driver leaves a conflict, git stops on the file as it does on its own, with the
// driver's blocks labelled by the script's path.
TEST_F(MergeDriver, GitMergeStopsWhereTheDriverLeftAConflict) {
    const QByteArray ours = script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"Don't loose it.\";",
                                    "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; end;", "}"},
                                   "\r\n");
    ASSERT_NO_FATAL_FAILURE(
        makeRepository(tool() + QStringLiteral(" merge --encoding windows-874 --base %O --theirs %B --name %P %A"),
                       ours));
    const GitRun merged = git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("upstream")});
    // The same exit code git gives for conflicts of its own, so whoever calls git sees no
    // difference.
    EXPECT_EQ(merged.exitCode, 1) << merged.out.constData() << merged.err.constData();
    EXPECT_TRUE(merged.err.contains("npc/guard.txt: line 4: a conflict is left")) << merged.err.constData();
    EXPECT_EQ(read(QStringLiteral("repo/npc/guard.txt")),
              script({kGuard, "\tmes \"[\xC2\xD2\xC1]\";", "\tmes \"Don't lose it.\";", "<<<<<<< ours:npc/guard.txt",
                      "\tmes \"\xC5\xD2\xA1\xE8\xCD\xB9\"; end;", "=======", "\tmes \"Bye.\"; close3;",
                      ">>>>>>> theirs:npc/guard.txt", "}"},
                     "\r\n"));
    // "UU" is git's sign for a file changed on both sides and not yet resolved.
    EXPECT_TRUE(git({QStringLiteral("status"), QStringLiteral("--porcelain")}).out.contains("UU npc/guard.txt"));
}

// The mark the translation puts at the start of every text a player reads; no script of the
// corpus holds it.
constexpr char kMark = '\xa6';

// A real script translated in place (every player text marked), and a new upstream version that
// changes the code of every seventh line with a player text on it (a comment added), in each
// line's own break.
struct CorpusVersions {
    // The original with kMark put in front of each player text and nothing else changed.
    QByteArray translated;
    // The original with the added comments and no marks, so its texts are those of the base.
    QByteArray upstream;
    QByteArray expected; // the translation with upstream's code
};

// Builds the three versions in one pass over the lines, going by the literals that
// mergeInputFromBytes finds. Each version gets every line with its own break, so files with mixed
// breaks or without a last one stay as they are.
CorpusVersions corpusVersions(const QByteArray& original) {
    CorpusVersions v;
    // The same code page that the test later passes to the tool, so both split the script by the
    // same rules.
    MergeInputResult read = mergeInputFromBytes(original, QStringLiteral("windows-1252"), CommandLists{});
    EXPECT_TRUE(read.input) << read.error.toStdString();
    // The test has already failed at this point; returning the empty versions only keeps the loop
    // from reading an input that is not there.
    if (!read.input)
        return v;
    // Refers into `read`, which therefore has to live until the loop is done.
    const std::vector<MergeLine>& lines = read.input->lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MergeLine& line = lines[i];
        const std::string_view bytes = line.bytes;
        QByteArray translated;
        // The offset of the first byte not copied yet. It moves up to each marked text, so what
        // lies between two of them is copied exactly once.
        std::size_t from = 0;
        bool players = false;
        for (const MergeLiteral& literal : line.literals) {
            // Skipping leaves `from` where it is, so this literal is copied unchanged with the
            // next piece.
            if (!literal.playerText)
                continue;
            // With player texts starting at 5 and 20 in a line of 30 bytes, this copies bytes 0 to
            // 4, a mark, bytes 5 to 19 and a second mark; the tail after the loop adds the last
            // ten, 32 bytes in all. It relies on the literals coming in ascending order of their
            // start, since the length would be negative otherwise.
            translated.append(bytes.data() + from, static_cast<qsizetype>(literal.start - from)).append(kMark);
            from = literal.start;
            players = true;
        }
        // On a line without player texts `from` is still 0, so this copies the whole line.
        translated.append(bytes.data() + from, static_cast<qsizetype>(bytes.size() - from));
        const QByteArray lineBreak(line.lineBreak.data(), static_cast<qsizetype>(line.lineBreak.size()));
        const QByteArray code = players && i % 7 == 3 ? QByteArray(" // v2") : QByteArray();
        v.translated += translated + lineBreak;
        v.upstream += QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) + code + lineBreak;
        // Both changes on one line: the marks of the translation and the comment of upstream. A
        // chosen line thus differs from the base on both sides, which is what a line merge cannot
        // join.
        v.expected += translated + code + lineBreak;
    }
    return v;
}

// One test per script of the corpus, each with its own folder.
class MergeCorpus : public MergeFiles, public testing::WithParamInterface<CorpusRow> {};

// On real scripts: with upstream unchanged the translation comes back byte for byte, with the
// translation unchanged upstream's version does, and upstream's code changes on translated lines
// join the translation without a conflict, where git merge-file stops.
TEST_P(MergeCorpus, KeepsEveryByteOfBothSides) {
    // A row without a file stands for a corpus that was not found; the test is then skipped and
    // not counted as failed.
    if (GetParam().file.isEmpty())
        GTEST_SKIP() << "no corpus at " << VEXLOR_CORPUS_DIR << " nor in VEXLOR_CORPUS";
    const QByteArray original = readFile(GetParam().file);
    ASSERT_FALSE(original.contains(kMark)) << "the mark must be new to the script";
    const CorpusVersions v = corpusVersions(original);

    // Where the translation is the old version, its texts are all untranslated: a line upstream
    // changed may be listed as new, so the review list is left out there.
    const auto mergeOf = [&](const QByteArray& ours, const QByteArray& theirs, bool nothingToReview) {
        // Written anew for each merge, since the one before replaced ours.txt with its result.
        writeThree(original, ours, theirs);
        const BatchRun r =
            merge({QStringLiteral("--encoding=windows-1252"), QStringLiteral("--base"), QStringLiteral("base.txt"),
                   QStringLiteral("--theirs"), QStringLiteral("theirs.txt"), QStringLiteral("ours.txt"),
                   QStringLiteral("--report"), QStringLiteral("review.jsonl")});
        // EXPECT and not ASSERT: this lambda returns a value, and a failing ASSERT can only leave
        // a function that returns nothing.
        EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
        // A later value for the same key replaces the earlier one, so the report keeps the summary
        // of the third merge, the one with changes on both sides.
        RecordProperty("summary", r.out.trimmed().toStdString());
        // The marks are the translation and the comments are no text, so with a marked script on
        // our side there is no source text that changed and none that is new.
        if (nothingToReview) {
            EXPECT_EQ(read(QStringLiteral("review.jsonl")), QByteArray());
        }
        return read(QStringLiteral("ours.txt"));
    };
    // Compared as a plain condition, because EXPECT_EQ would print two whole scripts when they
    // differ.
    EXPECT_TRUE(mergeOf(v.translated, original, true) == v.translated) << "upstream unchanged";
    EXPECT_TRUE(mergeOf(original, v.upstream, false) == v.upstream) << "translation unchanged";
    EXPECT_TRUE(mergeOf(v.translated, v.upstream, true) == v.expected) << "upstream's code on translated lines";

    // The last merge left its result in ours.txt, so git needs the inputs written once more.
    writeThree(original, v.translated, v.upstream);
    const GitRun git = runGit({QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("ours.txt"),
                               QStringLiteral("base.txt"), QStringLiteral("theirs.txt")},
                              m_dir.path(), gitEnvironment());
    RecordProperty("git_conflicts", git.exitCode);
    // A script may have no player text on any of the chosen lines. Upstream is then the same as
    // the original, and git has no conflict to report.
    if (v.upstream != original) {
        EXPECT_GT(git.exitCode, 0);
    }
}

// The names of the tests come from the rows. gtest accepts only letters, digits and underscores in
// them, each name once, so the rows have to provide names of that kind.
INSTANTIATE_TEST_SUITE_P(Corpus, MergeCorpus,
                         testing::ValuesIn(testing_support::corpusRows(QStringLiteral(VEXLOR_CORPUS_DIR))),
                         [](const testing::TestParamInfo<CorpusRow>& info) { return info.param.name; });

} // namespace
