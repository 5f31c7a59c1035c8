#pragma once

#include "core/settings/settingsstore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vexlor::testing_support {

// The settings store's backends that the same cases run against: the .reg file everywhere,
// the real registry on Windows.
enum class Backend { RegFile, Registry };

void PrintTo(Backend backend, std::ostream* os);
std::string backendName(Backend backend);
// The backends this platform has.
std::vector<Backend> storeBackends();

// The registry tests write the program's own keys, so they run only where the registry is
// thrown away after the run (scripts/test-windows sets VEXLOR_DISPOSABLE_REGISTRY in the Wine
// prefix it makes), never on a machine whose settings they would wipe.
bool registryIsDisposable();
// Why a registry test was skipped.
inline constexpr const char* kRegistryNotDisposable =
    "the registry is not a throw-away one: set VEXLOR_DISPOSABLE_REGISTRY=1 in a Wine prefix "
    "made for the tests";

// One backend on a clean slate for one test, cleared again when it goes: for the .reg file a
// folder of its own, for the registry the keys the tests use (the program's keys under
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, the verb under HKEY_CURRENT_USER and its old place
// under HKEY_CLASSES_ROOT).
class StoreUnderTest {
public:
    explicit StoreUnderTest(Backend backend);
    ~StoreUnderTest();
    StoreUnderTest(const StoreUnderTest&) = delete;
    StoreUnderTest& operator=(const StoreUnderTest&) = delete;

    Backend backend() const { return m_backend; }
    SettingsStore& store() { return *m_store; }
    // Another store on the same data, as the next start of the program sees it.
    std::unique_ptr<SettingsStore> reopen() const;
    // Puts the contents of a file in the registry-export format in place: the .reg backend
    // takes it as its file, the registry gets it from the registry editor's import.
    bool load(std::string_view regFileBytes);

    const std::filesystem::path& folder() const { return m_folder; }

private:
    void clear();

    Backend m_backend;
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    std::unique_ptr<SettingsStore> m_store;
};

// A test whose parameter is a backend, or a backend and a table row: the store is ready in
// m_under, and a registry that is not a throw-away one skips the test.
template <class Param>
class OnEachBackend : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        const Backend backend = backendOf(this->GetParam());
        if (backend == Backend::Registry && !registryIsDisposable())
            GTEST_SKIP() << kRegistryNotDisposable;
        m_under.emplace(backend);
    }

    std::optional<StoreUnderTest> m_under;

private:
    static Backend backendOf(Backend backend) { return backend; }
    template <class Row>
    static Backend backendOf(const std::tuple<Backend, Row>& param) {
        return std::get<0>(param);
    }
};

#ifdef _WIN32
// Runs the registry editor with `arguments` and waits for it; true when it exited with 0.
bool runRegistryEditor(const std::wstring& arguments);
#endif

} // namespace vexlor::testing_support
