#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vexlor {

// Roots are passed as the registry's predefined handle values.
using RootKey = std::uint32_t;
inline constexpr RootKey HKEY_CLASSES_ROOT_VALUE = 0x80000000u;
inline constexpr RootKey HKEY_LOCAL_MACHINE_VALUE = 0x80000002u;

inline constexpr std::string_view kProgramKey = "Software\\Tarnwick\\Vexlor";
inline constexpr std::string_view kLangKey = "Software\\Tarnwick\\Vexlor\\Lang";

// A tree of keys holding named string values under two roots. Every call opens, does its one
// operation and closes again; no state survives a call. Failures are never raised.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value's text up to its first NUL, or `fallback` when the key or the value is absent
    // or the value is not a string. An empty name reads the key's default value.
    virtual std::string read(RootKey root, std::string_view keyPath, std::string_view valueName,
                             std::string_view fallback) const = 0;
    // Creates missing keys on the way; false when nothing was stored.
    virtual bool write(RootKey root, std::string_view keyPath, std::string_view valueName,
                       std::string_view text) = 0;
    // Deletes one key; an absent key or one with subkeys is left alone.
    virtual void deleteKey(RootKey root, std::string_view keyPath) = 0;
};

std::string ReadSetting(const SettingsStore& store, RootKey root, std::string_view keyPath,
                        std::string_view valueName, std::string_view fallback);
bool WriteSetting(SettingsStore& store, RootKey root, std::string_view keyPath,
                  std::string_view valueName, std::string_view text);
void DeleteSettingKey(SettingsStore& store, RootKey root, std::string_view keyPath);

// The platform's store: the registry on Windows; elsewhere the .reg file at `regFile`.
std::unique_ptr<SettingsStore> makeSystemStore(const std::filesystem::path& regFile);

} // namespace vexlor
