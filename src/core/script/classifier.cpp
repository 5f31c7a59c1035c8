#include "classifier.h"

#include "core/script/commandflags.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vexlor {

namespace {

// The classes start zero-filled, so only what is not code is ever written.
static_assert(static_cast<std::uint8_t>(FragmentClass::Code) == 0);

constexpr char kQuote = '"';
constexpr char kSlash = '/';
constexpr char kLf = '\n';

// The characters a code part loses before its command is read, semicolons aside.
constexpr bool isStrippedChar(char c) {
    return c == ',' || c == '[' || c == ']' || c == '+' || c == '\t' || c == '-';
}

// What a byte of a code part is to the grammar: kept once the part is stripped (semicolons go
// too), and whether it is one of the characters the later steps look for.
constexpr std::uint8_t kKept = 1;
constexpr std::uint8_t kParenthesis = 2;
constexpr std::uint8_t kBlank = 4;
constexpr std::array<std::uint8_t, 256> kCodeBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        std::uint8_t b = (isStrippedChar(ch) || ch == ';') ? 0 : kKept;
        if (ch == '(' || ch == ')')
            b |= kParenthesis;
        if (ch == ' ')
            b |= kBlank;
        bytes[static_cast<std::size_t>(c)] = b;
    }
    return bytes;
}();

std::string_view trimBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.substr(first, last - first);
}

std::size_t firstOf(std::string_view text, char c) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == c)
            return k;
    }
    return std::string_view::npos;
}

std::size_t lastOf(std::string_view text, char c) {
    for (std::size_t k = text.size(); k-- > 0;) {
        if (text[k] == c)
            return k;
    }
    return std::string_view::npos;
}

// The code after a line's last quote ends the statement: the last character that is neither
// stripped nor a trailing blank is a semicolon.
bool endsStatement(std::string_view tail) {
    for (std::size_t k = tail.size(); k-- > 0;) {
        const char c = tail[k];
        if (c == ' ' || isStrippedChar(c))
            continue;
        return c == ';';
    }
    return false;
}

// True when every CR is followed by LF, every LF follows a CR and the text ends in one: the
// text is already its own view text.
bool endsEveryLineInCrLf(std::string_view text) {
    if (text.empty())
        return true;
    if (text.front() == '\n' || text.back() != '\n')
        return false;
    // Branch-free in blocks, so the compiler vectorises it and a bad start stops it early.
    constexpr std::size_t kBlock = 4096;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t last = text.size() - 1;
    for (std::size_t block = 0; block < last; block += kBlock) {
        const std::size_t end = std::min(block + kBlock, last);
        std::uint8_t bad = 0;
        for (std::size_t i = block; i < end; ++i)
            bad |= static_cast<std::uint8_t>((p[i] == '\r') != (p[i + 1] == '\n'));
        if (bad != 0)
            return false;
    }
    return true;
}

// The grammar over a view text in one sweep. The state is the grammar's own, with the lists
// that hold the current and the previous command kept beside it; code parts are stripped into
// one reused buffer and decided on views of it, so no line and no literal builds a string.
class ClassifierPass {
public:
    ClassifierPass(std::string_view text, const CommandLists& lists, ClassifiedText& out, SpanChoice spans)
        : m_text(text), m_flags(lists), m_out(out), m_emptyFlags(m_flags.of({})),
          m_collectSpans(spans != SpanChoice::Skipped), m_collectClasses(spans != SpanChoice::Alone) {
        m_commandFlags = m_prevFlags = m_emptyFlags;
    }

    void run() {
        if (m_collectClasses) {
            m_out.classes.assign(m_text.size(), FragmentClass::Code);
            m_classes = m_out.classes.data();
        }
        if (m_collectSpans)
            m_out.fragments.reserve(m_text.size() / 32);
        const char* const data = m_text.data();
        const std::size_t size = m_text.size();
        m_lineBegin = 0;
        m_cut = kNone;
        m_quotes.clear();
        std::size_t at = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time: most hold no quote, slash or LF, and the others are taken
            // mark by mark from their masks.
            for (; at + 8 <= size; at += 8) {
                std::uint64_t word;
                std::memcpy(&word, data + at, sizeof word);
                if (!anyZeroByte(word ^ (kOnes * kQuote), word ^ (kOnes * kSlash), word ^ (kOnes * kLf)))
                    continue;
                const std::uint64_t quotes = zeroBytes(word ^ (kOnes * kQuote));
                const std::uint64_t slashes = zeroBytes(word ^ (kOnes * kSlash));
                const std::uint64_t breaks = zeroBytes(word ^ (kOnes * kLf));
                for (std::uint64_t marks = quotes | slashes | breaks; marks != 0; marks &= marks - 1) {
                    const std::uint64_t bit = marks & (~marks + 1);
                    mark(at + (static_cast<std::size_t>(std::countr_zero(marks)) >> 3), (breaks & bit) != 0,
                         (quotes & bit) != 0);
                }
            }
        }
        for (; at < size; ++at) {
            const char c = data[at];
            if (c == kQuote || c == kSlash || c == kLf)
                mark(at, c == kLf, c == kQuote);
        }
        if (m_lineBegin < size)
            endLine(size, size);
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    // Whether any of the three has a zero byte: the quick test, which marks some bytes above a
    // zero byte too, but none where there is none.
    static bool anyZeroByte(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        return ((((a - kOnes) & ~a) | ((b - kOnes) & ~b) | ((c - kOnes) & ~c)) & kHigh) != 0;
    }
    // The high bit of each zero byte of `x`, and of no other.
    static std::uint64_t zeroBytes(std::uint64_t x) {
        constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
        return ~(((x & kLow7) + kLow7) | x | kLow7);
    }

    // A quote, a slash or an LF at `at`.
    void mark(std::size_t at, bool lineBreak, bool quote) {
        if (lineBreak) {
            endLine(at, at + 1);
        } else if (m_cut != kNone) {
            // In a comment: only its end matters.
        } else if (quote) {
            m_quotes.push_back(static_cast<std::uint32_t>(at));
        } else if (at + 1 < m_text.size() && m_text[at + 1] == kSlash) {
            m_cut = at;
        }
    }

    // The line from m_lineBegin ends at `lf` (the text's size for a last line without a break).
    void endLine(std::size_t lf, std::size_t next) {
        const std::size_t end = (lf > m_lineBegin && lf < m_text.size() && m_text[lf - 1] == '\r') ? lf - 1 : lf;
        classifyLine(m_lineBegin, m_cut != kNone ? m_cut : end, end, next);
        m_lineBegin = next;
        m_cut = kNone;
        m_quotes.clear();
    }

    // The line is [begin, end) with its comment from `cut` on and its break [end, next); its
    // quotes before `cut` are in m_quotes.
    void classifyLine(std::size_t begin, std::size_t cut, std::size_t end, std::size_t next) {
        const char* const data = m_text.data();
        if (cut < end)
            fill(cut, next - cut, FragmentClass::Comment);

        const std::size_t quotes = m_quotes.size();
        if (quotes == 0)
            return;
        if (quotes % 2 != 0) {
            fill(begin, cut - begin, FragmentClass::InvalidLine);
            ++m_out.results.invalidLines;
            return;
        }

        std::size_t partStart = begin;
        for (std::size_t i = 0; i < quotes; ++i) {
            const std::size_t quote = m_quotes[i];
            if (i % 2 == 0)
                applyCode(std::string_view{data + partStart, quote - partStart}, i);
            else
                literal(partStart, quote - partStart);
            if (m_classes != nullptr)
                m_classes[quote] = FragmentClass::QuoteMark;
            partStart = quote + 1;
        }
        if (endsStatement(std::string_view{data + partStart, cut - partStart})) {
            m_command.clear();
            m_prev.clear();
            m_commandFlags = m_prevFlags = m_emptyFlags;
        }
    }

    void fill(std::size_t start, std::size_t length, FragmentClass c) {
        if (m_classes != nullptr)
            std::memset(m_classes + start, static_cast<int>(c), length);
    }

    void literal(std::size_t start, std::size_t length) {
        ++m_stringIndex;
        const char* const s = m_text.data() + start;
        FragmentClass c = FragmentClass::CodeString;
        if (length >= 2 && s[0] == '[' && s[length - 1] == ']') {
            c = FragmentClass::Title;
        } else if ((m_commandFlags & CommandFlags::kAllowed) != 0) {
            m_out.results.hasText = true;
            if ((m_commandFlags & CommandFlags::kSpecial) != 0 && m_stringIndex == 1)
                c = FragmentClass::CodeString;
            else if (length == 1 && (s[0] == '[' || s[0] == ']'))
                c = FragmentClass::Code;
            else
                c = FragmentClass::Message;
        } else {
            m_out.results.hasCode = true;
        }
        if (c != FragmentClass::Code)
            fill(start, length, c);
        if (m_collectSpans)
            m_out.fragments.push_back(
                FragmentSpan{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), c});
    }

    bool allowed(std::string_view word) const { return (m_flags.of(word) & CommandFlags::kAllowed) != 0; }

    // A code part met again in the same state leaves the same state, and code parts and the
    // commands around them repeat: short ones are looked up rather than worked out again.
    void applyCode(std::string_view part, std::size_t partIndex) {
        const bool later = partIndex > 0;
        if (part.size() > kMemoLength || m_command.size() > kMemoLength || m_prev.size() > kMemoLength) {
            if (decideCode(part, later))
                m_stringIndex = 0;
            return;
        }
        CodeMemo& memo = m_memo[memoSlot(part, later)];
        if (memo.used && memo.later == later && memo.part == part && memo.command == m_command && memo.prev == m_prev) {
            m_command = memo.nextCommand;
            m_prev = memo.nextPrev;
            m_commandFlags = memo.commandFlags;
            m_prevFlags = memo.prevFlags;
            if (memo.reset)
                m_stringIndex = 0;
            return;
        }
        memo.used = true;
        memo.later = later;
        memo.part = part;
        memo.command = m_command;
        memo.prev = m_prev;
        memo.reset = decideCode(part, later);
        memo.nextCommand = m_command;
        memo.nextPrev = m_prev;
        memo.commandFlags = m_commandFlags;
        memo.prevFlags = m_prevFlags;
        if (memo.reset)
            m_stringIndex = 0;
    }

    // A few bytes of the part and the sizes of the state: a clash only costs a miss.
    std::size_t memoSlot(std::string_view part, bool later) const {
        std::size_t h = part.size() * 131 + (later ? 1 : 0) + m_command.size() * 17 + m_prev.size() * 5;
        if (!part.empty()) {
            h += static_cast<unsigned char>(part.front()) * 7 + static_cast<unsigned char>(part[part.size() / 2]) * 3
               + static_cast<unsigned char>(part.back());
        }
        return h % kMemoSlots;
    }

    // How a code part sets the command, decided on views of the stripped part instead of new
    // strings; true when the string index starts again.
    bool decideCode(std::string_view part, bool later) {
        const bool prevAllowed = (m_prevFlags & CommandFlags::kAllowed) != 0;
        std::string_view source;
        if (((m_commandFlags & CommandFlags::kMesMenu) == 0 && prevAllowed) || (m_command.empty() && later)) {
            source = m_prev;
        } else {
            m_prev = m_command;
            m_prevFlags = m_commandFlags;
            source = part;
        }
        std::uint8_t marks = 0;
        const std::string_view z = strip(source, marks);
        const bool prevNowAllowed = (m_prevFlags & CommandFlags::kAllowed) != 0;

        // Parentheses: the word before the first "(", or the command after a closing ")".
        std::string_view command = z;
        if ((marks & kParenthesis) != 0) {
            const std::size_t open = std::min(firstOf(z, '('), z.size());
            command = trimBlanks(z.substr(0, open));
            if (const std::size_t close = lastOf(z, ')'); close != std::string_view::npos) {
                const std::string_view w = trimBlanks(z.substr(close + 1));
                if (open < z.size()) {
                    if (allowed(w) && !allowed(command))
                        command = w;
                } else if (allowed(w) && !prevNowAllowed) {
                    command = w;
                } else {
                    command = m_prev;
                }
            }
        }

        // Blanks: the last word when it is an allowed command and the first is not.
        if ((marks & kBlank) != 0 || command.data() == m_prev.data()) {
            if (const auto firstBlank = firstOf(command, ' '); firstBlank != std::string_view::npos) {
                const std::string_view first = command.substr(0, firstBlank);
                const std::string_view last = command.substr(lastOf(command, ' ') + 1);
                command = (allowed(last) && !allowed(first)) ? last : first;
            }
        }

        std::uint8_t flags = m_flags.of(command);
        bool reset = false;
        if ((flags & CommandFlags::kAllowed) == 0 && prevNowAllowed) {
            command = m_prev;
            flags = m_prevFlags;
        } else {
            reset = command != m_prev;
        }
        // `command` views the text, the stripped buffer or m_prev, never m_command.
        if (command != m_command) {
            m_command = command;
            m_commandFlags = flags;
        }
        return reset;
    }

    // The text without its stripped characters and semicolons, trimmed, in the reused buffer;
    // `marks` gathers what its bytes are.
    std::string_view strip(std::string_view text, std::uint8_t& marks) {
        if (m_stripped.size() < text.size())
            m_stripped.resize(text.size());
        char* const out = m_stripped.data();
        std::size_t n = 0;
        for (const char c : text) {
            const std::uint8_t b = kCodeBytes[static_cast<unsigned char>(c)];
            out[n] = c;
            n += b & kKept;
            marks |= b;
        }
        return trimBlanks(std::string_view{out, n});
    }

    std::string_view m_text;
    CommandFlags m_flags;
    ClassifiedText& m_out;
    FragmentClass* m_classes = nullptr;
    const std::uint8_t m_emptyFlags;
    const bool m_collectSpans;
    const bool m_collectClasses;

    std::string m_command;
    std::string m_prev;
    std::int32_t m_stringIndex = 0;
    std::uint8_t m_commandFlags = 0;
    std::uint8_t m_prevFlags = 0;

    struct CodeMemo {
        bool used = false;
        bool later = false;
        bool reset = false;
        std::uint8_t commandFlags = 0;
        std::uint8_t prevFlags = 0;
        std::string part;
        std::string command;
        std::string prev;
        std::string nextCommand;
        std::string nextPrev;
    };
    static constexpr std::size_t kMemoLength = 48;
    static constexpr std::size_t kMemoSlots = 256;
    std::vector<CodeMemo> m_memo = std::vector<CodeMemo>(kMemoSlots);

    std::string m_stripped;
    std::vector<std::uint32_t> m_quotes; // of the line so far, before its comment
    std::size_t m_lineBegin = 0;
    std::size_t m_cut = kNone; // where the line's comment starts
};

} // namespace

std::string viewTextOf(std::string source) {
    if (endsEveryLineInCrLf(source))
        return source;
    const std::vector<std::string_view> lines = splitLines(source);
    std::size_t size = lines.size() * kLineBreak.size();
    for (const std::string_view line : lines)
        size += line.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view line : lines) {
        out.append(line);
        out.append(kLineBreak);
    }
    return out;
}

ClassifiedText classifyViewText(std::string_view viewText, const CommandLists& lists, SpanChoice spans) {
    if (viewText.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("The text is too large to classify (4 GiB at most).");
    ClassifiedText out;
    ClassifierPass(viewText, lists, out, spans).run();
    return out;
}

} // namespace vexlor
