#pragma once

#include <QString>

#include <filesystem>
#include <memory>

namespace vexlor {

class SettingsStore;

// The organisation and application names the config folder is derived from.
void applyApplicationNames();

// Where the settings file lives on systems without a registry: $VEXLOR_REGISTRY, else
// registry.reg in the user's config folder (applyApplicationNames first).
QString settingsFilePath();

// The platform's settings store (the registry on Windows).
std::unique_ptr<SettingsStore> openSystemStore();

std::filesystem::path toFsPath(const QString& path);

} // namespace vexlor
