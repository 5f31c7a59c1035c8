#pragma once

#include "settings/settingsstore.h"

#include <filesystem>

namespace vexlor {

// The settings tree kept in one file in the registry-export format, so that a language pack
// exported on Windows loads unchanged. Every write re-reads the file under an exclusive lock
// and replaces it atomically, so two running copies never lose each other's values.
class RegFileStore final : public SettingsStore {
public:
    explicit RegFileStore(std::filesystem::path file);

    std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                     std::string_view fallback) const override;
    bool write(RootKey root, std::string_view keyPath, std::string_view valueName,
               std::string_view text) override;
    void deleteKey(RootKey root, std::string_view keyPath) override;

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

} // namespace vexlor
