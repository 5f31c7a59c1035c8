#pragma once

#include "core/script/classifier.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// One literal of a line: where its contents lie in the line's bytes, and what they read as.
struct MergeLiteral {
    std::uint32_t start = 0; // the byte after the opening quote, in the line's bytes
    std::uint32_t length = 0;
    std::string_view text; // the contents as UTF-8, for the review list
    // A message, a title or a menu option: a text a player reads, which a translator translates.
    bool playerText = false;
};

// One line of a script as the merge compares it: the file's own bytes, which the result is
// made of, and the literals the grammar found on it.
struct MergeLine {
    std::string_view bytes;     // without the line break
    std::string_view lineBreak; // "\r\n", "\n", "\r", or "" for a last line without one
    std::string_view npc;       // the NPC or function it belongs to, UTF-8; empty before the first
    std::span<const MergeLiteral> literals;
    // Of the bytes, and of the bytes with every literal's contents left out: lines compare by
    // these first, then by their bytes.
    std::uint64_t lineHash = 0;
    std::uint64_t skeletonHash = 0;

    std::string_view literalBytes(std::size_t k) const { return bytes.substr(literals[k].start, literals[k].length); }
};

// The lines of a script for a merge. `fileBytes` are the file's bytes (no byte-order mark),
// `viewText` the view text they decode to, `classified` its classes and spans, and
// `menuOptions` where its menu options start (menuOptionStarts); all must outlive the lines.
// The n-th literal of a line lies between the line's n-th and next quote byte, as in the view:
// in the code pages scripts are read in, a quote byte is never part of another character.
// None when the file's lines do not line up with the view's.
struct MergeLines {
    std::vector<MergeLine> lines;
    std::vector<MergeLiteral> literals; // where the lines' literals are held, line after line
};
std::optional<MergeLines> mergeLinesOf(std::string_view fileBytes, std::string_view viewText,
                                       const ClassifiedText& classified, const std::vector<std::uint32_t>& menuOptions);

enum class ReviewKind : std::uint8_t {
    // Upstream changed the source text of a literal the translation had translated: the
    // translation was kept and is to be checked against the new source.
    SourceChanged,
    // Upstream added or changed a text the translation never translated: it stands in the
    // source language.
    New,
};

inline constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

// One place of the result a translator should look at.
struct ReviewItem {
    ReviewKind kind = ReviewKind::New;
    std::size_t line = 0; // 1-based, in the result
    // Which literal of that line, from 0; kWholeLine where the translation restructured the
    // lines, so that no single literal of the result stands for the changed source.
    std::size_t literal = kWholeLine;
    std::string npc;
    std::string oldSource; // empty for a text upstream added
    std::string newSource;
    std::string translation; // empty for a new text
    bool operator==(const ReviewItem&) const = default;
};

// A region both sides changed in ways the merge cannot join, written as git writes one.
struct ConflictBlock {
    std::size_t line = 0; // 1-based line of its "<<<<<<<" marker in the result
    std::size_t oursLines = 0;
    std::size_t theirsLines = 0;
    bool operator==(const ConflictBlock&) const = default;
};

struct ScriptMerge {
    std::string bytes; // the merged file
    std::vector<ReviewItem> review;
    std::vector<ConflictBlock> conflicts;
    // Lines of the result that carry upstream's change: lines taken from the new version, and
    // translated lines into which one of its texts or its code was brought.
    std::size_t linesMerged = 0;

    std::size_t toReview() const;
    std::size_t newTexts() const;
};

// The names after the conflict markers, as git merge-file writes them.
struct MergeLabels {
    std::string_view ours = "ours";
    std::string_view theirs = "theirs";
};

// Carries the translation `ours` (the old upstream version `base` translated in place) onto the
// new upstream version `theirs`, as a three-way merge by lines that knows where a line's
// literals are. Lines compare by their bytes, a CR LF the same as an LF; every byte of the
// result is taken from the side it comes from, and its line breaks follow `ours`.
ScriptMerge mergeScripts(const std::vector<MergeLine>& base, const std::vector<MergeLine>& ours,
                         const std::vector<MergeLine>& theirs, const MergeLabels& labels = {});

// "12 lines merged, 3 to review, 5 new texts, 0 conflicts"
std::string mergeSummary(const ScriptMerge& merge);

} // namespace vexlor
