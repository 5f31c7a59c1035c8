#pragma once

#include "core/check/scriptcheck.h"
#include "core/exchange/poimport.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// A finding of the checks on a script as a PO import leaves it.
struct ImportFinding {
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

    ScriptFinding found;
    // The catalog entry whose translation the finding is in; kNoEntry for a text the import leaves.
    std::size_t entry = kNoEntry;
    // An error in the entry's translation: the import leaves that translation out.
    bool leftOut = false;
    bool operator==(const ImportFinding&) const = default;
};

struct CheckedPoImport {
    // Without the translations the checks refused; they count in `plan.leftOut`.
    PoImportPlan plan;
    // The script as the plan leaves it.
    std::string translated;
    // By line: the errors that left translations out (their byte places are in the script as it
    // was with those translations in), and what the checks find in `translated`.
    std::vector<ImportFinding> findings;
};

// Plans the import of `catalog` into `viewText` as planPoImport does, and checks the script it
// makes against `viewText`, line by line, as `check --source` would. A translation in which the
// checks find an error stays out, the texts it would replace stay as they are, and the script is
// planned and checked again without it, until no error is in a translation. A check the entry's
// `#, ignore-<id>` flags name is not run for it. When the plan fails (planPoImport's refusals),
// nothing is checked.
CheckedPoImport checkedPoImport(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                                const std::vector<PoTranslation>& catalog, bool takeFuzzy, const CheckOptions& options,
                                const EncodedSize& encodedSize = {});

} // namespace vexlor
