// The registry backend against the real registry (under Wine, a prefix made for the run).
#ifdef _WIN32

#include "core/settings/explorerverb.h"
#include "core/settings/regfilestore.h"
#include "core/settings/settingsstore.h"
#include "core/settings/texts.h"
#include "core/settings/winregistrystore.h"

#include "storeundertest.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sddl.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexlor {
namespace {

using namespace std::literals;
using testing_support::Backend;
using testing_support::StoreUnderTest;

// The store takes roots as its own RootKey numbers, while the raw helpers below pass Windows' HKEY
// handles. The two kinds are not to be mixed.
constexpr RootKey HKLM = HKEY_LOCAL_MACHINE_VALUE;
constexpr RootKey HKCU = HKEY_CURRENT_USER_VALUE;
constexpr RootKey HKCR = HKEY_CLASSES_ROOT_VALUE;

// A value as the registry holds it. Two are equal only if type and bytes match, and a string's
// terminating zero is among the bytes, so a missing terminator shows up as a difference.
struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RawValue&) const = default;
};

// Widens char by char, which is right for ASCII only. A byte of a longer UTF-8 character would
// become a character of its own.
std::wstring wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Through the wide functions, so that what is stored is seen without our conversion.
bool setRaw(HKEY root, std::string_view key, std::wstring_view name, DWORD type, std::string_view bytes) {
    HKEY handle = nullptr;
    // Creates the key and its missing parents, so a test can put a value in place before the store
    // has written anything. The bytes are stored as given: no terminator is added.
    if (RegCreateKeyExW(root, wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(handle, std::wstring(name).c_str(), 0, type,
                                   reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

// The size is in bytes, two for each wchar_t on Windows, so "abc" gives 6. No terminator is added;
// a caller that wants one appends L'\0' itself.
std::string utf16Bytes(std::wstring_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

std::optional<RawValue> getRaw(HKEY root, std::string_view key, std::wstring_view name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, wide(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // The first call has no buffer and only asks for the size; the second one fetches the bytes.
    LONG rc = RegQueryValueExW(handle, std::wstring(name).c_str(), nullptr, &value.type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        value.bytes.resize(size);
        rc = RegQueryValueExW(handle, std::wstring(name).c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        // The call sets `size` to what it really wrote, so the string is cut to that.
        value.bytes.resize(size);
    }
    RegCloseKey(handle);
    // nullopt stands for a missing key, a missing value or a failed read, while a value without
    // data comes back as a RawValue with empty bytes.
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool keyExists(HKEY root, std::string_view key) {
    HKEY handle = nullptr;
    // Opens the key and never creates it, as the check must not bring about what it looks for. A
    // key that may not be read counts as absent too.
    if (RegOpenKeyExW(root, wide(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::string slurp(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are; in text mode Windows would change line ends and so
    // break up UTF-16. A file that does not open gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WinRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp() at once, so m_under stays empty and none of the program's keys
        // is cleared or written.
        if (!testing_support::registryIsDisposable())
            GTEST_SKIP() << testing_support::kRegistryNotDisposable;
        m_under.emplace(Backend::Registry);
    }
    // Reads from the machine's root. The fallback "<default>" is stored by no test, so getting it
    // back proves that the store found no usable string.
    std::string read(std::string_view key, std::string_view name, std::string_view fallback = "<default>") {
        return readSetting(m_store, HKLM, key, name, fallback);
    }

    std::optional<StoreUnderTest> m_under; // clears the keys before and after
    // Declared after m_under and therefore destroyed before it, so this store is gone when the
    // keys are cleared.
    WinRegistryStore m_store;
};

TEST_F(WinRegistryTest, AbsentKeyOrValueReadsTheDefaultAndCreatesNothing) {
    EXPECT_EQ(read(kProgramKey, "NavMode", "0"), "0");
    // A read that opened the key by creating it would leave an empty key behind, and this line
    // would catch it.
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kProgramKey));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"File", REG_SZ, utf16Bytes(L"x")));
    EXPECT_EQ(read(kProgramKey, "Missing"), "<default>");
    // The empty name means the key's own default value. The key exists by now, but that value was
    // never set.
    EXPECT_EQ(read(kProgramKey, ""), "<default>");
}

TEST_F(WinRegistryTest, ValuesOfOtherTypesReadAsTheDefault) {
    const DWORD two = 2;
    // The number's four bytes as they lie in memory, which is the form in which the registry takes
    // a REG_DWORD.
    const std::string dword(reinterpret_cast<const char*>(&two), sizeof two);
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NavMode", REG_DWORD, dword));
    EXPECT_EQ(read(kProgramKey, "NavMode", "0"), "0");

    // Each type must read as the default, even those whose bytes look like text. The s suffix
    // keeps the zeros inside a literal; without it the string would end at the first one.
    const struct {
        const wchar_t* name;
        DWORD type;
        std::string bytes;
    } others[] = {
        {L"Expand", REG_EXPAND_SZ, utf16Bytes(L"%TEMP%\\x"s + L'\0')},
        {L"Multi", REG_MULTI_SZ, utf16Bytes(L"a\0b\0\0"s)},
        {L"Binary", REG_BINARY, "\x01\x02"s},
        {L"Qword", REG_QWORD, std::string(8, '\x07')},
        {L"None", REG_NONE, utf16Bytes(L"text"s + L'\0')},
    };
    for (const auto& other : others) {
        ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, other.name, other.type, other.bytes));
        // The names are plain ASCII, so narrowing them char by char loses nothing.
        const std::wstring name = other.name;
        EXPECT_EQ(read(kProgramKey, std::string(name.begin(), name.end())), "<default>") << other.type;
    }
}

TEST_F(WinRegistryTest, EmptyStringIsNotTheDefault) {
    // Two forms of an empty string: a lone terminator, and no data at all. Both are set values and
    // must not give the fallback.
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"LastSearch", REG_SZ, utf16Bytes(L"\0"s)));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NoBytes", REG_SZ, ""));
    EXPECT_EQ(read(kProgramKey, "LastSearch"), "");
    EXPECT_EQ(read(kProgramKey, "NoBytes"), "");

    // An empty text is stored as an empty string value, not left out.
    ASSERT_TRUE(writeSetting(m_store, HKLM, kProgramKey, "File", ""));
    // The stored value is the terminator alone, two zero bytes, and not a value without data.
    EXPECT_EQ(getRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"File"), (RawValue{REG_SZ, utf16Bytes(L"\0"s)}));
}

TEST_F(WinRegistryTest, TextIsCutAtItsFirstNul) {
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Cut", REG_SZ, utf16Bytes(L"ab\0cd\0"s)));
    // The registry does not add a terminator to what it is given. These 6 bytes have none, so the
    // reader must go by the size and not look for a zero.
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Unterminated", REG_SZ, utf16Bytes(L"abc")));
    EXPECT_EQ(read(kProgramKey, "Cut"), "ab");
    EXPECT_EQ(read(kProgramKey, "Unterminated"), "abc");
}

TEST_F(WinRegistryTest, WriteCreatesTheParentsAndStoresAString) {
    // One level below the language key, so that a single write has to create several missing keys.
    const std::string deep = std::string(kLangKey) + "\\Deep";
    ASSERT_TRUE(writeSetting(m_store, HKLM, deep, "mnuFile", "&Archivo ¿ñ?"));
    for (std::string_view key : {"Software\\Tarnwick"sv, "Software\\Tarnwick\\Vexlor"sv, kLangKey})
        EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, key)) << key;
    // The text crossed the ANSI boundary and came out as the same characters.
    EXPECT_EQ(getRaw(HKEY_LOCAL_MACHINE, deep, L"mnuFile"),
              (RawValue{REG_SZ, utf16Bytes(L"&Archivo \u00BF\u00F1?"s + L'\0')}));
    EXPECT_EQ(read(deep, "mnuFile"), "&Archivo ¿ñ?");
}

TEST_F(WinRegistryTest, KeyWithASubkeyIsNotDeleted) {
    // Writing the command key creates the verb key above it, so the verb key now has a subkey.
    ASSERT_TRUE(writeSetting(m_store, HKCU, kExplorerVerbCommandKey, "", "cmd"));
    deleteSettingKey(m_store, HKCU, kExplorerVerbKey);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kExplorerVerbKey));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kExplorerVerbCommandKey));
    // Deleting a key that is not there must do nothing, and the value beside it must still be
    // readable afterwards.
    deleteSettingKey(m_store, HKCU, std::string(kExplorerVerbKey) + "\\absent");
    EXPECT_EQ(readSetting(m_store, HKCU, kExplorerVerbCommandKey, "", "-"), "cmd");
    // Neither is a refusal to tell.
    EXPECT_TRUE(m_store.takeWarnings().empty());
}

TEST_F(WinRegistryTest, VerbIsTheUsersOwnOnEveryTextFileAndGoesWithTheOldOne) {
    // Kept for the comparison at the end, which shows that the system's own verb was not touched.
    // It may be nullopt when the system has no such verb; the comparison holds then too.
    const auto openVerb = getRaw(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", L"");
    // Where earlier versions put it.
    ASSERT_TRUE(writeSetting(m_store, HKCR, kLegacyExplorerVerbCommandKey, "", "\"C:\\Old\\vexlor.exe\" %1"));
    ExplorerVerb verb(m_store, "C:\\Tools");
    ASSERT_TRUE(verb.install());
    // The command is built from the folder: C:\Tools gives "C:\Tools\vexlor.exe" with "%1" in
    // quotes of its own, so that a file name with spaces arrives as one argument.
    EXPECT_EQ(getRaw(HKEY_CURRENT_USER, "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor\\command", L""),
              (RawValue{REG_SZ, utf16Bytes(L"\"C:\\Tools\\vexlor.exe\" \"%1\""s + L'\0')}));

    verb.remove();
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kExplorerVerbCommandKey));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kExplorerVerbKey));
    // Only the verb and what lies under it go. The parent keys belong to other programs' verbs as
    // well and have to stay.
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Classes\\SystemFileAssociations\\.txt\\shell"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, kLegacyExplorerVerbKey));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, "txtfile\\shell"));
    EXPECT_EQ(getRaw(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", L""), openVerb);
    EXPECT_TRUE(m_store.takeWarnings().empty());
}

// Sets the key's access list from its SDDL form (D:...), as an administrator or a policy would.
bool setAccess(HKEY root, std::string_view key, const wchar_t* sddl) {
    HKEY handle = nullptr;
    // Asks for WRITE_DAC and nothing more. The denying list below does not refuse that right, so
    // the same function can later put the allowing list back. A missing key is created.
    if (RegCreateKeyExW(root, wide(key).c_str(), 0, nullptr, 0, WRITE_DAC, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr);
    ok = ok && RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    // The descriptor was allocated by the conversion and is freed here. If the conversion failed
    // it is still null, which LocalFree accepts.
    LocalFree(descriptor);
    RegCloseKey(handle);
    return ok;
}

// Everyone may do anything but set values and make subkeys (0x6).
constexpr const wchar_t* kDenyWrites = L"D:(D;;0x6;;;WD)(A;;KA;;;WD)";
// Gives everyone full access. It replaces the whole list and does not bring back the one the key
// had before.
constexpr const wchar_t* kAllowAll = L"D:(A;;KA;;;WD)";

// An access list set for one test and lifted after it, so that the keys can be cleared.
class Restricted {
public:
    Restricted(HKEY root, std::string_view key, const wchar_t* sddl)
        : m_root(root), m_key(key), m_set(setAccess(root, key, sddl)) {}
    ~Restricted() { lift(); }
    Restricted(const Restricted&) = delete;
    Restricted& operator=(const Restricted&) = delete;
    bool set() const { return m_set; }
    // exchange() clears the mark first, so the destructor has nothing left to do after an earlier
    // lift(). With no list set, the answer is true.
    bool lift() { return !std::exchange(m_set, false) || setAccess(m_root, m_key, kAllowAll); }

private:
    HKEY m_root;
    std::string m_key;
    bool m_set;
};

TEST_F(WinRegistryTest, RefusedWriteIsToldOnceAndKeptForTheRun) {
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"CodePage", REG_SZ, utf16Bytes(L"windows-1252"s + L'\0')));
    // Creates the user's key if needed and bars writing to it. It is a local of the test, so it is
    // lifted before the fixture clears the keys.
    Restricted denied(HKEY_CURRENT_USER, kProgramKey, kDenyWrites);
    ASSERT_TRUE(denied.set());
    EXPECT_FALSE(writeUserSetting(m_store, kProgramKey, "CodePage", "windows-874"));
    // A second value under the same key is refused as well, but adds no second warning: the list
    // fetched below has one entry.
    EXPECT_FALSE(writeUserSetting(m_store, kProgramKey, "WrapLines", "1"));
    const std::vector<SettingsWarning> told = m_store.takeWarnings();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SettingsWarning::Kind::NotSaved);
    const std::string text = settingsWarningText(m_store, told[0]);
    EXPECT_TRUE(text.starts_with("Settings cannot be saved in HKEY_CURRENT_USER\\Software\\Tarnwick\\Vexlor: "))
        << text;
    EXPECT_FALSE(told[0].reason.empty());
    // The sentence puts its own full stop after the reason, so a system message that kept its own
    // would end in two.
    EXPECT_FALSE(told[0].reason.ends_with(".")) << told[0].reason;
    // Kept for this run, over the machine's value; gone at the next start.
    EXPECT_EQ(readUserSetting(m_store, kProgramKey, "CodePage", "-"), "windows-874");
    EXPECT_EQ(readUserSetting(m_store, kProgramKey, "WrapLines", "-"), "1");
    // The value read above comes from the store's memory; the registry has nothing under the
    // user's key.
    EXPECT_EQ(getRaw(HKEY_CURRENT_USER, kProgramKey, L"CodePage"), std::nullopt);
    // A new store stands for the next start. It knows nothing of the refused write, so the
    // machine's windows-1252 shows again.
    WinRegistryStore restarted;
    EXPECT_EQ(readUserSetting(restarted, kProgramKey, "CodePage", "-"), "windows-1252");

    // Once the key may be written again, the value goes where it belongs.
    ASSERT_TRUE(denied.lift());
    EXPECT_TRUE(writeUserSetting(m_store, kProgramKey, "CodePage", "windows-874"));
    // Asked of the other store, so the answer can only come from the registry and not from what
    // m_store remembers.
    EXPECT_EQ(readUserSetting(restarted, kProgramKey, "CodePage", "-"), "windows-874");
    EXPECT_TRUE(m_store.takeWarnings().empty());
}

TEST_F(WinRegistryTest, EveryCharacterIsStoredAsItIs) {
    // The last character lies above U+FFFF and takes two UTF-16 units, D83D and DE42. With the
    // terminator the text is 8 units, or 16 bytes, long.
    ASSERT_TRUE(writeSetting(m_store, HKLM, kLangKey, "mnuFile", "日本 ñ 🙂"));
    EXPECT_EQ(getRaw(HKEY_LOCAL_MACHINE, kLangKey, L"mnuFile"),
              (RawValue{REG_SZ, utf16Bytes(L"\u65E5\u672C \u00F1 \U0001F642"s + L'\0')}));
}

TEST_F(WinRegistryTest, StringOutsideTheCodePageReadsExactly) {
    // Put there by hand or by a language pack's import, in the registry's own Unicode.
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kLangKey, L"mnuFile", REG_SZ,
                       utf16Bytes(L"\u65E5\u672C \u00F1 \U0001F642"s + L'\0')));
    EXPECT_EQ(read(kLangKey, "mnuFile"), "日本 ñ 🙂");
}

// The .reg backend reads what the registry editor exports: UTF-16LE with a byte-order mark,
// strings of any characters, and values of other types that it leaves alone.
TEST_F(WinRegistryTest, RegFileStoreReadsTheRegistryEditorsExport) {
    ASSERT_TRUE(writeSetting(m_store, HKLM, kProgramKey, "File", "C:\\Scripts\\prontera.txt"));
    ASSERT_TRUE(writeSetting(m_store, HKLM, kProgramKey, "LastSearch", ""));
    // A quote and a backslash have to be escaped in a .reg file, and = separates name and value
    // there, so this text tests all three inside a value.
    ASSERT_TRUE(writeSetting(m_store, HKLM, kProgramKey, "Quoted", "say \"hi\" \\ ="));
    ASSERT_TRUE(writeSetting(m_store, HKLM, kProgramKey, "", "key default"));
    ASSERT_TRUE(writeSetting(m_store, HKLM, kLangKey, "mnuFile", "&Archivo ¿ñ? €"));
    const DWORD two = 2;
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NavMode", REG_DWORD,
                       std::string(reinterpret_cast<const char*>(&two), sizeof two)));
    // Together with NavMode above, a value of a type the store does not read. The export writes
    // both, and they must neither show up as text nor disturb the lines around them.
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Expand", REG_EXPAND_SZ, utf16Bytes(L"%TEMP%\0"s)));
    ASSERT_TRUE(
        setRaw(HKEY_LOCAL_MACHINE, kLangKey, L"Unicode", REG_SZ, utf16Bytes(L"\u65E5\u672C \U0001F642"s + L'\0')));

    const std::filesystem::path file = m_under->folder() / "export.reg";
    // /e exports the named key with its subkeys, so the language key comes along. Both arguments
    // are quoted because the path may hold spaces.
    ASSERT_TRUE(testing_support::runRegistryEditor(
        L"/e \"" + file.wstring() + L"\" \"HKEY_LOCAL_MACHINE\\Software\\Tarnwick\""));
    const std::string bytes = slurp(file);
    // Checked before the file is read, so an export in another encoding is named as the cause and
    // does not show up as a row of wrong values.
    ASSERT_TRUE(bytes.starts_with("\xFF\xFE"s)) << "not UTF-16LE with a byte-order mark";

    RegFileStore exported(file);
    const auto value = [&](std::string_view key, std::string_view name) {
        return readSetting(exported, HKLM, key, name, "<default>");
    };
    EXPECT_EQ(value(kProgramKey, "File"), "C:\\Scripts\\prontera.txt");
    EXPECT_EQ(value(kProgramKey, "LastSearch"), "");
    EXPECT_EQ(value(kProgramKey, "Quoted"), "say \"hi\" \\ =");
    EXPECT_EQ(value(kProgramKey, ""), "key default");
    EXPECT_EQ(value(kLangKey, "mnuFile"), "&Archivo ¿ñ? €");
    EXPECT_EQ(value(kLangKey, "Unicode"), "日本 🙂");
    // The file holds both of these values, but they are not plain strings, so the file store
    // answers with the fallback just as the registry store does.
    EXPECT_EQ(value(kProgramKey, "NavMode"), "<default>");
    EXPECT_EQ(value(kProgramKey, "Expand"), "<default>");
    // Values of other types are passed over without counting as unreadable lines.
    EXPECT_TRUE(exported.takeWarnings().empty());
}

} // namespace
} // namespace vexlor

#endif
