#include "settings/texts.h"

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
    std::set<std::string> nonString;

    static std::string id(RootKey root, std::string_view key, std::string_view name) {
        return std::to_string(root) + "|" + std::string{key} + "|" + std::string{name};
    }
    std::string read(RootKey root, std::string_view key, std::string_view name,
                     std::string_view fallback) const override {
        const auto it = values.find(id(root, key, name));
        if (it == values.end() || nonString.count(id(root, key, name)))
            return std::string{fallback};
        return it->second;
    }
    bool write(RootKey root, std::string_view key, std::string_view name, std::string_view text) override {
        values[id(root, key, name)] = std::string{text};
        return true;
    }
    void deleteKey(RootKey, std::string_view) override {}
};

TEST(Texts, DefaultsStandLetterForLetter) {
    const MemoryStore empty;
    EXPECT_EQ(GetText(empty, texts::FileWithErrors),
              "The script have %1 error(s).\r\nPlease, fix invalid lines with a standard editor.");
    EXPECT_EQ(GetText(empty, texts::ImportWarning),
              "This process replace the text in the script with the contents of GLS file. \u00BFContinue?");
    EXPECT_EQ(GetText(empty, texts::SaveBeforeExit), "Save before exit?.");
    EXPECT_EQ(GetText(empty, texts::NoTextToEdit), "This file contain only internal information. Be carefull!");
    // Keys are unique, so a translation reaches exactly one text.
    std::set<std::string_view> keys;
    for (const TextEntry& e : allTexts())
        EXPECT_TRUE(keys.insert(e.key).second) << e.key;
}

TEST(Texts, StoredTranslationWinsUnderTheLangKey) {
    MemoryStore store;
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuOpen", "A&brir");
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "FileSaved", "");
    store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "mnuExit", "wrong key");
    store.write(HKEY_CLASSES_ROOT_VALUE, kLangKey, "mnuFile", "wrong root");
    store.write(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuSave", "not a string");
    store.nonString.insert(MemoryStore::id(HKEY_LOCAL_MACHINE_VALUE, kLangKey, "mnuSave"));

    EXPECT_EQ(GetText(store, texts::mnuOpen), "A&brir");
    EXPECT_EQ(GetText(store, texts::FileSaved), "");
    EXPECT_EQ(GetText(store, texts::mnuExit), "&Exit");
    EXPECT_EQ(GetText(store, texts::mnuFile), "&File");
    EXPECT_EQ(GetText(store, texts::mnuSave), "&Save");
}

TEST(Texts, PlaceholderReplacedEverywhere) {
    EXPECT_EQ(replacePlaceholder("The script have %1 error(s).", "3"), "The script have 3 error(s).");
    EXPECT_EQ(replacePlaceholder("%1 and %1", "7"), "7 and 7");
    EXPECT_EQ(replacePlaceholder("no count", "7"), "no count");
    // The value itself is not searched again.
    EXPECT_EQ(replacePlaceholder("'%1'", "%1%1"), "'%1%1'");
}

} // namespace
