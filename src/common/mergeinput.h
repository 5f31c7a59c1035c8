#pragma once

#include "common/scriptfile.h"

#include "core/merge/scriptmerge.h"
#include "core/script/grammar.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace vexlor {

// One of the three scripts of a merge, read in its code page: the lines point into its bytes and
// view text, so it stays where it was made (held by a unique_ptr, never copied or moved).
struct MergeInput {
    ScriptFile file;
    ClassifiedText classified;
    std::vector<std::uint32_t> menuOptions;
    std::vector<MergeLine> lines;
    std::vector<MergeLiteral> literals; // the lines' literals

    MergeInput() = default;
    MergeInput(const MergeInput&) = delete;
    MergeInput& operator=(const MergeInput&) = delete;
};

struct MergeInputResult {
    std::unique_ptr<MergeInput> input; // null on an error
    QString error;
};

// Reads a script for a merge; an error names the file and, for bytes that do not decode, the line.
MergeInputResult readMergeInput(const QString& path, const QString& codePage, const CommandLists& lists);
// The same for bytes already in memory (the window's open script, as a save would write it).
MergeInputResult mergeInputFromBytes(QByteArray bytes, const QString& codePage, const CommandLists& lists);

} // namespace vexlor
