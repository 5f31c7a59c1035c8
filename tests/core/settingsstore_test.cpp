/*
 * Checks the settings store from outside: the tests write files or settings, read them back
 * through the store functions, and compare the results, the bytes on disk and the warnings the
 * store reports. One group of tables runs the same cases against each backend that the test
 * support offers, so the registry and the file store are held to one behaviour. The rest works on
 * RegFileStore alone, in a folder that each StoreTest makes and removes, and looks at encodings,
 * damaged files, locking between threads and processes, and files that cannot be saved. Each
 * POSIX-only test sits behind a platform check. Many tests open a second store on the same file to
 * prove that a value reached the disk rather than one object's memory.
 */
#include "core/settings/regfilestore.h"
#include "core/settings/settingsstore.h"

#include "rows.h"
#include "storeundertest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vexlor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing_support::Backend;
using testing_support::StoreUnderTest;

// "<backend>_<row>" for a table run against each backend.
struct BackendRowName {
    // GoogleTest accepts only letters, digits and underscores in a generated test name, and the
    // names within one suite must differ. A row's name therefore has to be unique in its table;
    // the backend prefix keeps the two runs of one row apart.
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Backend, Row>>& info) const {
        return testing_support::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    }
};

constexpr RootKey HKLM = HKEY_LOCAL_MACHINE_VALUE;
constexpr RootKey HKCR = HKEY_CLASSES_ROOT_VALUE;
constexpr RootKey HKCU = HKEY_CURRENT_USER_VALUE;
constexpr RootKey HKU = 0x80000003u; // a real root the store does not serve

// The first key is the direct parent of the second. The deletion tests depend on that: writing to
// the command key also creates this one, which then cannot be deleted until its subkey is gone.
constexpr std::string_view kVerbKey = "txtfile\\shell\\Vexlor";
constexpr std::string_view kVerbCommandKey = "txtfile\\shell\\Vexlor\\command";

// Binary mode matters, because text mode on Windows would turn CR LF into LF and the byte
// comparisons would fail. A file that cannot be opened gives an empty string, so a test that
// compares contents with "" does not prove that the file exists.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and refills whatever is at the path, following a link, instead of swapping in a new
// file. The tests use it to play another program that edits the store while a RegFileStore object
// is alive.
void spill(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A store text: the header line, a blank line, then `body` with CR LF line ends.
std::string regText(std::string_view body, std::string_view eol = "\r\n") {
    // This line is 36 characters long, so with two CR LF pairs the body starts at offset 40; the
    // Regedit4Header row cuts there to swap in another header. Bodies must use a bare LF: a CR
    // already in the body would be copied and then followed by a whole line end, giving CR CR LF.
    std::string out = "Windows Registry Editor Version 5.00";
    out.append(eol).append(eol);
    for (char c : body) {
        if (c == '\n')
            out.append(eol);
        else
            out += c;
    }
    return out;
}

// UTF-16 in either byte order, with or without a byte-order mark, as other tools save it.
std::string utf16File(std::u16string_view text, bool bigEndian, bool mark) {
    // Works on code units, not characters, so a surrogate pair passes through as two units and a
    // lone surrogate can be written on purpose. The mark U+FEFF comes out as FF FE in
    // little-endian order and as FE FF in big-endian order, by the same path as the text.
    std::string out;
    for (char16_t unit : mark ? u"\uFEFF" + std::u16string(text) : std::u16string(text)) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// UTF-16LE with a byte-order mark, as the Windows registry editor exports.
std::string utf16leFile(std::u16string_view text) {
    return utf16File(text, false, true);
}

// Splits at CR LF only, so a stray LF stays inside its line. "a\r\n\r\nb" gives "a", "" and "b",
// while a final CR LF adds no empty line. For a last line without an ending, the step of two goes
// past the end of the text, which the loop condition allows for.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        auto at = text.find("\r\n", from);
        if (at == std::string_view::npos)
            at = text.size();
        lines.emplace_back(text.substr(from, at - from));
        from = at + 2;
    }
    return lines;
}

#ifndef _WIN32
// How a child process ended, and what it wrote to its pipe.
struct ChildRun {
    // The exit code is 0 when the whole output went through the pipe, 2 when the write fell short
    // and 3 when the body threw. If the pipe or the fork fails, the fields keep their initial
    // values.
    std::string output;
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;
};

// Runs `body` in a child process, so that it may lower limits, be killed or take a lock of its
// own; what it returns comes back through a pipe.
ChildRun runInChild(const std::function<std::string()>& body) {
    // The pipe has to exist before the fork so that both processes hold its ends. Each then closes
    // the end it does not use.
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int status = 0;
        try {
            const std::string output = body();
            // One write call carries the whole report. The parent is already draining the pipe, so
            // a report larger than the pipe's buffer makes the child wait for a moment instead of
            // blocking for good.
            status = write(fds[1], output.data(), output.size()) == static_cast<ssize_t>(output.size()) ? 0 : 2;
        } catch (...) {
            status = 3;
        }
        // Leaves without running destructors, exit handlers or the rest of the test. A normal
        // return would carry on as a second copy of the test program, and its TearDown would
        // delete the folder that the parent still needs.
        _exit(status);
    }
    // Without this close the parent would keep a writer of its own on the pipe, and the read loop
    // below would never see the end of the data.
    close(fds[1]);
    ChildRun run;
    char buffer[4096];
    // Reads up to the end of the pipe before waiting for the child. The other order could lock up:
    // a child with more output than the pipe holds cannot end until someone reads it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // After a failed fork there is no child to wait for, and the result keeps exit code -1 with
    // signal 0.
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    return run;
}

// No write past `bytes` in this process.
void limitFileSize(rlim_t bytes) {
    // Sets the soft and the hard limit together, and an ordinary process cannot raise its hard
    // limit again. It must therefore be called in a child process, or the later tests would
    // inherit the limit. A write past the limit raises SIGXFSZ, which ends the process unless the
    // signal is ignored; in that case the write fails with an error.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

// Every test gets a folder of its own under the system's temporary folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two random numbers go into the folder's name so that test processes running side by side
        // do not meet in one folder.
        std::random_device random;
        m_folder = fs::temp_directory_path()
                 / ("vexlor-settings-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_folder);
        // Only the path is set here; the file does not exist until a test or a store writes it.
        // Several tests rely on starting with an empty folder.
        m_file = m_folder / "registry.reg";
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(m_folder, ec);
    }

    // Lists one level only, so what lies inside a subfolder does not show. The order of a
    // directory listing is unspecified, hence the sort: callers compare against a fixed list.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
    fs::path m_file;
};

// ---------------------------------------------------------------------------------------------
// Reading

constexpr std::string_view kReadBody =
    R"([HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor]
"File"="C:\\Scripts\\prontera.txt"
"NavMode"=dword:00000002
"LastSearch"=""
"Quoted"="say \"hi\""
"Cut"=hex(1):61,00,62,00,00,00,63,00,00,00
"Expand"=hex(2):25,00,41,00,25,00,00,00
"Binary"=hex:01,02
"Gone"=-
"Twice"="first"
"Twice"="second"
@="key default"

[HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor\Lang]
"mnuFile"="&Archivo"

[HKEY_CLASSES_ROOT\txtfile\shell\Vexlor\command]
@="\"C:\\Vexlor\\vexlor.exe\" \"%1\""

[HKEY_CURRENT_USER\Software\Tarnwick\Vexlor]
"File"="user file"
)";

// One lookup in kReadBody. The fallback is given per row because it has to differ from what a
// wrong read would return: NavMode is stored as the number 2 and its fallback is "0", so getting
// "0" shows that the number was not converted to text.
struct ReadCase {
    const char* name;
    VEXLOR_NAMED_ROW(ReadCase)
    RootKey root;
    std::string_view key;
    std::string_view value;
    std::string_view fallback;
    std::string_view expected;
};

// Each case against each backend: the registry gets the same file through the registry
// editor's import, so the two are shown to read alike.
class ReadRules : public testing_support::OnEachBackend<std::tuple<Backend, ReadCase>> {};

// The whole body is loaded for each row, so a row also proves that its neighbours, such as the
// deleted, binary and duplicate values, do not disturb the lookup.
TEST_P(ReadRules, GivesTheStoredTextOrTheDefault) {
    ASSERT_TRUE(m_under->load(regText(kReadBody)));
    const ReadCase& c = std::get<1>(GetParam());
    EXPECT_EQ(readSetting(m_under->store(), c.root, c.key, c.value, c.fallback), c.expected);
}

// The rows fix what counts as a stored text. An empty string does and comes back as "", while
// numbers, expandable strings, binary data and deleted values give the fallback. "Cut" holds more
// data after its first NUL and still reads "ab", and of the two "Twice" lines the later one
// counts. A malformed key path and an unserved root also give the fallback rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Store, ReadRules,
    ::testing::Combine(
        ::testing::ValuesIn(testing_support::storeBackends()),
        ::testing::Values(
            ReadCase{"StringValue", HKLM, kProgramKey, "File", "-", "C:\\Scripts\\prontera.txt"},
            ReadCase{"AbsentKey", HKLM, "Software\\Tarnwick\\Other", "File", "-", "-"},
            ReadCase{"AbsentValue", HKLM, kProgramKey, "Missing", "-", "-"},
            ReadCase{"DwordReadsAsDefault", HKLM, kProgramKey, "NavMode", "0", "0"},
            ReadCase{"ExpandStringReadsAsDefault", HKLM, kProgramKey, "Expand", "-", "-"},
            ReadCase{"BinaryReadsAsDefault", HKLM, kProgramKey, "Binary", "-", "-"},
            ReadCase{"DeletedValueReadsAsDefault", HKLM, kProgramKey, "Gone", "-", "-"},
            ReadCase{"EmptyStringIsNotTheDefault", HKLM, kProgramKey, "LastSearch", "-", ""},
            ReadCase{"EscapedQuotes", HKLM, kProgramKey, "Quoted", "-", "say \"hi\""},
            ReadCase{"CutAtFirstNul", HKLM, kProgramKey, "Cut", "-", "ab"},
            ReadCase{"EmptyNameIsTheKeysDefaultValue", HKLM, kProgramKey, "", "-", "key default"},
            ReadCase{"ClassesRootDefaultValue", HKCR, kVerbCommandKey, "", "-", "\"C:\\Vexlor\\vexlor.exe\" \"%1\""},
            ReadCase{"ValueNameIgnoresCase", HKLM, kProgramKey, "fILE", "-", "C:\\Scripts\\prontera.txt"},
            ReadCase{"KeyPathIgnoresCase", HKLM, "SOFTWARE\\tarnwick\\VEXLOR", "File", "-",
                     "C:\\Scripts\\prontera.txt"},
            ReadCase{"LaterDuplicateWins", HKLM, kProgramKey, "Twice", "-", "second"},
            ReadCase{"SubkeyValueNotSeenByParent", HKLM, kProgramKey, "mnuFile", "-", "-"},
            ReadCase{"ParentValueNotSeenBySubkey", HKLM, kLangKey, "File", "-", "-"},
            ReadCase{"SubkeyValue", HKLM, kLangKey, "mnuFile", "-", "&Archivo"},
            ReadCase{"CurrentUserIsARootOfItsOwn", HKCU, kProgramKey, "File", "-", "user file"},
            ReadCase{"OtherRootReadsDefault", HKU, kProgramKey, "File", "-", "-"},
            ReadCase{"RootsAreSeparate", HKCR, kProgramKey, "File", "-", "-"},
            ReadCase{"EmptyKeyNameReadsDefault", HKLM, "Software\\\\Tarnwick\\Vexlor", "File", "-", "-"})),
    BackendRowName{});

// What an administrator put under the machine's key for every user, and what one user chose.
constexpr std::string_view kUserAndMachineBody = R"([HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor]
"CodePage"="windows-1252"
"NavMode"="1"
"LastSearch"="machine"
"WrapLines"="1"

[HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor\Lang]
"mnuFile"="&Archivo"

[HKEY_CURRENT_USER\Software\Tarnwick\Vexlor]
"CodePage"="windows-874"
"LastSearch"=""
"WrapLines"=dword:00000000
)";

// One lookup through the user-then-machine order. The fallback is "-" for all rows, so the
// expected text alone tells which of the three sources answered.
struct UserReadCase {
    const char* name;
    VEXLOR_NAMED_ROW(UserReadCase)
    std::string_view key;
    std::string_view value;
    std::string_view expected;
};

class UserSettings : public testing_support::OnEachBackend<std::tuple<Backend, UserReadCase>> {};

// WrapLines shows the finer point of the order: the user's entry exists, but as a number. It does
// not count as a text, so the lookup goes on to the machine's "1" instead of stopping with the
// fallback. LastSearch is the opposite case, since the user's empty string is a text and hides
// "machine".
TEST_P(UserSettings, ReadTheUsersValueThenTheMachines) {
    ASSERT_TRUE(m_under->load(regText(kUserAndMachineBody)));
    const UserReadCase& c = std::get<1>(GetParam());
    EXPECT_EQ(readUserSetting(m_under->store(), c.key, c.value, "-"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Store, UserSettings,
    ::testing::Combine(::testing::ValuesIn(testing_support::storeBackends()),
                       ::testing::Values(UserReadCase{"UsersValueWins", kProgramKey, "CodePage", "windows-874"},
                                         UserReadCase{"MachinesValueFillsTheGap", kProgramKey, "NavMode", "1"},
                                         UserReadCase{"UsersEmptyStringIsTheirs", kProgramKey, "LastSearch", ""},
                                         UserReadCase{"UsersValueOfAnotherTypeIsNone", kProgramKey, "WrapLines", "1"},
                                         UserReadCase{"MachinesLanguagePack", kLangKey, "mnuFile", "&Archivo"},
                                         UserReadCase{"NeitherHasItTheDefault", kProgramKey, "File", "-"})),
    BackendRowName{});

class UserSettingsWrite : public testing_support::OnEachBackend<Backend> {};

// After the write the user's key holds "2" and the machine's key still holds "1", so the combined
// read gives "2". Reading both roots one by one is what tells a write to the right place from one
// that changed both.
TEST_P(UserSettingsWrite, GoesToTheUserAndLeavesTheMachinesValue) {
    ASSERT_TRUE(m_under->load(regText(kUserAndMachineBody)));
    ASSERT_TRUE(writeUserSetting(m_under->store(), kProgramKey, "NavMode", "2"));
    ASSERT_TRUE(writeUserSetting(m_under->store(), kLangKey, "mnuFile", "&Fichier"));
    // A reopened store has to take its answers from what was saved, so the checks below cannot be
    // met by values that live only in the first store object.
    const auto restarted = m_under->reopen();
    EXPECT_EQ(readUserSetting(*restarted, kProgramKey, "NavMode", "-"), "2");
    EXPECT_EQ(readSetting(*restarted, HKCU, kProgramKey, "NavMode", "-"), "2");
    EXPECT_EQ(readSetting(*restarted, HKLM, kProgramKey, "NavMode", "-"), "1");
    EXPECT_EQ(readSetting(*restarted, HKLM, kLangKey, "mnuFile", "-"), "&Archivo");
    EXPECT_EQ(readUserSetting(*restarted, kLangKey, "mnuFile", "-"), "&Fichier");
    EXPECT_TRUE(m_under->store().takeWarnings().empty());
}

INSTANTIATE_TEST_SUITE_P(Store, UserSettingsWrite, ::testing::ValuesIn(testing_support::storeBackends()),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // These tests have no table row, only a backend, so BackendRowName,
                             // which expects a pair, does not fit.
                             return testing_support::backendName(info.param);
                         });

TEST_F(StoreTest, MissingFileReadsDefaultsAndStaysMissing) {
    // Reading must have no side effects: the folder stays empty, so the read created neither the
    // store nor a lock file beside it.
    const RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "0");
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(StoreTest, EmptyFileIsAnEmptyStore) {
    // A file of zero bytes counts as a store with nothing in it, so the write goes ahead without
    // setting a copy aside. A file that holds only a byte-order mark is treated differently:
    // CorruptStores expects it to be unreadable.
    spill(m_file, "");
    RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "-");
    EXPECT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "x");
    EXPECT_FALSE(fs::exists(m_folder / "registry.reg.corrupt"));
}

// ---------------------------------------------------------------------------------------------
// Encodings and line ends

constexpr std::string_view kEncodedBody = R"([HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor\Lang]
"mnuFile"="&Archivo"
"ImportWarning"="Este proceso reemplaza el texto. ¿Continuar? 🙂"
)";

// Must carry the same two texts as kEncodedBody, as both are checked against the same
// expectations. The texts are chosen to reach past ASCII: "¿" takes two bytes in UTF-8, and the
// emoji takes four there and the surrogate pair D83D DE42 in UTF-16.
constexpr std::u16string_view kEncodedUtf16 =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\\Lang]\r\n"
    u"\"mnuFile\"=\"&Archivo\"\r\n"
    u"\"ImportWarning\"=\"Este proceso reemplaza el texto. ¿Continuar? 🙂\"\r\n\r\n";

struct EncodingCase {
    const char* name;
    VEXLOR_NAMED_ROW(EncodingCase)
    std::string bytes;
};

class Encodings : public StoreTest, public ::testing::WithParamInterface<EncodingCase> {};

// The table covers UTF-8 and both UTF-16 byte orders, with and without a mark. When the mark is
// missing, only the bytes can tell the order: the header's first letter "W" is 57 00 in
// little-endian and 00 57 in big-endian order.
TEST_P(Encodings, ReadTheSameTexts) {
    spill(m_file, GetParam().bytes);
    const RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "&Archivo");
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "ImportWarning", "-"),
              "Este proceso reemplaza el texto. ¿Continuar? 🙂");
}

INSTANTIATE_TEST_SUITE_P(
    Store, Encodings,
    ::testing::Values(EncodingCase{"Utf8CrLf", regText(kEncodedBody)},
                      EncodingCase{"Utf8Lf", regText(kEncodedBody, "\n")},
                      EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + regText(kEncodedBody)},
                      EncodingCase{"Utf16LeWithBom", utf16leFile(kEncodedUtf16)},
                      EncodingCase{"Utf16LeWithoutBom", utf16File(kEncodedUtf16, false, false)},
                      EncodingCase{"Utf16BeWithBom", utf16File(kEncodedUtf16, true, true)},
                      EncodingCase{"Utf16BeWithoutBom", utf16File(kEncodedUtf16, true, false)}),
    testing_support::RowName{});

// An export of the Windows registry editor: UTF-16LE, a DWORD and an expandable string that
// continues over two lines.
constexpr std::u16string_view kRegeditExport =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Vexlor]\r\n"
    u"\"File\"=\"C:\\\\Scripts\\\\prontera.txt\"\r\n"
    u"\"NavMode\"=dword:00000002\r\n"
    u"\"LibPath\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,\\\r\n"
    u"  4c,00,45,00,25,00,5c,00,76,00,65,00,78,00,6c,00,6f,00,72,00,00,00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick\\Vexlor\\Lang]\r\n"
    u"\"mnuFile\"=\"&Archivo\"\r\n"
    u"\"ImportWarning\"=\"¿Continuar?\"\r\n"
    u"\r\n";

// The values that do not read as texts, NavMode and LibPath, must still be in the file after a
// write. Otherwise saving one setting would strip data that another tool had stored there.
TEST_F(StoreTest, RegeditExportReadsStringsAndKeepsTheRest) {
    spill(m_file, utf16leFile(kRegeditExport));
    RegFileStore store(m_file);
    // Holds the store by reference and runs twice, before and after the write, so the same
    // expectations apply to the imported file and to the one the store wrote.
    auto expectExportValues = [&] {
        EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "C:\\Scripts\\prontera.txt");
        EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "0");
        EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "LibPath", "-"), "-");
        EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "&Archivo");
        EXPECT_EQ(readSetting(store, HKLM, kLangKey, "ImportWarning", "-"), "¿Continuar?");
    };
    expectExportValues();

    // Writes a value the export does not have. The file has to be written anew to take it in,
    // which puts all the other entries through a read and a write.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "LastSearch", "hola"));
    expectExportValues();
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "LastSearch", "-"), "hola");

    // The result is UTF-8 without a byte-order mark, although the input was UTF-16 with one: the
    // header starts at the very first byte, and "¿Continuar?" is found as plain UTF-8 text.
    const std::string written = slurp(m_file);
    EXPECT_TRUE(written.starts_with("Windows Registry Editor Version 5.00\r\n\r\n"));
    EXPECT_NE(written.find("\"NavMode\"=dword:00000002\r\n"), std::string::npos);
    // The long hex value keeps its two lines, with the break in the same place as in the export.
    EXPECT_NE(written.find("\"LibPath\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,\\\r\n"
                           "  4c,00,45,00,25,00,5c,00,76,00,65,00,78,00,6c,00,6f,00,72,00,00,00\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("\"ImportWarning\"=\"¿Continuar?\"\r\n"), std::string::npos);
}

TEST_F(StoreTest, UnsupportedLinesSurviveAWriteVerbatim) {
    const std::string body = R"(; hand-written language pack
[HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor\Lang]
; Spanish
"mnuFile"="&Archivo"
"Lines"=hex(7):61,00,00,00,\
    62,00,00,00,00,00
"Big"=hex(b):2a,00,00,00,00,00,00,00
"Old"=-

[-HKEY_LOCAL_MACHINE\Software\Tarnwick\Obsolete]

[HKEY_CURRENT_USER\Software\Tarnwick\Vexlor]
"File"="user file"
)";
    spill(m_file, regText(body));
    RegFileStore store(m_file);
    // The body has a machine section only for the Lang subkey, and its "File" belongs to the
    // current user. The write must therefore add a section for the machine's program key and leave
    // the user's entry as it was.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "script.txt"));

    const std::string written = slurp(m_file);
    // Each line that is not blank, comments and deletion marks included, must appear whole and
    // with CR LF. Only its presence is checked, not its position, so the new section may land
    // between the old ones.
    for (const std::string& line : linesOf(regText(body))) {
        if (!line.empty()) {
            EXPECT_NE(written.find(line + "\r\n"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "&Archivo");
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "Lines", "-"), "-");
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "Old", "-"), "-");
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "script.txt");
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(StoreTest, WriteCreatesTheFolderAndTheWholePath) {
    // Two levels of folders are missing here, and the write has to make both.
    const fs::path file = m_folder / "config" / "Tarnwick" / "registry.reg";
    RegFileStore store(file);
    ASSERT_TRUE(writeSetting(store, HKLM, kLangKey, "mnuFile", "&Archivo"));
    // Each ancestor key gets a section of its own even though it has no values. That makes it a
    // real key, which can be deleted later; KeyKnownOnlyThroughItsSubkeysIsNotDeleted shows that a
    // key without a section cannot.
    EXPECT_EQ(slurp(file),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\\Lang]\r\n"
              "\"mnuFile\"=\"&Archivo\"\r\n"
              "\r\n");
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "&Archivo");
}

// On Windows no ANSI code page holds this name: the file, its lock and its temporary file
// must all go by the wide path.
TEST_F(StoreTest, FolderNameOfAnyCharactersWorks) {
    const fs::path folder = m_folder / fs::path(u8"日本 ñ 🙂");
    const fs::path file = folder / "registry.reg";
    RegFileStore store(file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    EXPECT_EQ(readSetting(RegFileStore(file), HKLM, kProgramKey, "File", "-"), "x");
    // Damages the file behind the open store's back so that the next read raises a warning, whose
    // path can then be checked too.
    spill(file, "not a store");
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "-");
    const std::vector<SettingsWarning> warnings = store.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, SettingsWarning::Kind::Unreadable);
    // u8string gives char8_t in C++20, which does not compare with an ordinary string, hence the
    // cast. The check fixes the warning's path as UTF-8 on each platform, whereas string() on
    // Windows would go through the ANSI code page.
    EXPECT_EQ(warnings[0].file, reinterpret_cast<const char*>((folder / "registry.reg").u8string().c_str()));
}

TEST_F(StoreTest, NewKeysJoinTheirParentsSubtree) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, "A\\X", "v", "1"));
    ASSERT_TRUE(writeSetting(store, HKLM, "B\\Y", "v", "2"));
    // This write comes after B\Y, yet its section must stand right behind A\X and not at the end
    // of the file. The sequence of headers compared below shows the order.
    ASSERT_TRUE(writeSetting(store, HKLM, "A\\Z", "v", "3"));
    std::vector<std::string> headers;
    for (const std::string& line : linesOf(slurp(m_file))) {
        if (line.starts_with("["))
            headers.push_back(line);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"[HKEY_LOCAL_MACHINE\\A]", "[HKEY_LOCAL_MACHINE\\A\\X]",
                                                 "[HKEY_LOCAL_MACHINE\\A\\Z]", "[HKEY_LOCAL_MACHINE\\B]",
                                                 "[HKEY_LOCAL_MACHINE\\B\\Y]"}));
}

TEST_F(StoreTest, NamesKeepTheCaseFirstWritten) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "first"));
    // Finds the existing key and value in spite of the other case and replaces the text only. The
    // spelling on disk stays "Software\Tarnwick\Vexlor" and "File", which the two searches for the
    // capitals below confirm.
    ASSERT_TRUE(writeSetting(store, HKLM, "SOFTWARE\\TARNWICK\\VEXLOR", "FILE", "second"));
    // LANG does not exist yet, so it keeps the capitals it is first written with, under a parent
    // whose own spelling does not change.
    ASSERT_TRUE(writeSetting(store, HKLM, "SOFTWARE\\TARNWICK\\VEXLOR\\LANG", "X", "third"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "file", "-"), "second");
    const std::string written = slurp(m_file);
    EXPECT_NE(written.find("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n\"File\"=\"second\"\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\\LANG]\r\n"), std::string::npos);
    EXPECT_EQ(written.find("SOFTWARE"), std::string::npos);
    EXPECT_EQ(written.find("FILE"), std::string::npos);
}

TEST_F(StoreTest, WriteTurnsAValueOfAnotherTypeIntoAString) {
    spill(m_file, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n"
                          "\"NavMode\"=dword:00000002\n"));
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "NavMode", "2"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "2");
    // The number must be replaced, not joined by a second line with the same name.
    EXPECT_EQ(slurp(m_file).find("dword"), std::string::npos);
}

TEST_F(StoreTest, EmptyTextIsStoredAsAnEmptyString) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "LastSearch", "something"));
    // Writing an empty text does not delete the value. The read returns "" and not the fallback,
    // and the file holds an explicit empty string.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "LastSearch", ""));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "LastSearch", "default"), "");
    EXPECT_NE(slurp(m_file).find("\"LastSearch\"=\"\"\r\n"), std::string::npos);
}

TEST_F(StoreTest, EmptyNameWritesTheKeysDefaultValue) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKCR, kVerbCommandKey, "", "\"C:\\Vexlor\\vexlor.exe\" \"%1\""));
    EXPECT_EQ(readSetting(store, HKCR, kVerbCommandKey, "", "-"), "\"C:\\Vexlor\\vexlor.exe\" \"%1\"");
    EXPECT_NE(slurp(m_file).find("@=\"\\\"C:\\\\Vexlor\\\\vexlor.exe\\\" \\\"%1\\\"\"\r\n"), std::string::npos);
}

TEST_F(StoreTest, TextIsCutAtItsFirstNulOnReading) {
    RegFileStore store(m_file);
    // The s suffix makes a string of five characters; without it the literal would end at the NUL
    // and the test would prove nothing. The write succeeds, and the cut shows when the value is
    // read.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "ab\0cd"s));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "ab");
}

// One write that the store must turn down. The key, value name and text are owned strings because
// some rows hold NUL characters.
struct RefusedWrite {
    const char* name;
    VEXLOR_NAMED_ROW(RefusedWrite)
    RootKey root;
    std::string key;
    std::string value;
    std::string text;
};

class RefusedWrites : public StoreTest, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWrites, ReturnFalseAndStoreNothing) {
    RegFileStore store(m_file);
    const RefusedWrite& c = GetParam();
    EXPECT_FALSE(writeSetting(store, c.root, c.key, c.value, c.text));
    // An empty folder means that the refusal came before anything was created: no lock file, no
    // temporary file and no store with only a header.
    EXPECT_TRUE(folderEntries().empty());
}

// "\xC3(" starts a two-byte UTF-8 sequence that the parenthesis does not complete, and the byte FF
// does not occur in UTF-8. The key path rows turn down empty parts in the middle, at the start and
// at the end; on reading, such a path just gives the fallback.
INSTANTIATE_TEST_SUITE_P(
    Store, RefusedWrites,
    ::testing::Values(RefusedWrite{"OtherRoot", HKU, std::string(kProgramKey), "File", "x"},
                      RefusedWrite{"NullRoot", 0, std::string(kProgramKey), "File", "x"},
                      RefusedWrite{"LineBreakInValueName", HKLM, std::string(kProgramKey), "a\r\nb", "x"},
                      RefusedWrite{"NulInValueName", HKLM, std::string(kProgramKey), "a\0b"s, "x"},
                      RefusedWrite{"LineBreakInKeyName", HKLM, "Software\\a\nb", "File", "x"},
                      RefusedWrite{"EmptyKeyName", HKLM, "Software\\\\Tarnwick", "File", "x"},
                      RefusedWrite{"LeadingBackslash", HKLM, "\\Software", "File", "x"},
                      RefusedWrite{"TrailingBackslash", HKLM, "Software\\", "File", "x"},
                      RefusedWrite{"InvalidUtf8Text", HKLM, std::string(kProgramKey), "File", "\xC3("},
                      RefusedWrite{"InvalidUtf8Name", HKLM, std::string(kProgramKey), "\xFF", "x"}),
    testing_support::RowName{});

TEST_F(StoreTest, NothingIsCachedBetweenCalls) {
    RegFileStore first(m_file);
    RegFileStore second(m_file);
    ASSERT_TRUE(writeSetting(first, HKLM, kProgramKey, "File", "one"));
    EXPECT_EQ(readSetting(second, HKLM, kProgramKey, "File", "-"), "one");
    // Replaces the file while both store objects are alive. The first must notice on its next
    // read, and the second must start its next write from the new contents; had it used what it
    // knew from before, "by hand" would be lost.
    spill(m_file, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"by hand\"\n"));
    EXPECT_EQ(readSetting(first, HKLM, kProgramKey, "File", "-"), "by hand");
    ASSERT_TRUE(writeSetting(second, HKLM, kProgramKey, "NavMode", "1"));
    EXPECT_EQ(readSetting(first, HKLM, kProgramKey, "File", "-"), "by hand");
}

TEST_F(StoreTest, WriteLeavesNoTemporaryFile) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    // The second write replaces an existing file where the first one created it, so both ways of
    // saving are covered. The lock file is meant to stay behind.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "y"));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

#ifndef _WIN32
TEST_F(StoreTest, WriteKeepsTheFilesPermissions) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    // Narrows the mode to 0600 after the file exists. A save that puts a new file in place has to
    // carry the mode over, or private settings could become readable to other users.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "y"));
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StoreTest, StoreKeptAsALinkStaysALink) {
    const fs::path target = m_folder / "dotfiles" / "vexlor.reg";
    fs::create_directories(target.parent_path());
    spill(target, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"old\"\n"));
    // The link and its target are in different folders. The save must reach the target; putting a
    // new file at the link's own path would turn the link into a plain file and leave the target
    // with the old contents.
    fs::create_symlink(target, m_file);
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "NavMode", "1"));
    EXPECT_TRUE(fs::is_symlink(m_file));
    const RegFileStore direct(target);
    EXPECT_EQ(readSetting(direct, HKLM, kProgramKey, "NavMode", "0"), "1");
    EXPECT_EQ(readSetting(direct, HKLM, kProgramKey, "File", "-"), "old");
}
#endif

// ---------------------------------------------------------------------------------------------
// Texts that must come back exactly

struct RoundTrip {
    const char* name;
    VEXLOR_NAMED_ROW(RoundTrip)
    std::string text;
};

// Builds at least 100000 bytes from pieces that need escaping or take several bytes. One round of
// the eight pieces is 19 bytes, so a line break comes after each 40 pieces, or 95 bytes. Pieces go
// in whole, so the text stays valid UTF-8 and ends up at most a few bytes over the limit.
std::string longText(bool withLineBreaks) {
    std::string text;
    const std::string_view pieces[] = {"abc", "\"", "\\", "ñ", "日本", "🙂", " ", "="};
    for (std::size_t i = 0; text.size() < 100000; ++i) {
        text += pieces[i % std::size(pieces)];
        if (withLineBreaks && i % 40 == 39)
            text += "\r\n";
    }
    return text;
}

class RoundTrips : public StoreTest, public ::testing::WithParamInterface<RoundTrip> {};

// The second write makes the store read the first value back and write it out again, so a text
// must survive two trips to the file. Reading "After" as well shows that the first value did not
// swallow the line that follows it.
TEST_P(RoundTrips, TextReadsBackExactly) {
    const std::string& text = GetParam().text;
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "Value", text));
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "After", "still here"));
    const RegFileStore other(m_file);
    EXPECT_EQ(readSetting(other, HKLM, kProgramKey, "Value", "-"), text);
    EXPECT_EQ(readSetting(other, HKLM, kProgramKey, "After", "-"), "still here");

    // The file stays one that the registry editor imports: one value per line, hex data
    // wrapped with continuation lines.
    for (const std::string& line : linesOf(slurp(m_file))) {
        // Continuation lines are known by their two leading spaces. A stored text that begins with
        // blanks is not mistaken for one, because its line starts with the quoted name.
        if (line.find("hex(1):") != std::string::npos || line.starts_with("  ")) {
            EXPECT_LE(line.size(), 80u);
        }
    }
}

// Some rows imitate the file's own syntax. "LooksLikeAValue" contains a line break followed by
// @=-, which would delete the key's default value if it were written raw. Others hold quotes and
// backslashes next to each other, where one escape too many or too few changes the text.
INSTANTIATE_TEST_SUITE_P(
    Store, RoundTrips,
    ::testing::Values(
        RoundTrip{"Plain", "Hello"}, RoundTrip{"Quotes", "say \"hi\" \"\""},
        RoundTrip{"Backslashes", "\\\\server\\share\\"}, RoundTrip{"EscapedQuoteLookalike", "\\\" and \\\\\""},
        RoundTrip{"CrLf", "The script have %1 error(s).\r\nPlease, fix invalid lines."}, RoundTrip{"LoneLf", "a\nb\n"},
        RoundTrip{"LoneCr", "a\rb"}, RoundTrip{"OtherControlCharacters", "\x01 \x1b[0m \x1f"},
        RoundTrip{"Tab", "a\tb\t"}, RoundTrip{"SurroundingBlanks", "  padded \t"},
        RoundTrip{"NonAscii", "¿Continuar? ñandú Ünïcödé 日本語 🙂"},
        RoundTrip{"LooksLikeASection", "[HKEY_LOCAL_MACHINE\\Software]"},
        RoundTrip{"LooksLikeAValue", "\"a\"=\"b\"\r\n@=-"}, RoundTrip{"LooksLikeAComment", "; not a comment"},
        RoundTrip{"Long", longText(false)}, RoundTrip{"LongWithLineBreaks", longText(true)}),
    testing_support::RowName{});

TEST_F(StoreTest, AwkwardValueNamesRoundTrip) {
    RegFileStore store(m_file);
    // Value names need the same escaping as texts, and the equals sign inside the quotes must not
    // be taken for the one that separates name and text.
    const std::string name = "my \"odd\" \\name\\ ¿=";
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, name, "v"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, name, "-"), "v");
}

TEST_F(StoreTest, TextWithLineBreaksIsWrittenAsRegeditHex) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "T", "a\r\nb"));
    // A quoted string cannot hold a line break in this format, so the text goes out as UTF-16LE
    // bytes of type 1: 61,00 for "a", 0d,00 and 0a,00 for the break, 62,00 for "b" and 00,00 for
    // the closing NUL.
    EXPECT_NE(slurp(m_file).find("\"T\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST_F(StoreTest, DeletingAnAbsentKeyChangesNothing) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    const std::string before = slurp(m_file);
    deleteSettingKey(store, HKLM, "Software\\Tarnwick\\Other");
    // The key exists under the machine root only, so these two calls name absent keys although the
    // path itself occurs in the file.
    deleteSettingKey(store, HKCR, kProgramKey);
    deleteSettingKey(store, HKCU, kProgramKey);
    EXPECT_EQ(slurp(m_file), before);
}

TEST_F(StoreTest, DeletingOnAMissingFileCreatesNothing) {
    RegFileStore store(m_folder / "sub" / "registry.reg");
    deleteSettingKey(store, HKCR, kVerbCommandKey);
    // The "sub" folder must not appear either. A deletion with nothing to delete has no reason to
    // prepare a place for a save.
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(StoreTest, KeyWithSubkeysIsLeftAloneUntilTheyAreGone) {
    RegFileStore store(m_file);
    // Creates txtfile, shell, Vexlor and command in one go; the steps below take the last two away
    // again from the bottom up.
    ASSERT_TRUE(writeSetting(store, HKCR, kVerbCommandKey, "", "vexlor \"%1\""));
    const std::string before = slurp(m_file);

    deleteSettingKey(store, HKCR, kVerbKey);
    EXPECT_EQ(slurp(m_file), before);
    EXPECT_EQ(readSetting(store, HKCR, kVerbCommandKey, "", "-"), "vexlor \"%1\"");

    // Deletes with another case than the one written, so the match must ignore case here as it
    // does for reading. The parent's section stays, now without subkeys.
    deleteSettingKey(store, HKCR, "TXTFILE\\Shell\\vexlor\\COMMAND");
    EXPECT_EQ(readSetting(store, HKCR, kVerbCommandKey, "", "-"), "-");
    EXPECT_NE(slurp(m_file).find("[HKEY_CLASSES_ROOT\\txtfile\\shell\\Vexlor]"), std::string::npos);

    deleteSettingKey(store, HKCR, kVerbKey);
    const std::string after = slurp(m_file);
    EXPECT_EQ(after.find("Vexlor"), std::string::npos);
    // Deleting does not climb: shell has become empty, but nobody asked for it to go.
    EXPECT_NE(after.find("[HKEY_CLASSES_ROOT\\txtfile\\shell]"), std::string::npos);
}

TEST_F(StoreTest, KeyKnownOnlyThroughItsSubkeysIsNotDeleted) {
    // The file names only the deepest key, so there is no section for Vexlor itself. The request
    // to delete Vexlor must leave the file as it is, with its command subkey.
    spill(m_file, regText("[HKEY_CLASSES_ROOT\\txtfile\\shell\\Vexlor\\command]\n@=\"cmd\"\n"));
    RegFileStore store(m_file);
    const std::string before = slurp(m_file);
    deleteSettingKey(store, HKCR, kVerbKey);
    EXPECT_EQ(slurp(m_file), before);
}

TEST_F(StoreTest, DeletingAKeyDropsItsValues) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kLangKey, "mnuFile", "&Archivo"));
    deleteSettingKey(store, HKLM, kLangKey);
    // Creates the key again after its deletion. The old text must not come back with it.
    ASSERT_TRUE(writeSetting(store, HKLM, kLangKey, "other", "x"));
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "-");
}

TEST_F(StoreTest, RootsAreSeparateTrees) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, "txtfile\\shell\\Vexlor", "v", "machine"));
    ASSERT_TRUE(writeSetting(store, HKCR, "txtfile\\shell\\Vexlor", "v", "classes"));
    EXPECT_EQ(readSetting(store, HKLM, kVerbKey, "v", "-"), "machine");
    EXPECT_EQ(readSetting(store, HKCR, kVerbKey, "v", "-"), "classes");
    deleteSettingKey(store, HKCR, kVerbKey);
    EXPECT_EQ(readSetting(store, HKCR, kVerbKey, "v", "-"), "-");
    EXPECT_EQ(readSetting(store, HKLM, kVerbKey, "v", "-"), "machine");
}

// ---------------------------------------------------------------------------------------------
// Writers at the same time

TEST_F(StoreTest, ConcurrentWritersKeepEachOthersValues) {
    constexpr int kWrites = 200;
    std::atomic<int> failures = 0;
    auto writer = [&](const std::string& prefix) {
        // Each thread has a store object of its own, so the file and its lock are all that the two
        // share. A save rewrites the whole file, so two unguarded saves that start from the same
        // contents would lose one of the values.
        RegFileStore store(m_file);
        for (int i = 0; i < kWrites; ++i) {
            if (!writeSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), prefix + "=" + std::to_string(i)))
                ++failures;
        }
    };
    // The lambda refers to locals of the test, so both threads must be joined before those go out
    // of scope. Failures are counted in an atomic because both threads may add to it.
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    const RegFileStore store(m_file);
    for (const std::string prefix : {"a", "b"}) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(readSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), "-"),
                      prefix + "=" + std::to_string(i));
        }
    }
}

#ifndef _WIN32
TEST_F(StoreTest, ConcurrentProcessesKeepEachOthersValues) {
    constexpr int kWrites = 100;
    std::vector<pid_t> children;
    for (const char* prefix : {"p", "q"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The store is opened after the fork, so the two processes share no open file or lock
            // through it.
            RegFileStore store(m_file);
            bool ok = true;
            for (int i = 0; i < kWrites; ++i)
                ok = writeSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), "v") && ok;
            // The child reports by exit code, since a failed check in its copy of the test program
            // would not reach the parent. In the loop above, the write stands before "&& ok" so
            // that one failure does not skip the remaining writes.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegFileStore store(m_file);
    for (const std::string prefix : {"p", "q"}) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(readSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), "-"), "v");
    }
}

TEST_F(StoreTest, ProcessesWritingAtOnceNeverLoseAValueNorLeaveADamagedFile) {
    constexpr int kWrites = 1000;
    // A starting gate made of a pipe. Nothing is written to it: the children wait in read, and
    // they are let go when the last writing end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"p", "q"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must drop its own copy of the writing end, or it would wait for itself and
            // never start.
            close(start[1]);
            char go = 0;
            (void)!read(start[0], &go, 1); // until the parent lets both go
            RegFileStore store(m_file);
            bool ok = true;
            for (int i = 0; i < kWrites; ++i)
                ok = writeSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), std::to_string(i)) && ok;
            // No warnings means that this process found no damaged file during its 1000 writes, on
            // top of each one succeeding.
            _exit(ok && store.takeWarnings().empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    // Closes the last writing end, which lets both children go at about the same moment so that
    // their writes overlap.
    close(start[1]);

    // Every version a reader finds on the way is whole.
    int versions = 0;
    int damaged = 0;
    // Reads again and again for as long as a child is running. A new store object each time keeps
    // nothing from earlier reads, so each pass judges the file as it is at that moment. A file
    // that does not exist yet raises no warning.
    for (std::size_t running = children.size(); running > 0;) {
        RegFileStore reader(m_file);
        readSetting(reader, HKLM, kProgramKey, "p0", "-");
        damaged += reader.takeWarnings().empty() ? 0 : 1;
        ++versions;
        for (pid_t& pid : children) {
            int status = 0;
            // Asks without waiting, so that reading goes on between the questions. A finished
            // child's entry becomes 0, and the test for a positive number keeps it from being
            // asked about again; waitpid gives 0 a different meaning, namely a whole process
            // group.
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(damaged, 0) << "of " << versions << " reads";

    const RegFileStore store(m_file);
    for (const std::string prefix : {"p", "q"}) {
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(readSetting(store, HKLM, kProgramKey, prefix + std::to_string(i), "-"), std::to_string(i));
    }
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}
#endif

// ---------------------------------------------------------------------------------------------
// Damaged stores

const std::string kSoundValue = "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"old\"\n";

struct CorruptCase {
    const char* name;
    VEXLOR_NAMED_ROW(CorruptCase)
    std::string bytes;
};

class CorruptStores : public StoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStores, ReadAsEmptyAndAreSetAsideBeforeAWrite) {
    const std::string& bytes = GetParam().bytes;
    spill(m_file, bytes);
    RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "default");
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::Unreadable, m_file.string(), {1}, {}, {}}}));

    deleteSettingKey(store, HKLM, kProgramKey);
    EXPECT_EQ(slurp(m_file), bytes);

    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "NavMode", "1"));
    EXPECT_EQ(slurp(m_folder / "registry.reg.corrupt"), bytes);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "1");
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "default");
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::KeptAside,
                                             m_file.string(),
                                             {1},
                                             (m_folder / "registry.reg.corrupt").string(),
                                             {}}}));
}

// All of these fail at the header, so nothing is salvaged even where sound lines follow, as in
// "NoHeader" and "HeaderNotFirst". In the binary row the literal is split after \x7F because the
// letter E is a hex digit and would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Store, CorruptStores,
    ::testing::Values(CorruptCase{"Regedit4Header", "REGEDIT4\r\n\r\n" + regText(kSoundValue).substr(40)},
                      CorruptCase{"NoHeader", kSoundValue},
                      CorruptCase{"HeaderNotFirst", "\r\n" + regText(kSoundValue)},
                      CorruptCase{"OnlyAByteOrderMark", "\xFF\xFE"},
                      CorruptCase{"BinaryData", "\x7F"
                                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"s},
                      CorruptCase{"RandomBytes",
                                  [] {
                                      // The fixed seed gives the same 4096 bytes on each run, so a
                                      // failure can be repeated.
                                      std::mt19937 random(7);
                                      std::string bytes;
                                      for (int i = 0; i < 4096; ++i)
                                          bytes += static_cast<char>(random());
                                      return bytes;
                                  }()}),
    testing_support::RowName{});

// A store that is sound but for some lines: a hand-edited language pack with a typo, say.
struct DamagedCase {
    const char* name;
    VEXLOR_NAMED_ROW(DamagedCase)
    std::string bytes;
    std::vector<std::size_t> badLines;
};

class DamagedLines : public StoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLines, TheRestIsReadAndTheFileIsKeptBeforeAWrite) {
    const DamagedCase& c = GetParam();
    spill(m_file, c.bytes);
    RegFileStore store(m_file);
    // The sound value is read whether the bad line comes before or after it.
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "old");
    // NavMode occurs in one row only, below a section header that is never closed. Its value "2"
    // must not be credited to any key, so the fallback is right there too.
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "0");
    EXPECT_EQ(store.takeWarnings(), (std::vector<SettingsWarning>{
                                        {SettingsWarning::Kind::PartUnreadable, m_file.string(), c.badLines, {}, {}}}));

    // Deleting would drop the unread lines: the file stays as it is until a write keeps it.
    deleteSettingKey(store, HKLM, kProgramKey);
    EXPECT_EQ(slurp(m_file), c.bytes);
    // The deletion counts for this store object although the file has not changed: the read finds
    // the key gone while its line is still on disk.
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "default");

    // The write keeps a copy of the damaged file and then saves the pending deletion together with
    // the new value. That is why a fresh store below finds NavMode but no longer finds File.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "NavMode", "1"));
    EXPECT_EQ(slurp(m_folder / "registry.reg.corrupt"), c.bytes);
    const RegFileStore fresh(m_file);
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "NavMode", "0"), "1");
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "File", "default"), "default");
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::PartKeptAside,
                                             m_file.string(),
                                             c.badLines,
                                             (m_folder / "registry.reg.corrupt").string(),
                                             {}}}));
    // What the store wrote has none of the bad lines left, so a new object has nothing to report.
    EXPECT_TRUE(RegFileStore(m_file).takeWarnings().empty());
}

// Body lines start at line 3, after the header and a blank line; the sound value takes 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedLines,
    ::testing::Values(
        DamagedCase{"UnparsableLine", regText(kSoundValue + "File=x\n"), {5}},
        DamagedCase{"ValueBeforeAnySection", regText("\"File\"=\"x\"\n" + kSoundValue), {3}},
        DamagedCase{"UnterminatedString", regText(kSoundValue + "\"Open\"=\"x\n"), {5}},
        DamagedCase{"TextAfterString", regText(kSoundValue + "\"Open\"=\"x\" y\n"), {5}},
        DamagedCase{"BadHexByte", regText(kSoundValue + "\"Bin\"=hex:0g\n"), {5}},
        DamagedCase{"BadHexContinuation", regText(kSoundValue + "\"Bin\"=hex:01,\\\n  0g\n\"N\"=\"1\"\n"), {5}},
        DamagedCase{"BadDword", regText(kSoundValue + "\"N\"=dword:123456789\n"), {5}},
        DamagedCase{"EmptySectionName", regText(kSoundValue + "[]\n"), {5}},
        DamagedCase{"UnclosedSectionHidesItsValues",
                    regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\n\"NavMode\"=\"2\"\n; two\n\n"
                            + kSoundValue),
                    {3, 4, 5}},
        DamagedCase{"InvalidUtf8", regText(kSoundValue + "\"Open\"=\"\xC3(\"\n"), {5}},
        DamagedCase{"NulInText", regText(kSoundValue + "\"Open\"=\"a\0b\"\n"s), {5}},
        DamagedCase{"OddUtf16ByteCount",
                    utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n"
                                u"\"File\"=\"old\"\r\n")
                        + "x",
                    {5}},
        DamagedCase{"LoneSurrogateInUtf16",
                    utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n"
                                u"\"File\"=\"old\"\r\n\"X\"=\"\xD800\"\r\n"),
                    {5}},
        DamagedCase{"LoneSurrogateInUtf16Be",
                    utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                              u"[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n"
                              u"\"X\"=\"\xDC00\"\r\n\"File\"=\"old\"\r\n",
                              true, false),
                    {4}}),
    testing_support::RowName{});

TEST_F(StoreTest, LanguagePackWithATypoKeepsItsOtherTexts) {
    const std::string pack = regText(R"([HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor\Lang]
"mnuFile"="&Archivo"
"mnuOpen"="A&brir
"mnuSave"="&Guardar"

[HKEY_LOCAL_MACHINE\Software\Tarnwick\Vexlor]
"NavMode"="1"
)");
    spill(m_file, pack);
    RegFileStore store(m_file);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "&File"), "&Archivo");
        // A text that cannot be read gives the caller's fallback, here the English one, instead of
        // half a string.
        EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuOpen", "&Open"), "&Open");
        EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuSave", "&Save"), "&Guardar");
        EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "1");
    }
    // Told once, however often the store is read.
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::PartUnreadable, m_file.string(), {5}, {}, {}}}));
    // Taking the warnings also clears them, so a second call has nothing to return.
    EXPECT_TRUE(store.takeWarnings().empty());

    // A write keeps the pack as it was and saves the texts that were read.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "LastSearch", "Poring"));
    EXPECT_EQ(slurp(m_folder / "registry.reg.corrupt"), pack);
    // The broken line is gone from the new file and survives only in the copy kept beside it.
    EXPECT_EQ(slurp(m_file).find("A&brir"), std::string::npos);
    const RegFileStore fresh(m_file);
    EXPECT_EQ(readSetting(fresh, HKLM, kLangKey, "mnuFile", "&File"), "&Archivo");
    EXPECT_EQ(readSetting(fresh, HKLM, kLangKey, "mnuSave", "&Save"), "&Guardar");
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "NavMode", "0"), "1");
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "LastSearch", "-"), "Poring");
    const auto warnings = store.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, SettingsWarning::Kind::PartKeptAside);
    EXPECT_EQ(warnings[0].lines, std::vector<std::size_t>{5});
    EXPECT_EQ(warnings[0].keptAs, (m_folder / "registry.reg.corrupt").string());
}

TEST_F(StoreTest, EarlierCorruptCopiesAreKept) {
    // One store object meets two separate damaged files. The second copy gets the suffix .1
    // because the first name is taken; replacing that copy would destroy what may be the user's
    // only version.
    RegFileStore store(m_file);
    spill(m_file, "first damage");
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    spill(m_file, "second damage");
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "y"));
    EXPECT_EQ(slurp(m_folder / "registry.reg.corrupt"), "first damage");
    EXPECT_EQ(slurp(m_folder / "registry.reg.corrupt.1"), "second damage");
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "y");
}

TEST_F(StoreTest, FolderInPlaceOfTheFileIsLeftAlone) {
    // A folder stands where the file should be. It must be neither renamed away like a damaged
    // file nor written into, and the last check shows that no lock, copy or temporary file appears
    // beside it.
    fs::create_directories(m_file);
    spill(m_file / "keep.txt", "keep");
    RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "default");
    EXPECT_FALSE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    deleteSettingKey(store, HKLM, kProgramKey);
    EXPECT_TRUE(fs::is_directory(m_file));
    EXPECT_EQ(slurp(m_file / "keep.txt"), "keep");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"registry.reg"});
}

#ifndef _WIN32
TEST_F(StoreTest, SystemStoreIsTheGivenFile) {
    auto store = makeSystemStore(m_file);
    ASSERT_TRUE(writeSetting(*store, HKLM, kProgramKey, "NavMode", "2"));
    // Read back through a plain file store, which shows that the system store saved to the path it
    // was given.
    EXPECT_EQ(readSetting(RegFileStore(m_file), HKLM, kProgramKey, "NavMode", "0"), "2");
}
#endif

// ---------------------------------------------------------------------------------------------
// Reading once for each version of the file

#ifdef __linux__
// What this process has read from files so far.
std::size_t bytesReadSoFar() {
    // Linux lists its counters here as pairs of a name with a colon and a number. rchar counts the
    // bytes that read calls returned, including those served from the system's cache, so repeated
    // reads of the same file show up. If the entry is not found, the result is 0.
    std::ifstream io("/proc/self/io");
    std::string name;
    std::size_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:")
            return value;
    }
    return 0;
}

TEST_F(StoreTest, FileIsReadOnceForEachVersion) {
    // One mebibyte makes the store's file far larger than the other reads in between, such as the
    // counter file itself.
    const std::string big(1 << 20, 'x');
    spill(m_file, regText(kSoundValue + "\"Big\"=\"" + big + "\"\n"));
    // The file is made to look an hour old, which sets it apart from the just-written file in
    // RewriteOfTheSameSizeAtTheSameTimeIsSeen, where time and size cannot be relied on to show a
    // change.
    fs::last_write_time(m_file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const RegFileStore store(m_file);
    const std::size_t before = bytesReadSoFar();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "old");
    // Reading the file once stays below twice its size and leaves room for small extra reads. A
    // second full read would reach the limit, and one for each of the 100 calls would go far
    // beyond it.
    EXPECT_LT(bytesReadSoFar() - before, 2 * fs::file_size(m_file));

    spill(m_file, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"new\"\n"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "new");
}
#endif

TEST_F(StoreTest, RewriteOfTheSameSizeAtTheSameTimeIsSeen) {
    // Times move in clock ticks, so an editor's second save can carry the first one's times.
    const auto when = fs::file_time_type::clock::now();
    spill(m_file, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"aaa\"\n"));
    fs::last_write_time(m_file, when);
    const RegFileStore store(m_file);
    ASSERT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "aaa");
    // "bbb" is as long as "aaa", and the next line sets the same time again, so size and
    // modification time are equal for both versions. A store that compared only those two would go
    // on answering "aaa".
    spill(m_file, regText("[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"File\"=\"bbb\"\n"));
    fs::last_write_time(m_file, when);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "bbb");
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be written

TEST_F(StoreTest, ReadOnlyFileIsLeftAloneAndChangesAreKeptInMemory) {
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "saved"));
    const std::string before = slurp(m_file);
#ifndef _WIN32
    struct stat original {};
    ASSERT_EQ(stat(m_file.c_str(), &original), 0);
#endif
    // On Windows, the read-only attribute.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(m_file, readOnly);
    // Windows has only a read-only attribute, so the mode that comes back may differ from the one
    // that was set. The later comparison uses the mode as seen; elsewhere it must equal the one
    // asked for.
    const fs::perms readOnlyAsSeen = fs::status(m_file).permissions() & fs::perms::all;

    // False means that the text is not on disk, not that it was dropped: the reads further down
    // get "in memory" from this object, while a fresh store still finds "saved".
    EXPECT_FALSE(writeSetting(store, HKLM, kProgramKey, "File", "in memory"));
    EXPECT_FALSE(writeSetting(store, HKLM, kProgramKey, "NavMode", "2"));
    EXPECT_FALSE(writeSetting(store, HKLM, kLangKey, "mnuFile", "x"));
    // The deletion applies to the unsaved changes as well. The text written one line earlier is
    // gone from memory and must not turn up when the file is saved later.
    deleteSettingKey(store, HKLM, kLangKey);

#ifndef _WIN32
    struct stat after {};
    ASSERT_EQ(stat(m_file.c_str(), &after), 0);
    // The same inode shows that the file was not replaced. A new file under the old name is
    // possible in a writable folder even when the file itself is read-only, so equal contents
    // alone would not prove it.
    EXPECT_EQ(after.st_ino, original.st_ino);
    EXPECT_EQ(readOnlyAsSeen, readOnly);
#endif
    EXPECT_EQ(slurp(m_file), before);
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all, readOnlyAsSeen);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "in memory");
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "NavMode", "0"), "2");
    EXPECT_EQ(readSetting(store, HKLM, kLangKey, "mnuFile", "-"), "-");
    EXPECT_EQ(readSetting(RegFileStore(m_file), HKLM, kProgramKey, "File", "-"), "saved");
    // Three refused writes and a deletion lead to one warning, not one for each.
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::ReadOnly, m_file.string(), {}, {}, {}}}));

    // Once the file may be written again, the next write saves what was kept as well.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    // Returns true for its own value and also saves File and NavMode, which had been waiting in
    // memory since the refused writes.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "LastSearch", "Poring"));
    const RegFileStore fresh(m_file);
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "File", "-"), "in memory");
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "NavMode", "0"), "2");
    EXPECT_EQ(readSetting(fresh, HKLM, kProgramKey, "LastSearch", "-"), "Poring");
    EXPECT_EQ(readSetting(fresh, HKLM, kLangKey, "mnuFile", "-"), "-");
    EXPECT_TRUE(store.takeWarnings().empty());
}

#ifndef _WIN32
TEST_F(StoreTest, WriteTooBigForTheFileSizeLimitFailsCleanly) {
    RegFileStore(m_file).write(HKLM, kProgramKey, "File", "old");
    const std::string before = slurp(m_file);
    const std::string big(100000, 'x');
    // Runs in a child because neither the limit nor the ignored signal should reach the other
    // tests. The 100000 bytes are far beyond the limit of 4096, while the existing small file is
    // well within it.
    const ChildRun run = runInChild([&] {
        // With the signal ignored, the write fails with an error that the store can handle. The
        // next test leaves the signal alone to see the process die instead.
        signal(SIGXFSZ, SIG_IGN);
        limitFileSize(4096);
        RegFileStore store(m_file);
        const bool written = writeSetting(store, HKLM, kProgramKey, "Big", big);
        const bool kept = readSetting(store, HKLM, kProgramKey, "Big", "-") == big;
        const auto first = store.takeWarnings();
        writeSetting(store, HKLM, kProgramKey, "Other", big);
        // The second write fails for the same reason as the first and is expected to add no
        // warning, hence the "then 0" at the end of the report.
        const auto second = store.takeWarnings();
        std::string report = std::string(written ? "written" : "refused") + (kept ? " kept" : " lost");
        for (const SettingsWarning& w : first)
            report += w.kind == SettingsWarning::Kind::NotSaved ? " [not saved: " + w.reason + "]" : " [other]";
        return report + " then " + std::to_string(second.size());
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "refused kept [not saved: " + std::make_error_code(std::errc::file_too_large).message() + "] then 0");
    EXPECT_EQ(slurp(m_file), before);
    // The store removed its unfinished temporary file after the failure.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(StoreTest, KilledWriteLeavesTheFileWholeAndItsLeftoverGoesWithTheNextWrite) {
    RegFileStore(m_file).write(HKLM, kProgramKey, "File", "old");
    const std::string before = slurp(m_file);
    const ChildRun run = runInChild([&] {
        limitFileSize(4096); // SIGXFSZ ends the process in the middle of the write
        RegFileStore store(m_file);
        writeSetting(store, HKLM, kProgramKey, "Big", std::string(100000, 'x'));
        return std::string("not killed");
    });
    // Makes sure that the child really died by the signal; otherwise the checks that follow would
    // say nothing about an interrupted write.
    ASSERT_EQ(run.signal, SIGXFSZ) << run.output;
    EXPECT_EQ(slurp(m_file), before);
    EXPECT_EQ(folderEntries().size(), 3u); // a temporary file is left

    RegFileStore store(m_file);
    // Succeeds although the killed process held the lock when it died, and clears away the
    // temporary file that process left.
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "NavMode", "1"));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "-"), "old");
}

TEST_F(StoreTest, WriteNeverGoesThroughWhatHasTheTemporaryName) {
    const fs::path other = m_folder / "other.txt";
    spill(other, "someone else's");
    // Plants a link under the name the store may use for its temporary file. Opening it in the
    // ordinary way would overwrite the other file, and moving it into place would make the store
    // itself a link; the checks below rule out both.
    fs::create_symlink(other, m_folder / "registry.reg.tmp");
    RegFileStore store(m_file);
    ASSERT_TRUE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    EXPECT_EQ(slurp(other), "someone else's");
    EXPECT_FALSE(fs::is_symlink(m_file));
    EXPECT_EQ(readSetting(RegFileStore(m_file), HKLM, kProgramKey, "File", "-"), "x");
}
#endif

TEST_F(StoreTest, FolderInPlaceOfTheFileIsTold) {
    fs::create_directories(m_file);
    RegFileStore store(m_file);
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "default");
    EXPECT_FALSE(writeSetting(store, HKLM, kProgramKey, "File", "x"));
    // Both writes fail, yet the later text wins in memory, and the two failures share one NotSaved
    // warning. The read before them adds the Unreadable one, with the same reason text.
    EXPECT_FALSE(writeSetting(store, HKLM, kProgramKey, "File", "y"));
    EXPECT_EQ(readSetting(store, HKLM, kProgramKey, "File", "default"), "y");
    const std::string reason = std::make_error_code(std::errc::is_a_directory).message();
    EXPECT_EQ(store.takeWarnings(),
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::Unreadable, m_file.string(), {}, {}, reason},
                                            {SettingsWarning::Kind::NotSaved, m_file.string(), {}, {}, reason}}));
}

#ifndef _WIN32
// Something other than a regular file at the store's path. The function creates it and returns
// whether that worked; the reason is the text expected in both warnings.
struct SpecialStore {
    const char* name;
    VEXLOR_NAMED_ROW(SpecialStore)
    std::function<bool(const fs::path&)> make;
    const char* reason;
};

class SpecialStoreFile : public StoreTest, public testing::WithParamInterface<SpecialStore> {};

// Told for what it is, and never opened: the open of a pipe would wait for a writer, and a
// device may never end.
TEST_P(SpecialStoreFile, InPlaceOfTheFileIsTold) {
    ASSERT_TRUE(GetParam().make(m_file));
    using Outcome = std::tuple<std::string, bool, std::vector<SettingsWarning>>;
    // The store runs on another thread so that the test can notice when it hangs. The future
    // returned by async waits for its thread when it is destroyed, so giving up after a time limit
    // would not be enough: a thread that is stuck has to be freed first.
    std::future<Outcome> done = std::async(std::launch::async, [this] {
        RegFileStore store(m_file);
        std::string value = readSetting(store, HKLM, kProgramKey, "File", "default");
        const bool saved = writeSetting(store, HKLM, kProgramKey, "File", "x");
        return Outcome{std::move(value), saved, store.takeWarnings()};
    });
    // A reader caught in the open of a pipe is let go, so that the test fails instead of hanging.
    bool waited = false;
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        waited = true;
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            // Opening a pipe for writing without waiting works only while a reader is there, and
            // it lets a reader that is stuck in its own open go on. The loop repeats this because
            // the store may open the path more than once. The waited flag still fails the test
            // afterwards.
            const int fd = ::open(m_file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    const auto [value, saved, warnings] = done.get();
    EXPECT_FALSE(waited);
    EXPECT_EQ(value, "default");
    EXPECT_FALSE(saved);
    const std::string reason = GetParam().reason;
    EXPECT_EQ(warnings,
              (std::vector<SettingsWarning>{{SettingsWarning::Kind::Unreadable, m_file.string(), {}, {}, reason},
                                            {SettingsWarning::Kind::NotSaved, m_file.string(), {}, {}, reason}}));
}

// Binding creates the entry in the file system, and it stays after the socket is closed, so the
// store later finds a socket with nobody behind it.
bool makeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The address holds a fixed array, 108 bytes on Linux, so the path may have at most 107 there.
    // The zeroed structure supplies the closing NUL. A longer path gives false, which stops the
    // test instead of binding to a shortened name.
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The device row uses a link to /dev/null, since creating a device node takes special rights. The
// expected text calls it a device, so the store has to look at what the link leads to.
INSTANTIATE_TEST_SUITE_P(
    Store, SpecialStoreFile,
    testing::Values(SpecialStore{"NamedPipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
                                 "it is not a regular file (a named pipe)"},
                    SpecialStore{"Device",
                                 [](const fs::path& p) {
                                     std::error_code ec;
                                     fs::create_symlink("/dev/null", p, ec);
                                     return !ec;
                                 },
                                 "it is not a regular file (a device)"},
                    SpecialStore{"Socket", makeSocket, "it is not a regular file (a socket)"}),
    testing_support::RowName{});
#endif

// ---------------------------------------------------------------------------------------------
// The same cases against each backend

// One call on the store and what it must give.
struct Step {
    // ReadAfterRestart differs from Read in the object it asks: a reopened store, which can know
    // only what was saved.
    enum class Op { Write, Delete, Read, ReadAfterRestart };
    Op op = Op::Read;
    RootKey root = HKLM;
    std::string key;
    std::string name;
    std::string text;   // what is written, or what the read must give
    bool stored = true; // what the write must return
};

// The fallback for each read of a step, so expecting it means that no text is stored. No case
// writes this text, which keeps an absent value apart from an empty one.
constexpr std::string_view kAbsent = "<default>";

// The step copies its arguments because it outlives them: storeCases passes local strings and
// returns the finished list. From here on, plain write, read and remove in this namespace find
// these helpers first, so the system calls need a leading "::".
Step write(RootKey root, std::string_view key, std::string_view name, std::string_view text) {
    return {Step::Op::Write, root, std::string(key), std::string(name), std::string(text), true};
}
Step refusedWrite(RootKey root, std::string_view key, std::string_view name, std::string_view text) {
    return {Step::Op::Write, root, std::string(key), std::string(name), std::string(text), false};
}
// A deletion returns nothing to check, so the last field has no effect for this kind of step.
Step remove(RootKey root, std::string_view key) {
    return {Step::Op::Delete, root, std::string(key), {}, {}, true};
}
Step read(RootKey root, std::string_view key, std::string_view name, std::string_view expected) {
    return {Step::Op::Read, root, std::string(key), std::string(name), std::string(expected), true};
}
Step readAfterRestart(RootKey root, std::string_view key, std::string_view name, std::string_view expected) {
    return {Step::Op::ReadAfterRestart, root, std::string(key), std::string(name), std::string(expected), true};
}

struct StoreCase {
    const char* name;
    VEXLOR_NAMED_ROW(StoreCase)
    std::vector<Step> steps;
    // Left empty when a case starts without any data, and then nothing is loaded. Line ends are
    // bare LF, as regText expects.
    std::string seed; // a body in the registry-export format, loaded first
};

// A text that reads back exactly, now and after a restart.
StoreCase roundTrip(const char* name, std::string text) {
    // The first read checks the store that took the text and the second one a reopened store, so a
    // text that is right in memory but wrongly saved shows up as a failure of step 3.
    return {name,
            {write(HKLM, kProgramKey, "Value", text), read(HKLM, kProgramKey, "Value", text),
             readAfterRestart(HKLM, kProgramKey, "Value", text)},
            {}};
}

// Each case is a sequence whose later steps depend on the earlier ones. In
// "KeyWithASubkeyIsNotDeleted" the same removal is asked for twice: the first has no effect, and
// the second works because the subkey has been removed in between.
std::vector<StoreCase> storeCases() {
    const std::string command = R"("C:\Vexlor\vexlor.exe" %1)";
    // Lies two levels below the language key, so the first write has to create the levels in
    // between. The case then writes to the language key and fails to delete it, which shows that
    // it is a real key with a subkey.
    const std::string deepKey = std::string(kLangKey) + "\\Deep\\Deeper";
    return {
        {"EmptyTextIsAnEmptyString",
         {write(HKLM, kProgramKey, "LastSearch", "something"), write(HKLM, kProgramKey, "LastSearch", ""),
          read(HKLM, kProgramKey, "LastSearch", ""), readAfterRestart(HKLM, kProgramKey, "LastSearch", "")},
         {}},
        {"EmptyNameIsTheKeysDefaultValue",
         {write(HKCR, kVerbCommandKey, "", command), read(HKCR, kVerbCommandKey, "", command),
          read(HKCR, kVerbCommandKey, "Other", kAbsent), read(HKCR, kVerbKey, "", kAbsent)},
         {}},
        {"CutAtTheFirstNul", {write(HKLM, kProgramKey, "File", "ab\0cd"s), read(HKLM, kProgramKey, "File", "ab")}, {}},
        {"ParentsAreCreated",
         {write(HKLM, deepKey, "v", "x"), read(HKLM, deepKey, "v", "x"),
          // The parents are real keys: they take values, and one with a subkey stays.
          write(HKLM, kLangKey, "mnuFile", "&Archivo"), remove(HKLM, kLangKey),
          read(HKLM, kLangKey, "mnuFile", "&Archivo"), readAfterRestart(HKLM, deepKey, "v", "x")},
         {}},
        {"KeyWithASubkeyIsNotDeleted",
         {write(HKCR, kVerbCommandKey, "", command), write(HKCR, kVerbKey, "Marker", "m"), remove(HKCR, kVerbKey),
          read(HKCR, kVerbCommandKey, "", command), read(HKCR, kVerbKey, "Marker", "m"), remove(HKCR, kVerbCommandKey),
          read(HKCR, kVerbCommandKey, "", kAbsent), read(HKCR, kVerbKey, "Marker", "m"), remove(HKCR, kVerbKey),
          read(HKCR, kVerbKey, "Marker", kAbsent), readAfterRestart(HKCR, kVerbKey, "Marker", kAbsent)},
         {}},
        {"DeletingAKeyDropsItsValues",
         {write(HKLM, kLangKey, "mnuFile", "&Archivo"), remove(HKLM, kLangKey),
          read(HKLM, kLangKey, "mnuFile", kAbsent), write(HKLM, kLangKey, "other", "x"),
          read(HKLM, kLangKey, "mnuFile", kAbsent)},
         {}},
        {"DeletingAnAbsentKeyChangesNothing",
         {write(HKLM, kProgramKey, "File", "x"), remove(HKLM, "Software\\Tarnwick\\Other"), remove(HKCR, kProgramKey),
          remove(HKCU, kProgramKey), read(HKLM, kProgramKey, "File", "x")},
         {}},
        {"RootsAreSeparateTrees",
         {write(HKLM, kVerbKey, "v", "machine"), write(HKCR, kVerbKey, "v", "classes"),
          read(HKLM, kVerbKey, "v", "machine"), read(HKCR, kVerbKey, "v", "classes"), remove(HKCR, kVerbKey),
          read(HKCR, kVerbKey, "v", kAbsent), read(HKLM, kVerbKey, "v", "machine")},
         {}},
        {"ValueOfAnotherTypeReadsAsAbsentUntilWritten",
         {read(HKLM, kProgramKey, "NavMode", kAbsent), read(HKLM, kProgramKey, "File", "kept"),
          write(HKLM, kProgramKey, "NavMode", "2"), read(HKLM, kProgramKey, "NavMode", "2"),
          readAfterRestart(HKLM, kProgramKey, "NavMode", "2")},
         "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\n\"NavMode\"=dword:00000002\n\"File\"=\"kept\"\n"},
        {"NamesIgnoreCase",
         {write(HKLM, kProgramKey, "File", "first"), write(HKLM, "SOFTWARE\\TARNWICK\\VEXLOR", "FILE", "second"),
          read(HKLM, kProgramKey, "file", "second"), read(HKLM, "software\\tarnwick\\vexlor", "File", "second")},
         {}},
        {"RefusedWritesStoreNothing",
         {refusedWrite(HKU, kProgramKey, "File", "x"), refusedWrite(0, kProgramKey, "File", "x"),
          refusedWrite(HKLM, kProgramKey, "a\0b"s, "x"), refusedWrite(HKLM, kProgramKey, "File", "\xC3("),
          refusedWrite(HKLM, kProgramKey, "\xFF", "x"), refusedWrite(HKLM, "Software\\\\Tarnwick", "File", "x"),
          refusedWrite(HKLM, "\\Software\\Tarnwick", "File", "x"), read(HKLM, kProgramKey, "File", kAbsent),
          read(HKLM, kProgramKey, "a", kAbsent)},
         {}},
        roundTrip("Plain", "Hello"),
        roundTrip("Quotes", "say \"hi\" \"\""),
        roundTrip("Backslashes", "\\\\server\\share\\"),
        roundTrip("CrLf", "The script have %1 error(s).\r\nPlease, fix invalid lines."),
        roundTrip("LoneLfAndCr", "a\nb\rc\n"),
        roundTrip("ControlCharactersAndTabs", "\x01 \x1b[0m \x1f\ta\t"),
        roundTrip("SurroundingBlanks", "  padded \t"),
        roundTrip("NonAscii", "¿Continuar? ñandú Ünïcödé € 日本語 🙂"),
        roundTrip("LooksLikeRegFileLines", "[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=\"b\"\r\n@=-\r\n; no comment"),
        roundTrip("Long", longText(true)),
    };
}

class StoreCases : public testing_support::OnEachBackend<std::tuple<Backend, StoreCase>> {};

// Expectations that fail do not stop the loop, so one run shows each step that went wrong, while a
// seed that cannot be loaded ends the test at once. Both backends are compared with the same
// table, not with each other.
TEST_P(StoreCases, BothBackendsAgree) {
    const StoreCase& c = std::get<1>(GetParam());
    if (!c.seed.empty()) {
        ASSERT_TRUE(m_under->load(regText(c.seed)));
    }
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Adds the step's number, counted from 1, to failure messages; without it they would show
        // only the line in the switch, which many steps share.
        SCOPED_TRACE("step " + std::to_string(i + 1));
        switch (step.op) {
        case Step::Op::Write:
            EXPECT_EQ(writeSetting(m_under->store(), step.root, step.key, step.name, step.text), step.stored);
            break;
        case Step::Op::Delete: deleteSettingKey(m_under->store(), step.root, step.key); break;
        case Step::Op::Read:
            EXPECT_EQ(readSetting(m_under->store(), step.root, step.key, step.name, kAbsent), step.text);
            break;
        case Step::Op::ReadAfterRestart:
            // The reopened store lasts for this one read. The steps after it go on with the store
            // that was there before.
            EXPECT_EQ(readSetting(*m_under->reopen(), step.root, step.key, step.name, kAbsent), step.text);
            break;
        }
    }
}

// Combines each backend with each case, so a case added to storeCases runs on all of them without
// further changes.
INSTANTIATE_TEST_SUITE_P(
    Store, StoreCases,
    ::testing::Combine(::testing::ValuesIn(testing_support::storeBackends()), ::testing::ValuesIn(storeCases())),
    BackendRowName{});

} // namespace
} // namespace vexlor
