/*
 * Tests the two ways of offering the program for text files: a verb in the registry and a desktop
 * entry. The registry tests run on a .reg file in a temporary folder, and the desktop tests point
 * HOME and XDG_DATA_HOME into one, so the user's own settings stay out of play. Both halves follow
 * the same path of install, isInstalled and remove, and look at the stored result as well as at
 * the answers of the object. A new object on the same storage stands for a restart. Checks that
 * need an external tool are left out where it is not installed.
 */
#include "core/settings/regfilestore.h"
#include "core/settings/settingsstore.h"
#include "gui/shell/desktopentryshell.h"
#include "gui/shell/registryshellverb.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <ostream>
#include <string>

namespace vexlor {
namespace {

constexpr std::string_view kCommandKey = "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor\\command";
// Parent of the command key. The two are checked separately, because deleting the command alone
// would leave the verb itself behind.
constexpr std::string_view kVerbKey = "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor";
constexpr std::string_view kOtherVerbKey = "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\print\\command";

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// An unreadable or missing file gives the same empty array as an empty one, so tests that need the
// difference ask QFile::exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, and counts a partial write as failure. The file is closed on
// return, so a script written this way can be run at once. The parent folder must exist.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------------------------
// The Explorer verb, over a .reg file.

class RegistryVerbTest : public ::testing::Test {
protected:
    // The store is built here and not in the constructor, since its path needs a valid temporary
    // folder first. store() and command() may be used only after this.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("registry.reg"));
        m_store.emplace(fsPath(m_file));
    }

    SettingsStore& store() { return *m_store; }
    std::string command() const { return readSetting(*m_store, HKEY_CURRENT_USER_VALUE, kCommandKey, {}, "<absent>"); }
    // A key that holds no value still shows as its own section in the file.
    bool keyInFile(std::string_view key) const {
        // The leading backslash and the closing bracket pin both ends of the key. Looking for the
        // verb key thus does not match the section of its command subkey, which goes on with
        // \command before the bracket. Case is ignored, as in registry key names.
        const QByteArray section = "\\" + QByteArray(key.data(), qsizetype(key.size())) + ']';
        return readAll(m_file).toLower().contains(section.toLower());
    }
    // What a restart sees: a new store and a new verb on the same file.
    bool installedAfterRestart() const {
        // Reading through m_store could show a value that never reached the file; a new store has
        // just the file to go by.
        RegFileStore fresh(fsPath(m_file));
        return RegistryShellVerb(fresh, QStringLiteral("C:\\Tools")).isInstalled();
    }

    // Declared before the store, so it is destroyed after it and the folder outlives the store
    // that uses it.
    QTemporaryDir m_dir;
    QString m_file;
    std::optional<RegFileStore> m_store;
};

TEST_F(RegistryVerbTest, NoVerbMeansNotInstalled) {
    EXPECT_FALSE(RegistryShellVerb(store(), QStringLiteral("C:\\Tools")).isInstalled());
}

// One executable path and the exact command expected for it. The path may use either kind of
// slash.
struct CommandRow {
    const char* name;
    const char* executablePath;
    const char* command;
    VEXLOR_NAMED_ROW(CommandRow)
};

// The base is already a fixture without parameters, so the parameter comes in through
// WithParamInterface.
class RegistryCommandTest : public RegistryVerbTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(RegistryCommandTest, InstallWritesTheCommandOfTheExecutablesFolder) {
    const CommandRow& row = GetParam();
    // Only the folder of the given path counts. D:/Old/VX-copy.EXE leads to D:\Old\vexlor.exe,
    // with the fixed program name in place of the renamed one.
    RegistryShellVerb verb(store(), RegistryShellVerb::folderOf(QString::fromUtf8(row.executablePath)));
    verb.install();
    EXPECT_EQ(command(), row.command);
    EXPECT_TRUE(verb.isInstalled());
    EXPECT_TRUE(installedAfterRestart());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RegistryCommandTest,
    ::testing::Values(
        CommandRow{"Folder", "C:/Tools/vexlor.exe", R"("C:\Tools\vexlor.exe" "%1")"},
        CommandRow{"NativeSeparators", "C:\\Tools\\Sub\\vexlor.exe", R"("C:\Tools\Sub\vexlor.exe" "%1")"},
        // The system reports a drive root with its backslash, so two end up in a row.
        CommandRow{"DriveRoot", "C:/vexlor.exe", R"("C:\\vexlor.exe" "%1")"},
        CommandRow{"Blanks", "C:/Program Files/Vexlor/vexlor.exe", R"("C:\Program Files\Vexlor\vexlor.exe" "%1")"},
        CommandRow{"RenamedExecutable", "D:/Old/VX-copy.EXE", R"("D:\Old\vexlor.exe" "%1")"},
        CommandRow{"NetworkShare", "//server/share/vexlor.exe", R"("\\server\share\vexlor.exe" "%1")"},
        CommandRow{"NonAscii", "C:/Übersetzung/vexlor.exe", R"("C:\Übersetzung\vexlor.exe" "%1")"}),
    [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

TEST_F(RegistryVerbTest, RemoveDeletesBothKeysAndKeepsTheOtherVerbs) {
    // A neighbour under the same shell key, to show that removing takes the verb's own keys and
    // not the whole branch.
    writeSetting(store(), HKEY_CURRENT_USER_VALUE, kOtherVerbKey, {}, "print.exe \"%1\"");
    // The verb where earlier versions put it goes too.
    writeSetting(store(), HKEY_CLASSES_ROOT_VALUE, "txtfile\\shell\\Vexlor\\command", {}, "\"C:\\Old\\vexlor.exe\" %1");
    RegistryShellVerb verb(store(), QStringLiteral("C:\\Tools"));
    verb.install();
    // Without this the later checks for absence would pass even if install had written nothing.
    ASSERT_TRUE(keyInFile(kVerbKey));

    verb.remove();
    EXPECT_FALSE(verb.isInstalled());
    EXPECT_FALSE(installedAfterRestart());
    EXPECT_FALSE(keyInFile(kCommandKey));
    EXPECT_FALSE(keyInFile(kVerbKey));
    // The parent of the old command key has to go as well, not just the key that held the value.
    EXPECT_FALSE(keyInFile("txtfile\\shell\\Vexlor"));
    EXPECT_EQ(readSetting(store(), HKEY_CURRENT_USER_VALUE, kOtherVerbKey, {}, {}), "print.exe \"%1\"");

    // A second remove finds nothing to delete and must leave the file the same byte for byte.
    const QByteArray before = readAll(m_file);
    verb.remove();
    EXPECT_EQ(readAll(m_file), before);
    EXPECT_FALSE(verb.isInstalled());
}

TEST_F(RegistryVerbTest, EmptyCommandCountsAsNotInstalled) {
    // The key exists here but its command is empty, so the presence of the key alone does not make
    // the verb installed.
    writeSetting(store(), HKEY_CURRENT_USER_VALUE, kCommandKey, {}, {});
    RegistryShellVerb verb(store(), QStringLiteral("C:\\Tools"));
    EXPECT_FALSE(verb.isInstalled());

    verb.install();
    EXPECT_EQ(command(), R"("C:\Tools\vexlor.exe" "%1")");
    EXPECT_TRUE(verb.isInstalled());
}

TEST_F(RegistryVerbTest, VerbOfAnotherCopyCountsAsInstalledAndInstallRepairsIt) {
    // The command names another folder than the one given to the verb. isInstalled accepts it all
    // the same; it is install that replaces it with the own path.
    writeSetting(store(), HKEY_CURRENT_USER_VALUE, kCommandKey, {}, R"("D:\Old\vexlor.exe" "%1")");
    RegistryShellVerb verb(store(), QStringLiteral("C:\\Tools"));
    EXPECT_TRUE(verb.isInstalled());

    verb.install();
    EXPECT_EQ(command(), R"("C:\Tools\vexlor.exe" "%1")");

    // The same object goes through remove and install again, so it may not hold on to an outdated
    // state.
    verb.remove();
    EXPECT_FALSE(verb.isInstalled());
    verb.install();
    EXPECT_EQ(command(), R"("C:\Tools\vexlor.exe" "%1")");
}

// ---------------------------------------------------------------------------------------------
// The desktop entry, under a throw-away data folder.

// Restores an environment variable, set or not, when the test ends.
class ScopedEnv {
public:
    // Whether the variable was set is stored apart from its value, because qgetenv returns an
    // empty array both for an unset variable and for one set to nothing. The name is kept as a
    // pointer and has to outlive the object, as a string literal does.
    explicit ScopedEnv(const char* name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~ScopedEnv() {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_value;
};

// The exit code and the output count only if ran is true. It stays false when the tool is not
// found, does not end in time or crashes.
struct ToolResult {
    bool ran = false;
    int exitCode = -1;
    QString output;
};

ToolResult runTool(const QString& name, const QStringList& arguments) {
    ToolResult result;
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return result;
    QProcess process;
    // Joins stderr to stdout, so warnings show up in the output whichever channel the tool uses.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 30 seconds. On a timeout the QProcess destructor ends the process when this
    // function returns.
    result.ran = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Returns the whole line with its key, or an empty string if there is none. The match is at the
// start of the line, so TryExec= is not taken for it.
QString execLine(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line);
    }
    return {};
}

class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Nothing may reach the real user's folders, not even through a fallback to HOME.
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        // The folder is named but not created, so install has to make it, and a test can put a
        // plain file in its place.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }

    QString dataHome() const { return m_dir.filePath(QStringLiteral("data")); }
    QString applications() const { return dataHome() + QLatin1String("/applications"); }
    QString entryFile() const { return applications() + QLatin1String("/vexlor-open.desktop"); }

    static void expectValid(const QString& file) {
        const ToolResult check = runTool(QStringLiteral("desktop-file-validate"), {file});
        // Without the validator nothing is checked and the test goes on.
        if (!check.ran)
            return;
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        // Demands silence besides exit code 0, so that mere hints from the validator fail too.
        EXPECT_EQ(check.output, QString()) << check.output.toStdString();
    }

    // Both are built before SetUp changes the variables, so they save the original values, and
    // they put them back when the fixture is destroyed.
    ScopedEnv m_home{"HOME"};
    ScopedEnv m_dataHome{"XDG_DATA_HOME"};
    QTemporaryDir m_dir;
};

TEST_F(DesktopEntryTest, InstallWritesTheEntryAndRemoveDeletesIt) {
    const QString exe = QStringLiteral("/opt/vexlor/bin/vexlor");
    DesktopEntryShell shell(exe);
    EXPECT_EQ(shell.entryPath(), entryFile());
    EXPECT_FALSE(shell.isInstalled());

    shell.install(); // the applications folder does not exist yet
    EXPECT_EQ(readAll(entryFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Vexlor\n"
              "Comment=Translate the texts of an NPC script in place\n"
              "Exec=\"/opt/vexlor/bin/vexlor\" %f\n"
              "Icon=io.github.tarnwick.Vexlor\n"
              "Terminal=false\n"
              "NoDisplay=true\n"
              "MimeType=text/plain;\n");
    EXPECT_TRUE(shell.isInstalled());
    // A second object has no memory of the install and must find the entry on disk.
    EXPECT_TRUE(DesktopEntryShell(exe).isInstalled());
    expectValid(entryFile());

    const bool hasCacheTool = !QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty();
    const QString cache = applications() + QLatin1String("/mimeinfo.cache");
    // The cache is written by update-desktop-database, so its content can be checked only where
    // that tool exists.
    if (hasCacheTool) {
        EXPECT_TRUE(readAll(cache).contains("text/plain=vexlor-open.desktop;"));
    }

    shell.remove();
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(shell.isInstalled());
    EXPECT_FALSE(DesktopEntryShell(exe).isInstalled());
    if (hasCacheTool) {
        EXPECT_FALSE(readAll(cache).contains("vexlor-open.desktop"));
    }

    // Removing an entry that is already gone must be harmless.
    shell.remove();
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(shell.isInstalled());
}

TEST_F(DesktopEntryTest, UnusableDataFolderFailsSilently) {
    // A plain file stands where the data folder should be, so no applications folder can be made
    // below it. Neither install nor remove may replace or delete that file.
    ASSERT_TRUE(writeFile(dataHome(), "not a folder"));
    DesktopEntryShell shell(QStringLiteral("/opt/vexlor/bin/vexlor"));
    shell.install();
    EXPECT_FALSE(shell.isInstalled());
    shell.remove();
    EXPECT_EQ(readAll(dataHome()), "not a folder");
}

struct ExecRow {
    const char* name;
    const char* executablePath;
    const char* execLine;
    VEXLOR_NAMED_ROW(ExecRow)
};

class DesktopExecTest : public DesktopEntryTest, public ::testing::WithParamInterface<ExecRow> {};

// Two layers apply to the path. Quoting puts a backslash before a quote, backtick, dollar or
// backslash, then string escaping doubles each backslash: $HOME becomes \$HOME and then \\$HOME,
// and the single backslash in a\b ends up as four. A percent is doubled, and a line break turns
// into the two characters \n.
TEST_P(DesktopExecTest, PathIsQuotedThenEscaped) {
    DesktopEntryShell shell(QString::fromUtf8(GetParam().executablePath));
    shell.install();
    const QByteArray entry = readAll(entryFile());
    EXPECT_EQ(execLine(entry), QString::fromUtf8(GetParam().execLine));
    // Nine is the line count of the full entry. A raw line break in the path would make ten and
    // could smuggle in a key of its own.
    EXPECT_EQ(entry.count('\n'), 9) << "the path must not break the entry into more lines";
    EXPECT_TRUE(shell.isInstalled());
    expectValid(entryFile());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecTest,
    ::testing::Values(
        ExecRow{"Plain", "/usr/bin/vexlor", R"(Exec="/usr/bin/vexlor" %f)"},
        ExecRow{"BlankAndDollar", "/home/a b/$HOME/vexlor", R"(Exec="/home/a b/\\$HOME/vexlor" %f)"},
        ExecRow{"QuoteAndBacktick", "/opt/\"q\"/`x`/vexlor", R"(Exec="/opt/\\"q\\"/\\`x\\`/vexlor" %f)"},
        ExecRow{"Backslash", "/opt/a\\b/vexlor", R"(Exec="/opt/a\\\\b/vexlor" %f)"},
        ExecRow{"Percent", "/opt/100%/vexlor", R"(Exec="/opt/100%%/vexlor" %f)"},
        ExecRow{"NewlineAddsNoKey", "/opt/x\nNoDisplay=false/vexlor", R"(Exec="/opt/x\nNoDisplay=false/vexlor" %f)"},
        ExecRow{"NonAscii", "/opt/Übersetzung/vexlor", R"(Exec="/opt/Übersetzung/vexlor" %f)"}),
    [](const ::testing::TestParamInfo<ExecRow>& info) { return std::string(info.param.name); });

// The real proof of the quoting: a launcher starts the program at that path with the file.
struct LaunchRow {
    const char* name;
    // Name of the folder that gets the program, created inside the test's temporary folder.
    const char* folder;
    VEXLOR_NAMED_ROW(LaunchRow)
};

class DesktopLaunchTest : public DesktopEntryTest, public ::testing::WithParamInterface<LaunchRow> {};

TEST_P(DesktopLaunchTest, LauncherStartsTheProgramWithTheFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    // The odd characters are in the folder name, so they end up in the middle of the path that the
    // entry has to quote.
    const QString folder = m_dir.filePath(QString::fromUtf8(GetParam().folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exe = folder + QLatin1String("/vexlor");
    const QString out = m_dir.filePath(QStringLiteral("argv"));
    // Records its own path and its arguments, NUL-separated, then appears atomically.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + QFile::encodeName(out) + ".part' && mv '"
                            + QFile::encodeName(out) + ".part' '" + QFile::encodeName(out) + "'\n";
    ASSERT_TRUE(writeFile(exe, script));
    // The file was created as plain data and needs the execute bit before a launcher can start it.
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    DesktopEntryShell shell(exe);
    shell.install();
    // The blank in the name shows that the file arrives as one argument and is not split in two.
    // The file itself is not created, as the script just records the name.
    const QString clicked = m_dir.filePath(QStringLiteral("my notes.txt"));
    const ToolResult launch = runTool(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile(), clicked});
    ASSERT_TRUE(launch.ran);
    ASSERT_EQ(launch.exitCode, 0) << launch.output.toStdString();

    // The launcher does not wait for the program.
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 20 seconds. The script renames its finished output to this name,
    // so once the file exists it is complete.
    while (!QFile::exists(out) && waited.elapsed() < 20000)
        QThread::msleep(20);
    const QList<QByteArray> argv = readAll(out).split('\0');
    // Each recorded item ends in a NUL, so splitting gives the program path, the file and an empty
    // last part. After a timeout there is one empty part only, and the test stops here before it
    // reads the items by index.
    ASSERT_EQ(argv.size(), 3);
    EXPECT_EQ(QFile::decodeName(argv.at(0)), exe);
    EXPECT_EQ(QFile::decodeName(argv.at(1)), clicked);
}

// A percent is left out: GLib looks for the program before it turns %% back into %, so it does
// not find it; the entry itself follows the format (see PathIsQuotedThenEscaped).
INSTANTIATE_TEST_SUITE_P(Folders, DesktopLaunchTest,
                         ::testing::Values(LaunchRow{"Plain", "plain"}, LaunchRow{"BlankAndDollar", "a b $HOME"},
                                           LaunchRow{"QuoteAndBacktick", "q\"uote `tick`"},
                                           LaunchRow{"Backslash", "back\\slash"}, LaunchRow{"Newline", "line\nbreak"}),
                         [](const ::testing::TestParamInfo<LaunchRow>& info) { return std::string(info.param.name); });

// Any Exec with a command that is not blank counts, even if it names another program than the
// shell object does: "vexlor %f" is accepted for /usr/bin/vexlor. The key must stand in the
// [Desktop Entry] group, wherever that group is in the file.
TEST_F(DesktopEntryTest, InstalledNeedsAnExecLineInTheMainGroup) {
    struct Row {
        const char* name;
        const char* text;
        bool installed;
    };
    const Row rows[] = {
        {"empty file", "", false},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=Vexlor\n", false},
        {"empty Exec", "[Desktop Entry]\nName=Vexlor\nExec=\n", false},
        {"blank Exec", "[Desktop Entry]\nName=Vexlor\nExec=   \n", false},
        {"commented Exec", "[Desktop Entry]\n#Exec=vexlor %f\n", false},
        {"Exec of another group", "[Desktop Entry]\nName=V\n[Desktop Action New]\nExec=vexlor\n", false},
        {"other key ending in Exec", "[Desktop Entry]\nTryExec=vexlor\n", false},
        {"Exec", "[Desktop Entry]\nExec=vexlor %f\n", true},
        {"blanks round the equals sign", "[Desktop Entry]\nExec = vexlor %f\n", true},
        {"main group after another", "[Desktop Action New]\nName=N\n[Desktop Entry]\nExec=vexlor\n", true},
    };
    // writeFile does not create folders, and install is not called here to do it.
    ASSERT_TRUE(QDir().mkpath(applications()));
    for (const Row& row : rows) {
        ASSERT_TRUE(writeFile(entryFile(), row.text));
        // A new object per row, so no answer carries over from the row before.
        EXPECT_EQ(DesktopEntryShell(QStringLiteral("/usr/bin/vexlor")).isInstalled(), row.installed) << row.name;
    }
}

struct DataHomeRow {
    const char* name;
    // Without a value the variable is unset, which is a different case from a value that is empty.
    std::optional<const char*> value; // "{tmp}" stands for the test's folder
    const char* expected;             // relative to the test's folder
    VEXLOR_NAMED_ROW(DataHomeRow)
};

class DataHomeTest : public DesktopEntryTest, public ::testing::WithParamInterface<DataHomeRow> {};

TEST_P(DataHomeTest, ApplicationsFolderFollowsXdgDataHome) {
    const DataHomeRow& row = GetParam();
    if (row.value) {
        QString value = QString::fromUtf8(*row.value);
        // The temporary folder is known only at run time, so the table holds a placeholder for it.
        value.replace(QLatin1String("{tmp}"), m_dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(value));
    } else {
        // SetUp has already set the variable, so it must be removed to reach the fallback below
        // HOME.
        qunsetenv("XDG_DATA_HOME");
    }
    // Compared as a string, so {tmp}/xdg/ must not lead to a doubled slash. Unset, empty and
    // relative values all end at .local/share/applications in the test's home folder.
    EXPECT_EQ(DesktopEntryShell::defaultApplicationsFolder(), m_dir.filePath(QString::fromUtf8(row.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, DataHomeTest,
    ::testing::Values(DataHomeRow{"Set", "{tmp}/xdg", "xdg/applications"},
                      DataHomeRow{"TrailingSlash", "{tmp}/xdg/", "xdg/applications"},
                      DataHomeRow{"Unset", std::nullopt, "home/.local/share/applications"},
                      DataHomeRow{"Empty", "", "home/.local/share/applications"},
                      DataHomeRow{"RelativeIsIgnored", "xdg", "home/.local/share/applications"}),
    [](const ::testing::TestParamInfo<DataHomeRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vexlor
