#pragma once

#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexlor {

// What a literal is to a player beyond the grammar's class, read off the calls around it.
enum class LiteralRole : std::uint8_t {
    Plain,
    // Anywhere inside the parentheses of a call to a menu command: a choice the player reads,
    // whatever class the grammar gives it.
    MenuOption,
    // Directly inside the parentheses of a call that is neither an allowed nor a menu command
    // (callfunc("F"), getd("$x")): a name the script uses, not text.
    CodeName,
};

// The role of every span of `spans`, the classifier's pieces of `viewText`, in the same order.
// Calls may run over several lines; a statement's end, a brace or an invalid line closes every
// call still open, so that one unbalanced parenthesis cannot colour the rest of the script.
// `passedToCall`, when given, gets for every span whether it stands directly inside a call that
// is neither an allowed nor a menu command, whatever its role: inside a menu command's call too
// (select("Go " + getmapusers("prt_fild01"))), where it is a menu option and yet a name.
std::vector<LiteralRole> literalRoles(std::string_view viewText, const std::vector<FragmentSpan>& spans,
                                      const CommandLists& lists, std::vector<bool>* passedToCall = nullptr);

// Where each literal inside a menu command's call starts (the byte after its opening quote),
// in order: the menu options of literalRoles, found without the classifier's pieces, so that
// the scan may run beside the classifier.
std::vector<std::uint32_t> menuOptionStarts(std::string_view viewText, const CommandLists& lists);

// Gives the bytes of the code strings that start at `starts` the menu-option mark
// (classbuffer.h) in `classes`, the classifier's classes of the same text. Messages and titles
// keep their class unmarked: they are reached and drawn as they are.
void markMenuOptions(const std::vector<std::uint32_t>& starts, std::vector<FragmentClass>& classes);

} // namespace vexlor
