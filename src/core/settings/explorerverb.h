#pragma once

#include <string>
#include <string_view>

namespace vexlor {

class SettingsStore;

inline constexpr std::string_view kExplorerVerbKey = "txtfile\\shell\\Vexlor";
inline constexpr std::string_view kExplorerVerbCommandKey = "txtfile\\shell\\Vexlor\\command";

// Explorer's "open with" verb for text files: its keys under the classes root of the settings
// store. It goes only through the store, so it behaves the same over the registry and over a
// .reg file. Texts are UTF-8.
class ExplorerVerb {
public:
    // `folder` is the executable's folder as the system reports it: C:\Tools, or C:\ for a
    // drive root.
    ExplorerVerb(SettingsStore& store, std::string folder);

    // Any non-empty command counts, also one left by a copy in another folder.
    bool isInstalled() const;
    // Always rewrites the command with the current folder, which repairs a stale verb.
    void install();
    void remove();

    // The command line Explorer runs: "<folder>\vexlor.exe" %1
    std::string command() const;

    // The folder part of an executable's path with backslashes; a drive root keeps its
    // trailing backslash, as the system reports it.
    static std::string folderOf(std::string_view executablePath);

private:
    SettingsStore& m_store;
    std::string m_folder;
};

} // namespace vexlor
