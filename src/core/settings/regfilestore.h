#pragma once

#include "core/settings/settingsstore.h"

#include <filesystem>
#include <memory>

namespace vexlor {

// The settings tree kept in one file in the registry-export format, so that a language pack
// exported on Windows loads unchanged. The file is parsed once for each version of it that
// the store sees. Every write re-reads the file under an exclusive lock and replaces it
// atomically, so two running copies never lose each other's values. A change that cannot be
// saved (a read-only file, a full disk) is kept in memory for this store's reads, and the
// user is told once.
class RegFileStore final : public SettingsStore {
public:
    explicit RegFileStore(std::filesystem::path file);
    ~RegFileStore() override;
    RegFileStore(const RegFileStore&) = delete;
    RegFileStore& operator=(const RegFileStore&) = delete;

    std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                     std::string_view fallback) const override;
    // False when the file was not changed; a change that failed for the file's sake rather
    // than the value's is still kept in memory.
    bool write(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view text) override;
    void deleteKey(RootKey root, std::string_view keyPath) override;
    std::vector<SettingsWarning> takeWarnings() override;

private:
    class State;

    std::unique_ptr<State> m_state;
};

} // namespace vexlor
