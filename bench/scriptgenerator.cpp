/*
 * Builds a script of a given number of CR LF lines by repeating a fixed block of 24 patterns.
 * generateScript chooses the pattern and block number for each line, and appendLine fills the
 * number in and adds the line break. The same count gives the same text, and a count that is not a
 * multiple of 24 ends partway through a block.
 */
#include "scriptgenerator.h"

#include <array>
#include <string_view>

namespace vexlor::bench {

namespace {

constexpr std::array<std::string_view, 24> kBlock{
    "prontera,150,{N},4\tscript\tGuard {N}#gen\t4_M_GUARD,{{",
    "\tmes \"[Guard {N}]\";",
    "\tmes \"Halt, traveller number {N}. State your business.\";",
    "\tmes \"The ^0000FFnorth gate^000000 closes at nightfall.\";",
    "\tnext;",
    "\tmenu \"Pass\",L_Pass{N},\"Leave\",-;",
    "\tif (select(\"Pay:Refuse\") == 2) close;",
    "\tset .@c, select(\"Red potion:Fly wing:Nothing\");",
    "\tsetarray .@maps$[0], \"prontera\", \"geffen\", \"payon\";",
    "\tif (Zeny < 50) mes \"You cannot pay the toll.\";",
    "\t// guards repeat themselves",
    "\tmes \"A long day\" +",
    "\t\t\" at the gate.\";",
    "\tmapannounce \"prontera\",\"Guard {N} opens the gate!\",bc_map;",
    "\tnpctalk \"Move along.\";",
    "\tclose;",
    "L_Pass{N}:",
    "\tmes \"[Guard {N}]\";",
    "\tmes \"Welcome to the city.\"; // greeting",
    "\tannounce \"A broken line,0;",
    "\tgetitem 501,1;",
    "\tclose;",
    "}",
    "",
};

void appendLine(std::string& out, std::string_view pattern, std::size_t block) {
    const std::string number = std::to_string(block);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // In block 7 "Guard {N}" becomes "Guard 7". The index skips two characters here and the
        // loop skips the third.
        if (pattern.compare(i, 3, "{N}") == 0) {
            out.append(number);
            i += 2;
        } else if (pattern.compare(i, 2, "{{") == 0) {
            out.push_back('{');
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    out.append("\r\n");
}

} // namespace

std::string generateScript(std::size_t lines) {
    std::string out;
    out.reserve(lines * 40);
    for (std::size_t i = 0; i < lines; ++i)
        appendLine(out, kBlock[i % kBlock.size()], i / kBlock.size());
    return out;
}

} // namespace vexlor::bench
