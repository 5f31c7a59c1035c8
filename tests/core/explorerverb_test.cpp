/*
 * Checks how ExplorerVerb writes, detects and removes the Explorer command it keeps in a
 * SettingsStore. A recording store pins the exact calls and their order, since a real store shows
 * just the end state. A table covers folderOf on path strings alone, and a fixture run once per
 * storage backend takes one verb through a whole life: absent, stale, repaired, removed, empty. In
 * that last test the steps build on the store contents left by the ones before.
 */
#include "core/settings/explorerverb.h"
#include "core/settings/settingsstore.h"

#include "rows.h"
#include "storeundertest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexlor {
namespace {

using testing_support::Backend;

// Takes down every call, to show the order of the keys; holds nothing.
class RecordingStore final : public SettingsStore {
public:
    // Answers with the fallback, so each key looks absent to the code under test, even one it has
    // just written.
    std::string read(RootKey, std::string_view, std::string_view, std::string_view fallback) const override {
        return std::string(fallback);
    }
    // Reports success, so the caller carries on as after a real write.
    bool write(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view text) override {
        // The value name stands in brackets, so the unnamed default value shows up as "[]".
        calls.push_back("write " + std::to_string(root) + " " + std::string(keyPath) + " [" + std::string(valueName)
                        + "] " + std::string(text));
        return true;
    }
    void deleteKey(RootKey root, std::string_view keyPath) override {
        calls.push_back("delete " + std::to_string(root) + " " + std::string(keyPath));
    }
    std::vector<std::string> calls;
};

// The list is compared whole: one write, then four deletes, and an extra or reordered call fails.
// Under both roots the command key goes before the verb key that holds it.
TEST(ExplorerVerbTest, WritesTheUsersCommandAndRemovesItWithTheOldVerb) {
    RecordingStore store;
    ExplorerVerb verb(store, "C:\\Tools");
    verb.install();
    verb.remove();
    // RecordingStore logs the root as a decimal number, so the expected text is built the same
    // way.
    const std::string user = std::to_string(HKEY_CURRENT_USER_VALUE);
    const std::string classes = std::to_string(HKEY_CLASSES_ROOT_VALUE);
    const std::string key = R"(Software\Classes\SystemFileAssociations\.txt\shell\Vexlor)";
    // %1 quoted: a path with blanks, two in a row too, arrives as one argument.
    EXPECT_EQ(store.calls,
              (std::vector<std::string>{"write " + user + " " + key + R"(\command [] "C:\Tools\vexlor.exe" "%1")",
                                        "delete " + user + " " + key + R"(\command)", "delete " + user + " " + key,
                                        "delete " + classes + R"( txtfile\shell\Vexlor\command)",
                                        "delete " + classes + R"( txtfile\shell\Vexlor)"}));
}

struct FolderRow {
    const char* name;
    const char* executablePath;
    const char* folder;
    VEXLOR_NAMED_ROW(FolderRow)
};

class FolderOf : public ::testing::TestWithParam<FolderRow> {};

TEST_P(FolderOf, IsTheFolderAsTheSystemReportsIt) {
    EXPECT_EQ(ExplorerVerb::folderOf(GetParam().executablePath), GetParam().folder);
}

// Forward slashes come back as backslashes, and the folder has no trailing backslash except at a
// drive root. A bare file name has no folder and gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderOf,
    ::testing::Values(FolderRow{"Folder", "C:\\Tools\\vexlor.exe", "C:\\Tools"},
                      FolderRow{"ForwardSlashes", "C:/Program Files/Vexlor/vx.exe", "C:\\Program Files\\Vexlor"},
                      // The system reports a drive root with its backslash.
                      FolderRow{"DriveRoot", "C:/vexlor.exe", "C:\\"},
                      FolderRow{"NetworkShare", "//server/share/vexlor.exe", "\\\\server\\share"},
                      FolderRow{"NonAscii", "C:\\Übersetzung\\vexlor.exe", "C:\\Übersetzung"},
                      FolderRow{"NoFolder", "vexlor.exe", ""}),
    testing_support::RowName{});

class ExplorerVerbOnStore : public testing_support::OnEachBackend<Backend> {
protected:
    // Reads the store directly, past ExplorerVerb. The "<absent>" fallback tells a missing value
    // from an empty one.
    std::string command() {
        return readSetting(m_under->store(), HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey, {}, "<absent>");
    }
    std::string legacyCommand() {
        return readSetting(m_under->store(), HKEY_CLASSES_ROOT_VALUE, kLegacyExplorerVerbCommandKey, {}, "<absent>");
    }
};

TEST_P(ExplorerVerbOnStore, SwitchesOnAndOffAndRepairsAStaleVerb) {
    ExplorerVerb verb(m_under->store(), "C:\\Tools");
    // Needs a backend that starts without the verb.
    EXPECT_FALSE(verb.isInstalled());
    // The old verb under the classes root is not the user's: it does not set the mark.
    ASSERT_TRUE(writeSetting(m_under->store(), HKEY_CLASSES_ROOT_VALUE, kLegacyExplorerVerbCommandKey, {},
                             R"("D:\Old\vexlor.exe" %1)"));
    EXPECT_FALSE(verb.isInstalled());

    // A verb left by a copy elsewhere counts; switching on points it here.
    writeSetting(m_under->store(), HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey, {}, R"("D:\Old\vexlor.exe" "%1")");
    // The stored command names D:\Old while this verb was built for C:\Tools, so the folder plays
    // no part in the answer.
    EXPECT_TRUE(verb.isInstalled());
    EXPECT_TRUE(verb.install());
    EXPECT_EQ(command(), R"("C:\Tools\vexlor.exe" "%1")");
    // Read through a reopened store and for a third folder: the command outlasts the store object
    // that wrote it.
    EXPECT_TRUE(ExplorerVerb(*m_under->reopen(), "C:\\Other").isInstalled());

    verb.remove();
    EXPECT_FALSE(verb.isInstalled());
    EXPECT_FALSE(ExplorerVerb(*m_under->reopen(), "C:\\Tools").isInstalled());
    // The old verb written at the top of the test goes with the same remove call.
    EXPECT_EQ(legacyCommand(), "<absent>");
    // Nothing is left to delete, and nothing complains.
    verb.remove();
    EXPECT_EQ(command(), "<absent>");
    EXPECT_TRUE(m_under->store().takeWarnings().empty());

    // An empty command is no verb.
    writeSetting(m_under->store(), HKEY_CURRENT_USER_VALUE, kExplorerVerbCommandKey, {}, "");
    // The value exists here, so its presence alone does not count as installed.
    EXPECT_FALSE(verb.isInstalled());
}

INSTANTIATE_TEST_SUITE_P(Store, ExplorerVerbOnStore, ::testing::ValuesIn(testing_support::storeBackends()),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return testing_support::backendName(info.param);
                         });

} // namespace
} // namespace vexlor
