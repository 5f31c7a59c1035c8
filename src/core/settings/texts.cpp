/*
 * Turns keys and ids into the words the interface shows. A lookup goes through getText(), which
 * asks the settings store first and falls back to the built-in wording. Placeholders are filled in
 * only afterwards, so a stored translation may move or repeat them. settingsWarningText() joins
 * both steps for the store's own warnings, while the tables at the top serve callers that list the
 * texts or start from a check's id. The functions here keep no changing state, so they need no
 * order of calls.
 */
#include "texts.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace vexlor {

// The span stays valid for the whole run because the array behind it is static. The list is kept
// by hand: an entry added to texts.h compiles without being here, but callers of this function
// would not see it.
std::span<const TextEntry> allTexts() {
    using namespace texts;
    static constexpr std::array kAll{
        mnuFile,
        mnuOpen,
        mnuExport,
        mnuImport,
        mnuSave,
        mnuExit,
        mnuEdition,
        mnuSearch,
        mnuCheckScript,
        CheckScriptTitle,
        CheckScriptNone,
        CheckColumnLine,
        CheckColumnSeverity,
        CheckColumnCheck,
        CheckColumnText,
        CheckError,
        CheckWarning,
        CheckInfo,
        mnuOptions,
        mnuShellCaption,
        mnuHelp,
        mnuAbout,
        mnuNavMode,
        NavSecure,
        NavNormal,
        NavAdvanced,
        mnuNavModePlayer,
        dialogOpen,
        mnuCodePage,
        CodePageDefault,
        ChooseCodePage,
        mnuView,
        mnuWrapLines,
        StatusLine,
        StatusNoFragment,
        StatusMessage,
        StatusTitle,
        StatusCodeString,
        StatusMenuOption,
        StatusToReview,
        StatusNewTexts,
        StatusNewText,
        ReviewSourceChanged,
        ReviewNewText,
        btnPrev,
        btnNext,
        btnClose,
        mnuSaveBeforeOpen,
        SaveBeforeExit,
        FileNotFound,
        NoTextToEdit,
        NothingToEdit,
        FileWithErrors,
        NoFileSelected,
        FileSaved,
        LogicalContextWarning,
        LineWithErrors,
        GLSCreated,
        ImportWarning,
        BadGLSFile,
        ImportFinish,
        GLSQuotesTurned,
        FileChangedOutside,
        mnuExportPO,
        mnuImportPO,
        POCreated,
        ImportPOWarning,
        POImportFinish,
        mnuCarryOver,
        dialogCarryOverOld,
        dialogCarryOverNew,
        CarryOverFinish,
        CarryOverNoChange,
        CarryOverConflicts,
        TrailingBackslash,
        CheckStopped,
        CheckWarned,
        CheckMenuOptions,
        CheckColorBroken,
        CheckFormat,
        CheckEscape,
        CheckMarkup,
        CheckCodeName,
        CheckConcatSpace,
        CheckNpcTalkLength,
        CheckLength,
        CheckTitleConsistency,
        CheckCompareConsistency,
        CheckColorLeak,
        POImportLeftOut,
        POImportLeftOutLine,
        SettingsUnreadable,
        SettingsFileUnreadable,
        SettingsPartUnreadable,
        SettingsKeptAside,
        SettingsPartKeptAside,
        SettingsReadOnly,
        SettingsNotSaved,
    };
    return kAll;
}

// Matches the whole id, case included, and hands back the entry rather than its wording, so the
// caller still passes it to getText() to get a translation.
const TextEntry* checkSentence(std::string_view id) {
    using namespace texts;
    // The size is written out, so it must change along with the rows. With fewer rows than 12, the
    // rest would be filled with an empty id and a null pointer, and an empty id would match one of
    // them.
    static constexpr std::array<std::pair<std::string_view, const TextEntry*>, 12> kSentences{{
        {"menu-options", &CheckMenuOptions},
        {"color-broken", &CheckColorBroken},
        {"format", &CheckFormat},
        {"escape", &CheckEscape},
        {"markup", &CheckMarkup},
        {"code-name", &CheckCodeName},
        {"concat-space", &CheckConcatSpace},
        {"npctalk-length", &CheckNpcTalkLength},
        {"length", &CheckLength},
        {"title-consistency", &CheckTitleConsistency},
        {"compare-consistency", &CheckCompareConsistency},
        {"color-leak", &CheckColorLeak},
    }};
    const auto it =
        std::find_if(kSentences.begin(), kSentences.end(), [id](const auto& entry) { return entry.first == id; });
    return it == kSentences.end() ? nullptr : it->second;
}

std::string getText(const SettingsStore& store, std::string_view key, std::string_view fallback) {
    return readUserSetting(store, kLangKey, key, fallback);
}

std::string getText(const SettingsStore& store, const TextEntry& entry) {
    return getText(store, entry.key, entry.fallback);
}

// The search resumes behind each placeholder in `text` and never looks at `out`, so a value that
// itself holds "%1" is not expanded again.
std::string replacePlaceholder(std::string_view text, std::string_view value) {
    constexpr std::string_view kPlaceholder = "%1";
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t from = 0;
    for (auto at = text.find(kPlaceholder); at != std::string_view::npos; at = text.find(kPlaceholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + kPlaceholder.size();
    }
    // After a placeholder at the very end, `from` equals the size, which substr() accepts and
    // answers with an empty view.
    out.append(text.substr(from));
    return out;
}

std::string replacePlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length is tested before the next character is read, so a '%' at the end is copied as
        // it is. Only one digit counts: "%12" is the first value followed by "2".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            // A number without a value stays in the text: with two values, "%3" comes out as "%3".
            if (index < values.size()) {
                out.append(values.begin()[index]);
                // Steps over the digit; the loop's own increment then passes it, so it is not
                // copied after the value.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

// "3", "3, 7" ...; a long list ends after ten numbers.
std::string lineList(const std::vector<std::size_t>& lines) {
    constexpr std::size_t kShown = 10;
    std::string out;
    for (std::size_t k = 0; k < lines.size() && k < kShown; ++k) {
        if (k > 0)
            out += ", ";
        out += std::to_string(lines[k]);
    }
    // Exactly ten lines get no ellipsis; eleven show the first ten and then the mark.
    if (lines.size() > kShown)
        out += ", \xE2\x80\xA6"; // U+2026
    return out;
}

} // namespace

// Paths and reasons are put in by the one-pass replacement, so a file name that contains "%2" is
// shown unchanged.
std::string settingsWarningText(const SettingsStore& store, const SettingsWarning& warning) {
    using Kind = SettingsWarning::Kind;
    const std::string lines = lineList(warning.lines);
    switch (warning.kind) {
    case Kind::Unreadable:
        // Without line numbers there is no place to point at, so the wording that gives the reason
        // as %2 is used instead of the one that gives the lines.
        if (warning.lines.empty())
            return replacePlaceholders(getText(store, texts::SettingsFileUnreadable), {warning.file, warning.reason});
        return replacePlaceholders(getText(store, texts::SettingsUnreadable), {warning.file, lines});
    case Kind::PartUnreadable:
        return replacePlaceholders(getText(store, texts::SettingsPartUnreadable), {warning.file, lines});
    case Kind::KeptAside:
        return replacePlaceholders(getText(store, texts::SettingsKeptAside), {warning.file, lines, warning.keptAs});
    case Kind::PartKeptAside:
        return replacePlaceholders(getText(store, texts::SettingsPartKeptAside), {warning.file, lines, warning.keptAs});
    case Kind::ReadOnly: return replacePlaceholders(getText(store, texts::SettingsReadOnly), {warning.file});
    case Kind::NotSaved:
        return replacePlaceholders(getText(store, texts::SettingsNotSaved), {warning.file, warning.reason});
    }
    // Reached only when the kind is none of those handled above; the caller then gets an empty
    // string.
    return {};
}

} // namespace vexlor
