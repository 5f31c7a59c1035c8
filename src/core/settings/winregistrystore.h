#pragma once

#ifdef _WIN32

#include "settings/settingsstore.h"

namespace vexlor {

// The Windows registry through advapi32's Unicode functions. Core text is UTF-8 and the
// registry's is UTF-16, so every character crosses exactly: the ANSI functions would put '?'
// in place of what the system's code page lacks, in a language pack's texts for one.
class WinRegistryStore final : public SettingsStore {
public:
    std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                     std::string_view fallback) const override;
    bool write(RootKey root, std::string_view keyPath, std::string_view valueName,
               std::string_view text) override;
    void deleteKey(RootKey root, std::string_view keyPath) override;
};

} // namespace vexlor

#endif
