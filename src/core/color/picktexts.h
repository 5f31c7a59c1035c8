#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexlor {

// What the picker shows of the edited line, and whether it colours a selection. All text is
// UTF-8; lengths count characters.
struct PickTexts {
    std::string textBefore;
    std::string textSelected;
    std::string textAfter;
    // Nothing was selected, or only colour codes: OK then inserts the code alone.
    bool noSelection = false;
};

// Shown in the preview when there is no selection to colour.
inline constexpr std::string_view kSampleBefore = "abc 123";
inline constexpr std::string_view kSampleSelected = " abc 123 ";
inline constexpr std::string_view kSampleAfter = "abs 123";

// The editor's line split at its selection. Colour codes are removed, and the text around the
// selection is cut so that the preview holds about 60 characters, the selection always whole.
PickTexts pickTexts(std::string_view before, std::string_view selected, std::string_view after);

// What OK puts in place of the editor's selection, for a six-digit code; nothing before a
// colour has been picked.
std::optional<std::string> confirmedText(const PickTexts& texts, std::string_view hexCode);

} // namespace vexlor
