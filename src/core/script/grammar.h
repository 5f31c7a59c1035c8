#pragma once

// The words of the line grammar: the classes of a line's pieces, the command lists and how a text
// is cut into lines and comments. The grammar itself is core/script/classifier.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// The class of one piece of a script line; the view shows each in its own style.
enum class FragmentClass : std::uint8_t {
    Code,
    QuoteMark,
    Message,
    Title,
    CodeString,
    Comment,
    InvalidLine,
};

inline constexpr int kFragmentClassCount = 7;

// "Code", "Message", … as the batch tool prints them.
std::string_view fragmentClassName(FragmentClass c);

inline constexpr std::string_view kDefaultAllowedCommands =
    ",mes,menu,announce,mapannounce,areaannounce,debugmes,npctalk,logmes,globalmes,select,";
inline constexpr std::string_view kDefaultSpecialAllowedCommands = ",mapannounce,areaannounce,";
// Commands whose arguments a player reads as choices, wherever the call stands; "_" marks
// translatable text.
inline constexpr std::string_view kDefaultMenuCommands = ",select,prompt,_,";
// Commands after which a new code part never inherits the previous command.
inline constexpr std::string_view kMesMenuCommands = ",mes,menu,";

inline constexpr std::string_view kLineBreak = "\r\n";

// The words of a comma-framed list, for the grammar's many look-ups: a word is listed when it
// stands between two commas, compared without regard to letter case, as isListed says.
class ListedWords {
public:
    explicit ListedWords(std::string_view list);
    bool contains(std::string_view word) const;
    // The entries, folded to lower case, in list order (repeats kept).
    const std::vector<std::string>& words() const { return m_words; }

private:
    std::string m_list;
    std::vector<std::string> m_words;
};

// The command lists of a pass: commands whose strings are text, those among them whose first
// string is not, and the menu commands, whose arguments are choices a player reads.
class CommandLists {
public:
    CommandLists();
    CommandLists(std::string allowed, std::string special, std::string menu = std::string{kDefaultMenuCommands});

    const std::string& allowed() const { return m_allowed; }
    const std::string& special() const { return m_special; }
    bool isAllowed(std::string_view word) const { return m_allowedWords.contains(word); }
    bool isSpecial(std::string_view word) const { return m_specialWords.contains(word); }
    const std::string& menu() const { return m_menu; }
    bool isMenuCommand(std::string_view word) const { return m_menuWords.contains(word); }
    const ListedWords& allowedWords() const { return m_allowedWords; }
    const ListedWords& specialWords() const { return m_specialWords; }

private:
    std::string m_allowed;
    std::string m_special;
    std::string m_menu;
    ListedWords m_allowedWords;
    ListedWords m_specialWords;
    ListedWords m_menuWords;
};

// What one pass over a whole script found besides the pieces.
struct PassResults {
    std::int32_t invalidLines = 0;
    bool hasText = false;
    bool hasCode = false;
};

// Whether `word` stands between two commas of `list`, letter case aside.
bool isListed(std::string_view word, std::string_view list);

// The comment cut: the line proper before the first "//", and the comment from there on.
struct CommentSplit {
    std::string_view proper;
    std::string_view comment;
};
CommentSplit splitComment(std::string_view line);

// Splits a text into lines as a text reader does: CR LF, LF or CR end a line, and a last
// line without a break still counts. An empty text has no lines.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace vexlor
