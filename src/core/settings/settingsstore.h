#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// Roots are passed as the registry's predefined handle values.
using RootKey = std::uint32_t;
inline constexpr RootKey HKEY_CLASSES_ROOT_VALUE = 0x80000000u;
inline constexpr RootKey HKEY_CURRENT_USER_VALUE = 0x80000001u;
inline constexpr RootKey HKEY_LOCAL_MACHINE_VALUE = 0x80000002u;

inline constexpr std::string_view kProgramKey = "Software\\Tarnwick\\Vexlor";
inline constexpr std::string_view kLangKey = "Software\\Tarnwick\\Vexlor\\Lang";

// Something about the store that the user has to be told, once.
struct SettingsWarning {
    enum class Kind {
        Unreadable,     // nothing in the file could be read: the built-in settings are used
        PartUnreadable, // some lines could not be read; the rest is used
        KeptAside,      // a file that could not be read was moved aside before a write
        PartKeptAside,  // a file with lines that could not be read was moved aside before a
                        // write kept the rest
        ReadOnly,       // the file is read-only: changes are kept in memory
        NotSaved,       // a write failed: changes are kept in memory
    };
    Kind kind = Kind::Unreadable;
    std::string file;               // the settings file, or the registry key, in UTF-8
    std::vector<std::size_t> lines; // the lines that could not be read, from 1
    std::string keptAs;             // where the file was moved
    std::string reason;             // the system's words for a failure to read or write

    bool operator==(const SettingsWarning&) const = default;
};

// A tree of keys holding named string values under three roots. What another program changes in
// the store shows at the next call. Failures are never raised.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value's text up to its first NUL, or `fallback` when the key or the value is absent
    // or the value is not a string. An empty name reads the key's default value.
    virtual std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                             std::string_view fallback) const = 0;
    // Creates missing keys on the way; false when nothing was stored.
    virtual bool write(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view text) = 0;
    // Deletes one key; an absent key or one with subkeys is left alone.
    virtual void deleteKey(RootKey root, std::string_view keyPath) = 0;
    // What the user has to be told since the last call; each thing is told once in the store's
    // life.
    virtual std::vector<SettingsWarning> takeWarnings() { return {}; }
};

std::string readSetting(const SettingsStore& store, RootKey root, std::string_view keyPath, std::string_view valueName,
                        std::string_view fallback);
bool writeSetting(SettingsStore& store, RootKey root, std::string_view keyPath, std::string_view valueName,
                  std::string_view text);
void deleteSettingKey(SettingsStore& store, RootKey root, std::string_view keyPath);

// The program's own values, its settings and interface texts, belong to the user: they are
// written under HKEY_CURRENT_USER, where a program without administrator rights may write. A
// value the user has none of is read under HKEY_LOCAL_MACHINE, where an administrator may have
// put it, or a language pack, for every user.
std::string readUserSetting(const SettingsStore& store, std::string_view keyPath, std::string_view valueName,
                            std::string_view fallback);
bool writeUserSetting(SettingsStore& store, std::string_view keyPath, std::string_view valueName,
                      std::string_view text);

// The platform's store: the registry on Windows; elsewhere the .reg file at `regFile`.
std::unique_ptr<SettingsStore> makeSystemStore(const std::filesystem::path& regFile);

} // namespace vexlor
