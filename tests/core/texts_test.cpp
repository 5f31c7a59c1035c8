/*
 * Checks how the program's visible texts are found and filled in. A lookup takes the user's
 * translation first, then the machine's, then the built-in default, and the numbered placeholders
 * are replaced afterwards; the settings warnings are built from such texts as well. The tests run
 * on MemoryStore, a store held in two containers, so each one decides exactly which values exist
 * and no file or registry takes part.
 */
#include "core/settings/texts.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace vexlor;

namespace {

// Holds string values only; a value of another type is modelled by `nonString`.
class MemoryStore final : public SettingsStore {
public:
    std::map<std::string, std::string> values;
    // Holds ids as id() makes them. A marked id reads as the fallback even when `values` has a
    // text for it, and a later write() does not lift the mark.
    std::set<std::string> nonString;

    // Joins root, key and name into one map key. Nothing is folded, so unlike in the real registry
    // a name in other letter case is another value.
    static std::string id(RootKey root, std::string_view key, std::string_view name) {
        return std::to_string(root) + "|" + std::string{key} + "|" + std::string{name};
    }
    std::string read(RootKey root, std::string_view key, std::string_view name,
                     std::string_view fallback) const override {
        const auto it = values.find(id(root, key, name));
        // A missing value and one of another type look the same to the caller: both give the
        // fallback. An empty string that was stored is returned as it is.
        if (it == values.end() || nonString.count(id(root, key, name)))
            return std::string{fallback};
        return it->second;
    }
    bool write(RootKey root, std::string_view key, std::string_view name, std::string_view text) override {
        values[id(root, key, name)] = std::string{text};
        return true;
    }
    // Does nothing, as no test here deletes a key; it is there because the interface asks for it.
    void deleteKey(RootKey, std::string_view) override {}
};

TEST(Texts, DefaultsStandLetterForLetter) {
    const MemoryStore empty;
    // With nothing stored, each lookup must end at the built-in default. The odd wording is part
    // of what is compared, so correcting the English in the table makes this test fail.
    EXPECT_EQ(getText(empty, texts::FileWithErrors),
              "The script have %1 error(s).\r\nPlease, fix invalid lines with a standard editor.");
    EXPECT_EQ(getText(empty, texts::ImportWarning),
              "This process replace the text in the script with the contents of GLS file. \u00BFContinue?");
    EXPECT_EQ(getText(empty, texts::SaveBeforeExit), "Save before exit?.");
    EXPECT_EQ(getText(empty, texts::NoTextToEdit), "This file contain only internal information. Be carefull!");
    // Keys are unique, so a translation reaches exactly one text.
    std::set<std::string_view> keys;
    // insert() reports false in `second` for a key that is already in the set, and the message
    // then names the duplicate.
    for (const TextEntry& e : allTexts())
        EXPECT_TRUE(keys.insert(e.key).second) << e.key;
    // The keys the window adds to the reference's list are in it too, so a tool that lists the
    // texts to translate misses none.
    for (const std::string_view added : {"mnuCodePage", "CodePageDefault", "FileChangedOutside", "SettingsReadOnly"})
        EXPECT_EQ(keys.count(added), 1u) << added;
}

TEST(Texts, StoredTranslationWinsUnderTheLangKey) {
    MemoryStore store;
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuOpen", "A&brir");
    // An empty translation is still a translation: it must win over the default, so the lookup may
    // not take empty for absent.
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "FileSaved", "");
    // This value and the next are decoys: the right name under the wrong key, then under the wrong
    // root. Both lookups must still give the default.
    store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "mnuExit", "wrong key");
    store.write(HKEY_CLASSES_ROOT_VALUE, kLangKey, "mnuFile", "wrong root");
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuSave", "not a string");
    // write() stores the text first, then the mark makes read() pass it over, so mnuSave falls
    // back to "&Save".
    store.nonString.insert(MemoryStore::id(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuSave"));

    EXPECT_EQ(getText(store, texts::mnuOpen), "A&brir");
    EXPECT_EQ(getText(store, texts::FileSaved), "");
    EXPECT_EQ(getText(store, texts::mnuExit), "&Exit");
    EXPECT_EQ(getText(store, texts::mnuFile), "&File");
    EXPECT_EQ(getText(store, texts::mnuSave), "&Save");

    // The user's own translation comes first, also an empty one; the machine's fills the gaps.
    store.write(HKEY_CURRENT_USER_VALUE, kLangKey, "mnuOpen", "&Ouvrir");
    store.write(HKEY_CURRENT_USER_VALUE, kLangKey, "mnuEdition", "");
    // The user's value exists but is not a string, so the lookup must go on to the machine's
    // value. That one is the empty text written above, which is why "" is expected at the end and
    // not the default.
    store.write(HKEY_CURRENT_USER_VALUE, kLangKey, "FileSaved", "not a string");
    store.nonString.insert(MemoryStore::id(HKEY_CURRENT_USER_VALUE, kLangKey, "FileSaved"));
    EXPECT_EQ(getText(store, texts::mnuOpen), "&Ouvrir");
    EXPECT_EQ(getText(store, texts::mnuEdition), "");
    EXPECT_EQ(getText(store, texts::FileSaved), "");
}

TEST(Texts, PlaceholderReplacedEverywhere) {
    EXPECT_EQ(replacePlaceholder("The script have %1 error(s).", "3"), "The script have 3 error(s).");
    EXPECT_EQ(replacePlaceholder("%1 and %1", "7"), "7 and 7");
    EXPECT_EQ(replacePlaceholder("no count", "7"), "no count");
    // The value itself is not searched again.
    EXPECT_EQ(replacePlaceholder("'%1'", "%1%1"), "'%1%1'");
}

TEST(Texts, PlaceholdersAreReplacedInOnePass) {
    EXPECT_EQ(replacePlaceholders("%2 before %1, %1 again", {"a", "b"}), "b before a, a again");
    // The first value is itself "%2". A second pass over the result would turn it into "x"; one
    // pass leaves it. "%3" has no value in a list of two and stays as written.
    EXPECT_EQ(replacePlaceholders("%1 and %3", {"%2", "x"}), "%2 and %3");
    // A percent sign without a digit after it, here before a space and at the end of the text, is
    // no placeholder.
    EXPECT_EQ(replacePlaceholders("100% sure, %", {"x"}), "100% sure, %");
}

struct WarningCase {
    const char* name;
    VEXLOR_NAMED_ROW(WarningCase)
    SettingsWarning warning;
    std::string expected;
};

class SettingsWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(SettingsWarnings, ReadInTheUsersWords) {
    // An empty store makes the warning use the built-in sentences, so the rows can spell them out
    // in full.
    const MemoryStore empty;
    EXPECT_EQ(settingsWarningText(empty, GetParam().warning), GetParam().expected);
}

using Kind = SettingsWarning::Kind;

// Each warning gives, in this order, its kind, the file or key concerned, the unreadable lines,
// the path of the kept copy and the system's reason. Unreadable has two sentences: one with line
// numbers, and one with the reason when there are no lines. ManyLines passes eleven lines: the
// first ten are listed and an ellipsis stands for the rest.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsWarnings,
    testing::Values(
        WarningCase{"Unreadable",
                    {Kind::Unreadable, "/c/registry.reg", {1}, {}, {}},
                    "The settings file /c/registry.reg could not be read (line 1); Vexlor uses its built-in "
                    "settings."},
        WarningCase{"FileUnreadable",
                    {Kind::Unreadable, "/c/registry.reg", {}, {}, "Is a directory"},
                    "The settings file /c/registry.reg could not be read: Is a directory. Vexlor uses its "
                    "built-in settings."},
        WarningCase{"PartUnreadable",
                    {Kind::PartUnreadable, "/c/registry.reg", {4, 9}, {}, {}},
                    "Part of the settings file /c/registry.reg could not be read (line 4, 9); the rest of it is "
                    "used."},
        WarningCase{"ManyLines",
                    {Kind::PartUnreadable, "/c/r.reg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {}},
                    "Part of the settings file /c/r.reg could not be read (line 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "
                    "\u2026); the rest of it is used."},
        WarningCase{"KeptAside",
                    {Kind::KeptAside, "/c/registry.reg", {1}, "/c/registry.reg.corrupt", {}},
                    "The settings file /c/registry.reg could not be read (line 1); it was kept as "
                    "/c/registry.reg.corrupt and a new one was started."},
        WarningCase{"PartKeptAside",
                    {Kind::PartKeptAside, "/c/registry.reg", {5}, "/c/registry.reg.corrupt.1", {}},
                    "Part of the settings file /c/registry.reg could not be read (line 5); it was kept as "
                    "/c/registry.reg.corrupt.1, and the rest of it was saved in a new one."},
        WarningCase{"ReadOnly",
                    {Kind::ReadOnly, "/c/registry.reg", {}, {}, {}},
                    "Settings cannot be saved: the file /c/registry.reg is read-only. Your changes are kept "
                    "until Vexlor closes."},
        // A path that holds a placeholder is shown as it is.
        WarningCase{"NotSaved",
                    {Kind::NotSaved, "/c/%2/registry.reg", {}, {}, "File too large"},
                    "Settings cannot be saved in /c/%2/registry.reg: File too large. Your changes are "
                    "kept until Vexlor closes."},
        WarningCase{"NotSavedInTheRegistry",
                    {Kind::NotSaved, "HKEY_CURRENT_USER\\Software\\Tarnwick\\Vexlor", {}, {}, "Access is denied"},
                    "Settings cannot be saved in HKEY_CURRENT_USER\\Software\\Tarnwick\\Vexlor: Access is denied. "
                    "Your changes are kept until Vexlor closes."}),
    testing_support::RowName{});

TEST(Texts, SettingsWarningFollowsTheTranslation) {
    MemoryStore store;
    // The translation moves the path to the front, so the sentence has to be built by filling its
    // %1 and not by adding the path at a fixed place.
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "SettingsReadOnly", "%1: s\xC3\xB3lo lectura");
    EXPECT_EQ(settingsWarningText(store, {Kind::ReadOnly, "/c/r.reg", {}, {}, {}}), "/c/r.reg: s\xC3\xB3lo lectura");
}

} // namespace
