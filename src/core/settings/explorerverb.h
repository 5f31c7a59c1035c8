#pragma once

#include <string>
#include <string_view>

namespace vexlor {

class SettingsStore;

// The verb, per user, on every .txt file whatever program the type belongs to: Explorer shows
// the verbs under SystemFileAssociations for any program .txt is associated with. Writing it
// needs no administrator rights.
inline constexpr std::string_view kExplorerVerbKey = "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor";
inline constexpr std::string_view kExplorerVerbCommandKey =
    "Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor\\command";
// Where earlier versions put it, under the classes root: it counted only while Notepad's type
// owned .txt, and lands in the machine's part of the registry.
inline constexpr std::string_view kLegacyExplorerVerbKey = "txtfile\\shell\\Vexlor";
inline constexpr std::string_view kLegacyExplorerVerbCommandKey = "txtfile\\shell\\Vexlor\\command";

// Explorer's "open with" verb for text files: its keys under HKEY_CURRENT_USER in the settings
// store. It goes only through the store, so it behaves the same over the registry and over a
// .reg file. Texts are UTF-8.
class ExplorerVerb {
public:
    // `folder` is the executable's folder as the system reports it: C:\Tools, or C:\ for a
    // drive root.
    ExplorerVerb(SettingsStore& store, std::string folder);

    // The user's own verb holds a command; any counts, also one left by a copy in another folder.
    bool isInstalled() const;
    // Always rewrites the command with the current folder, which repairs a stale verb. False when
    // the store refused it (the store tells the user why).
    bool install();
    // Takes out the keys install() writes, and the verb of earlier versions where the user may.
    void remove();

    // The command line Explorer runs: "<folder>\vexlor.exe" "%1"
    std::string command() const;

    // The folder part of an executable's path with backslashes; a drive root keeps its
    // trailing backslash, as the system reports it.
    static std::string folderOf(std::string_view executablePath);

private:
    SettingsStore& m_store;
    std::string m_folder;
};

} // namespace vexlor
