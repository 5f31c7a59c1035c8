/*
 * Free functions over a SettingsStore, and the choice of the store itself. The plain ones pass
 * their arguments straight on; the user ones fix the root, so that writes go to the user's tree
 * while reads look there first and then in the machine's.
 */
#include "settingsstore.h"

#include "core/settings/regfilestore.h"

#ifdef _WIN32
#include "core/settings/winregistrystore.h"
#endif

namespace vexlor {

std::string readSetting(const SettingsStore& store, RootKey root, std::string_view keyPath, std::string_view valueName,
                        std::string_view fallback) {
    return store.read(root, keyPath, valueName, fallback);
}

bool writeSetting(SettingsStore& store, RootKey root, std::string_view keyPath, std::string_view valueName,
                  std::string_view text) {
    return store.write(root, keyPath, valueName, text);
}

void deleteSettingKey(SettingsStore& store, RootKey root, std::string_view keyPath) {
    store.deleteKey(root, keyPath);
}

std::string readUserSetting(const SettingsStore& store, std::string_view keyPath, std::string_view valueName,
                            std::string_view fallback) {
    // The inner read is an argument, so it runs first and on each call, even when the user has a
    // value. Its text becomes the fallback of the outer read: with "a" for the machine and nothing
    // for the user the result is "a". An empty text stored for the user still counts as a value
    // and hides the machine's.
    return store.read(HKEY_CURRENT_USER_VALUE, keyPath, valueName,
                      store.read(HKEY_LOCAL_MACHINE_VALUE, keyPath, valueName, fallback));
}

bool writeUserSetting(SettingsStore& store, std::string_view keyPath, std::string_view valueName,
                      std::string_view text) {
    return store.write(HKEY_CURRENT_USER_VALUE, keyPath, valueName, text);
}

std::unique_ptr<SettingsStore> makeSystemStore([[maybe_unused]] const std::filesystem::path& regFile) {
#ifdef _WIN32
    return std::make_unique<WinRegistryStore>();
#else
    return std::make_unique<RegFileStore>(regFile);
#endif
}

} // namespace vexlor
