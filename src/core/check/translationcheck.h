#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// Checks of a translated text against its source: what breaks a script or shows players broken
// text. The ids are stable: PO flags (`#, ignore-<id>`) and --exclude name them.
enum class CheckSeverity : std::uint8_t { Error, Warning, Info };
// "error", "warning", "info": as compilers print them, and as the JSON lines name them.
std::string_view severityName(CheckSeverity severity);

struct CheckFinding {
    std::string id; // "menu-options", "color-broken", …
    CheckSeverity severity = CheckSeverity::Error;
    std::string message;    // one English sentence: what is wrong and what to change
    std::size_t start = 0;  // where in the translation, in bytes
    std::size_t length = 0; // 0 for the whole text or a place between characters
    bool operator==(const CheckFinding&) const = default;
};

// What a literal is in its script, as far as the checks of one text need to know.
struct LiteralContext {
    // A choice the player reads: inside a menu command's call (select, prompt, …), or a literal
    // of a `menu` statement.
    bool menuOption = false;
    // The first argument of sprintf, mesf and their family: a format.
    bool formatArgument = false;
    // Directly inside a call that is neither an allowed nor a menu command: a name the script uses.
    bool codeName = false;
    // A `[Name]` title.
    bool title = false;
    // The text of an npctalk, said by `npcName`.
    bool npcTalk = false;
    std::string_view npcName;
    // A `+` joins the literal to what stands before it, or after it.
    bool joinedBefore = false;
    bool joinedAfter = false;
};

struct CheckOptions {
    // Ids left out (--exclude, a PO entry's ignore- flags).
    std::vector<std::string> excluded;
    // concat-space is off by default for scripts whose language writes no blanks between words.
    bool concatSpace = true;
    // length is off by default.
    bool length = false;
};

// The checks of one text. `source` is null where there is none: then only the checks that need
// none run (color-broken against an empty source, escape's trailing backslash, format's lone '%',
// npctalk-length; never code-name, which has nothing to compare with, nor length). Texts are
// UTF-8; `translationBytes` is the translation's size in the script's code page, for
// npctalk-length (0: unknown, the check is not run).
std::vector<CheckFinding> checkTranslation(const std::string* source, std::string_view translation,
                                           const LiteralContext& context, const CheckOptions& options,
                                           std::size_t translationBytes = 0);

// Whether the options leave a check in: not excluded, and not one that is off.
bool checkEnabled(std::string_view id, const CheckOptions& options);

// Every check's id, those of one text and those that read a whole script, in a fixed order.
const std::vector<std::string_view>& checkIds();

} // namespace vexlor
