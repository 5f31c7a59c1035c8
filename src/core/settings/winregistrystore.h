#pragma once

#ifdef _WIN32

#include "core/settings/settingsstore.h"

#include <map>
#include <mutex>
#include <string>

namespace vexlor {

// The Windows registry through advapi32's Unicode functions. Core text is UTF-8 and the
// registry's is UTF-16, so every character crosses exactly: the ANSI functions would put '?'
// in place of what the system's code page lacks, in a language pack's texts for one.
// A value the registry refuses (no right to the key, a full registry) is kept in memory for
// this store's reads, and the user is told once, with the key and the system's reason.
class WinRegistryStore final : public SettingsStore {
public:
    std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                     std::string_view fallback) const override;
    // False when the registry was not changed, also when the value is kept in memory.
    bool write(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view text) override;
    // A key of the user's own that cannot be deleted is told; the machine's keys often cannot
    // be, without administrator rights, and are left as they are.
    void deleteKey(RootKey root, std::string_view keyPath) override;
    std::vector<SettingsWarning> takeWarnings() override;

private:
    void notSaved(RootKey root, std::string_view keyPath, long error);

    mutable std::mutex m_mutex;
    // Refused values by root, key and name (upper case, as the registry compares them).
    std::map<std::wstring, std::string> m_kept;
    std::vector<SettingsWarning> m_warnings;
    bool m_told = false;
};

} // namespace vexlor

#endif
