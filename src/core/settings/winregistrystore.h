#pragma once

#ifdef _WIN32

#include "settings/settingsstore.h"

namespace vexlor {

// The Windows registry through advapi32's ANSI functions. Core text is UTF-8, so names and
// texts are converted to and from the ANSI code page at this boundary; a text that code page
// cannot hold is not written rather than stored with '?' in it.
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
