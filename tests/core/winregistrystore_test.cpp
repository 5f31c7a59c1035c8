// The registry backend against the real registry (under Wine, a prefix made for the run).
#ifdef _WIN32

#include "settings/explorerverb.h"
#include "settings/regfilestore.h"
#include "settings/settingsstore.h"
#include "settings/winregistrystore.h"

#include "storeundertest.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vexlor {
namespace {

using namespace std::literals;
using testing_support::Backend;
using testing_support::StoreUnderTest;

constexpr RootKey HKLM = HKEY_LOCAL_MACHINE_VALUE;
constexpr RootKey HKCR = HKEY_CLASSES_ROOT_VALUE;

struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RawValue&) const = default;
};

std::wstring wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Through the wide functions, so that what is stored is seen without our conversion.
bool setRaw(HKEY root, std::string_view key, std::wstring_view name, DWORD type, std::string_view bytes) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(handle, std::wstring(name).c_str(), 0, type,
                                   reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

std::string utf16Bytes(std::wstring_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

std::optional<RawValue> getRaw(HKEY root, std::string_view key, std::wstring_view name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, wide(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(handle, std::wstring(name).c_str(), nullptr, &value.type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        value.bytes.resize(size);
        rc = RegQueryValueExW(handle, std::wstring(name).c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        value.bytes.resize(size);
    }
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool keyExists(HKEY root, std::string_view key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, wide(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WinRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::registryIsDisposable())
            GTEST_SKIP() << testing_support::kRegistryNotDisposable;
        m_under.emplace(Backend::Registry);
    }
    std::string read(std::string_view key, std::string_view name, std::string_view fallback = "<default>") {
        return ReadSetting(m_store, HKLM, key, name, fallback);
    }

    std::optional<StoreUnderTest> m_under; // clears the keys before and after
    WinRegistryStore m_store;
};

TEST_F(WinRegistryTest, AbsentKeyOrValueReadsTheDefaultAndCreatesNothing) {
    EXPECT_EQ(read(kProgramKey, "NavMode", "0"), "0");
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kProgramKey));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"File", REG_SZ, utf16Bytes(L"x")));
    EXPECT_EQ(read(kProgramKey, "Missing"), "<default>");
    EXPECT_EQ(read(kProgramKey, ""), "<default>");
}

TEST_F(WinRegistryTest, ValuesOfOtherTypesReadAsTheDefault) {
    const DWORD two = 2;
    const std::string dword(reinterpret_cast<const char*>(&two), sizeof two);
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NavMode", REG_DWORD, dword));
    EXPECT_EQ(read(kProgramKey, "NavMode", "0"), "0");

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
        const std::wstring name = other.name;
        EXPECT_EQ(read(kProgramKey, std::string(name.begin(), name.end())), "<default>") << other.type;
    }
}

TEST_F(WinRegistryTest, EmptyStringIsNotTheDefault) {
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"LastSearch", REG_SZ, utf16Bytes(L"\0"s)));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NoBytes", REG_SZ, ""));
    EXPECT_EQ(read(kProgramKey, "LastSearch"), "");
    EXPECT_EQ(read(kProgramKey, "NoBytes"), "");

    // An empty text is stored as an empty string value, not left out.
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kProgramKey, "File", ""));
    EXPECT_EQ(getRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"File"), (RawValue{REG_SZ, utf16Bytes(L"\0"s)}));
}

TEST_F(WinRegistryTest, TextIsCutAtItsFirstNul) {
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Cut", REG_SZ, utf16Bytes(L"ab\0cd\0"s)));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Unterminated", REG_SZ, utf16Bytes(L"abc")));
    EXPECT_EQ(read(kProgramKey, "Cut"), "ab");
    EXPECT_EQ(read(kProgramKey, "Unterminated"), "abc");
}

TEST_F(WinRegistryTest, WriteCreatesTheParentsAndStoresAString) {
    const std::string deep = std::string(kLangKey) + "\\Deep";
    ASSERT_TRUE(WriteSetting(m_store, HKLM, deep, "mnuFile", "&Archivo ¿ñ?"));
    for (std::string_view key : {"Software\\Tarnwick"sv, "Software\\Tarnwick\\Vexlor"sv, kLangKey})
        EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, key)) << key;
    // The text crossed the ANSI boundary and came out as the same characters.
    EXPECT_EQ(getRaw(HKEY_LOCAL_MACHINE, deep, L"mnuFile"),
              (RawValue{REG_SZ, utf16Bytes(L"&Archivo \u00BF\u00F1?"s + L'\0')}));
    EXPECT_EQ(read(deep, "mnuFile"), "&Archivo ¿ñ?");
}

TEST_F(WinRegistryTest, KeyWithASubkeyIsNotDeleted) {
    ASSERT_TRUE(WriteSetting(m_store, HKCR, kExplorerVerbCommandKey, "", "cmd"));
    DeleteSettingKey(m_store, HKCR, kExplorerVerbKey);
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, kExplorerVerbKey));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, kExplorerVerbCommandKey));
    DeleteSettingKey(m_store, HKCR, "txtfile\\shell\\Vexlor\\absent");
    EXPECT_EQ(ReadSetting(m_store, HKCR, kExplorerVerbCommandKey, "", "-"), "cmd");
}

TEST_F(WinRegistryTest, VerbKeysAreCreatedAndRemovedInOrderUnderTheClassesRoot) {
    const auto openVerb = getRaw(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", L"");
    ExplorerVerb verb(m_store, "C:\\Tools");
    verb.install();
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, kExplorerVerbKey));
    EXPECT_EQ(getRaw(HKEY_CLASSES_ROOT, kExplorerVerbCommandKey, L""),
              (RawValue{REG_SZ, utf16Bytes(L"\"C:\\Tools\\vexlor.exe\" %1"s + L'\0')}));
    // The classes root is the machine's class registrations, where Explorer looks.
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\txtfile\\shell\\Vexlor\\command"));

    verb.remove();
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, kExplorerVerbCommandKey));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, kExplorerVerbKey));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, "txtfile\\shell"));
    EXPECT_EQ(getRaw(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", L""), openVerb);
}

TEST_F(WinRegistryTest, EveryCharacterIsStoredAsItIs) {
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kLangKey, "mnuFile", "日本 ñ 🙂"));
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
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kProgramKey, "File", "C:\\Scripts\\prontera.txt"));
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kProgramKey, "LastSearch", ""));
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kProgramKey, "Quoted", "say \"hi\" \\ ="));
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kProgramKey, "", "key default"));
    ASSERT_TRUE(WriteSetting(m_store, HKLM, kLangKey, "mnuFile", "&Archivo ¿ñ? €"));
    const DWORD two = 2;
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"NavMode", REG_DWORD,
                       std::string(reinterpret_cast<const char*>(&two), sizeof two)));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kProgramKey, L"Expand", REG_EXPAND_SZ, utf16Bytes(L"%TEMP%\0"s)));
    ASSERT_TRUE(setRaw(HKEY_LOCAL_MACHINE, kLangKey, L"Unicode", REG_SZ,
                       utf16Bytes(L"\u65E5\u672C \U0001F642"s + L'\0')));

    const std::filesystem::path file = m_under->folder() / "export.reg";
    ASSERT_TRUE(testing_support::runRegistryEditor(L"/e \"" + file.wstring()
                                                   + L"\" \"HKEY_LOCAL_MACHINE\\Software\\Tarnwick\""));
    const std::string bytes = slurp(file);
    ASSERT_TRUE(bytes.starts_with("\xFF\xFE"s)) << "not UTF-16LE with a byte-order mark";

    RegFileStore exported(file);
    const auto value = [&](std::string_view key, std::string_view name) {
        return ReadSetting(exported, HKLM, key, name, "<default>");
    };
    EXPECT_EQ(value(kProgramKey, "File"), "C:\\Scripts\\prontera.txt");
    EXPECT_EQ(value(kProgramKey, "LastSearch"), "");
    EXPECT_EQ(value(kProgramKey, "Quoted"), "say \"hi\" \\ =");
    EXPECT_EQ(value(kProgramKey, ""), "key default");
    EXPECT_EQ(value(kLangKey, "mnuFile"), "&Archivo ¿ñ? €");
    EXPECT_EQ(value(kLangKey, "Unicode"), "日本 🙂");
    EXPECT_EQ(value(kProgramKey, "NavMode"), "<default>");
    EXPECT_EQ(value(kProgramKey, "Expand"), "<default>");
    EXPECT_TRUE(exported.takeWarnings().empty());
}

} // namespace
} // namespace vexlor

#endif
