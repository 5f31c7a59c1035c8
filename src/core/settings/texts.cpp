#include "settings/texts.h"

#include <array>

namespace vexlor {

std::span<const TextEntry> allTexts() {
    using namespace texts;
    static constexpr std::array kAll{
        mnuFile,       mnuOpen,        mnuExport,       mnuImport,
        mnuSave,       mnuExit,        mnuEdition,      mnuSearch,
        mnuOptions,    mnuShellCaption, mnuHelp,        mnuAbout,
        mnuNavMode,    NavSecure,      NavNormal,       NavAdvanced,
        dialogOpen,    mnuCodePage,    btnPrev,         btnNext,
        btnClose,      mnuSaveBeforeOpen, SaveBeforeExit, FileNotFound,
        NoTextToEdit,  NothingToEdit,  FileWithErrors,  NoFileSelected,
        FileSaved,     LogicalContextWarning, LineWithErrors, GLSCreated,
        ImportWarning, BadGLSFile,     ImportFinish,    FileChangedOutside,
    };
    return kAll;
}

std::string GetText(const SettingsStore& store, std::string_view key, std::string_view fallback) {
    return ReadSetting(store, HKEY_LOCAL_MACHINE_VALUE, kLangKey, key, fallback);
}

std::string GetText(const SettingsStore& store, const TextEntry& entry) {
    return GetText(store, entry.key, entry.fallback);
}

std::string replacePlaceholder(std::string_view text, std::string_view value) {
    constexpr std::string_view kPlaceholder = "%1";
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t from = 0;
    for (auto at = text.find(kPlaceholder); at != std::string_view::npos;
         at = text.find(kPlaceholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + kPlaceholder.size();
    }
    out.append(text.substr(from));
    return out;
}

} // namespace vexlor
