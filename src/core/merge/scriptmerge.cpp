#include "scriptmerge.h"

#include "core/exchange/poentries.h"
#include "core/merge/linealign.h"
#include "core/script/grammar.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

namespace vexlor {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ---- The lines of a file -------------------------------------------------------------------

constexpr std::uint64_t kSkeletonSeed = 0xcbf29ce484222325u;

std::uint64_t withPiece(std::uint64_t h, std::uint64_t pieceHash, std::size_t size) {
    return (h ^ pieceHash) * 0x100000001B3u + size;
}

std::uint64_t hashOf(std::string_view bytes) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(bytes));
}

// A skeleton's hash: its code pieces in turn, each with its length, so that no two skeletons
// that read differently run together. A line without literals is one piece, its bytes.
std::uint64_t skeletonHashOf(const MergeLine& line) {
    if (line.literals.empty())
        return withPiece(kSkeletonSeed, line.lineHash, line.bytes.size());
    std::uint64_t h = kSkeletonSeed;
    std::size_t from = 0;
    for (const MergeLiteral& literal : line.literals) {
        const std::string_view piece = line.bytes.substr(from, literal.start - from);
        h = withPiece(h, hashOf(piece), piece.size());
        from = literal.start + literal.length;
    }
    const std::string_view piece = line.bytes.substr(from);
    return withPiece(h, hashOf(piece), piece.size());
}

bool sameSkeleton(const MergeLine& a, const MergeLine& b) {
    if (a.skeletonHash != b.skeletonHash || a.literals.size() != b.literals.size())
        return false;
    std::size_t fromA = 0;
    std::size_t fromB = 0;
    for (std::size_t k = 0; k < a.literals.size(); ++k) {
        if (a.bytes.substr(fromA, a.literals[k].start - fromA) != b.bytes.substr(fromB, b.literals[k].start - fromB))
            return false;
        fromA = a.literals[k].start + a.literals[k].length;
        fromB = b.literals[k].start + b.literals[k].length;
    }
    return a.bytes.substr(fromA) == b.bytes.substr(fromB);
}

bool sameLine(const MergeLine& a, const MergeLine& b) {
    return a.lineHash == b.lineHash && a.bytes == b.bytes;
}

// ---- Alignment -----------------------------------------------------------------------------

struct Range {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t size() const { return to - from; }
    bool empty() const { return from == to; }
};

using Lines = std::vector<MergeLine>;

// Calls onGap(baseGap, otherGap) for each stretch between two aligned lines (and before the
// first and after the last), where `match` gives for every line of `base` the line of `other`
// it aligns with, or kNone; either side of a stretch may be empty.
template <typename OnGap>
void forEachGap(const std::vector<std::size_t>& match, Range base, Range other, OnGap&& onGap) {
    std::size_t i = base.from;
    std::size_t j = other.from;
    for (std::size_t b = base.from; b <= base.to; ++b) {
        const std::size_t o = b < base.to ? match[b - base.from] : other.to;
        if (o == kNone)
            continue;
        onGap(Range{i, b}, Range{j, o});
        i = b + 1;
        j = o + 1;
    }
}

// For every line of `base` in `baseRange`, the line of `other` in `otherRange` it aligns with,
// or kNone. Lines align by their bytes; where `bySkeleton`, the lines between those also align
// by their skeletons (a translated line has its source line's skeleton). Only pairs that are
// alike after all are kept, so a hash collision costs a pairing, never a wrong one.
class Aligner {
public:
    Aligner(const Lines& base, const Lines& other) : m_base(base), m_other(other) {}

    // How two lines are alike: in their bytes; in their texts, where the code around changed (for
    // two versions in one language); in their skeleton, which a translated line keeps.
    enum class Likeness { BytesAndBreak, Bytes, Texts, Skeleton };

    // Lines alike in bytes. Those that also end alike pair first: of two lines that read the
    // same, the one with the same break is the one kept, so that its break stays where it was.
    std::vector<std::size_t> byBytes(Range baseRange, Range otherRange) const {
        std::vector<std::size_t> match(baseRange.size(), kNone);
        alignInto(match, baseRange, baseRange, otherRange, Likeness::BytesAndBreak);
        fillGaps(match, baseRange, otherRange, Likeness::Bytes);
        slideAcrossGaps(match, baseRange, otherRange);
        return match;
    }

    // Lines alike in skeleton, which a translated line is to its source line.
    std::vector<std::size_t> bySkeletonOnly(Range baseRange, Range otherRange) const {
        std::vector<std::size_t> match(baseRange.size(), kNone);
        alignInto(match, baseRange, baseRange, otherRange, Likeness::Skeleton);
        return match;
    }

    // Lines alike in bytes; between them, for two versions in one language (`sameLanguage`),
    // lines with the same texts; and between those, lines alike in skeleton.
    std::vector<std::size_t> bySkeleton(Range baseRange, Range otherRange, bool sameLanguage = false) const {
        std::vector<std::size_t> match = byBytes(baseRange, otherRange);
        if (sameLanguage)
            fillGaps(match, baseRange, otherRange, Likeness::Texts);
        fillGaps(match, baseRange, otherRange, Likeness::Skeleton);
        return match;
    }

    // As bySkeleton, and lines still apart pair in order where a stretch between two aligned
    // lines holds as many on both sides: a line whose code changed stands for the one it was.
    std::vector<std::size_t> inStep(Range baseRange, Range otherRange, bool sameLanguage = false) const {
        std::vector<std::size_t> match = bySkeleton(baseRange, otherRange, sameLanguage);
        // A gap is filled in place: the walk has read its lines before it reaches the next pair.
        forEachGap(match, baseRange, otherRange, [&](Range baseGap, Range otherGap) {
            if (baseGap.size() == otherGap.size())
                for (std::size_t step = 0; step < baseGap.size(); ++step)
                    match[baseGap.from + step - baseRange.from] = otherGap.from + step;
        });
        return match;
    }

private:
    static bool identical(const MergeLine& a, const MergeLine& b) {
        return sameLine(a, b) && a.lineBreak == b.lineBreak;
    }

    // Of identical lines in a row, any may be the one that pairs: the diff takes one, and can
    // leave the partner of another in the next gap (base "", "" against "", "N": the first ""
    // apart before the pair, "N" after it). A pair moves to another copy wherever that evens the
    // gaps around it, so that the lines left apart on both sides meet in one gap and pair there
    // by their skeletons. What pairs with what stays the same: the copies are identical.
    void slideAcrossGaps(std::vector<std::size_t>& match, Range baseRange, Range otherRange) const {
        std::vector<std::size_t> paired; // the paired base lines, in order
        for (std::size_t b = baseRange.from; b < baseRange.to; ++b)
            if (match[b - baseRange.from] != kNone)
                paired.push_back(b);
        const auto signedOf = [](std::size_t n) { return static_cast<std::ptrdiff_t>(n); };
        // Each move evens the gaps by two lines, so the moves of a pair end; a few rounds let
        // the pairs of a run follow one another.
        for (int round = 0; round < 4; ++round) {
            bool moved = false;
            for (std::size_t p = 0; p < paired.size(); ++p) {
                for (;;) {
                    const std::size_t b = paired[p];
                    const std::size_t o = match[b - baseRange.from];
                    const std::ptrdiff_t prevBase = p > 0 ? signedOf(paired[p - 1]) : signedOf(baseRange.from) - 1;
                    const std::ptrdiff_t prevOther =
                        p > 0 ? signedOf(match[paired[p - 1] - baseRange.from]) : signedOf(otherRange.from) - 1;
                    const std::ptrdiff_t nextBase =
                        p + 1 < paired.size() ? signedOf(paired[p + 1]) : signedOf(baseRange.to);
                    const std::ptrdiff_t nextOther =
                        p + 1 < paired.size() ? signedOf(match[paired[p + 1] - baseRange.from])
                                              : signedOf(otherRange.to);
                    const std::ptrdiff_t baseBefore = signedOf(b) - prevBase - 1;
                    const std::ptrdiff_t otherBefore = signedOf(o) - prevOther - 1;
                    const std::ptrdiff_t baseAfter = nextBase - signedOf(b) - 1;
                    const std::ptrdiff_t otherAfter = nextOther - signedOf(o) - 1;
                    std::size_t toBase = b;
                    std::size_t toOther = o;
                    if (baseBefore > otherBefore && baseAfter < otherAfter && identical(m_base[b - 1], m_base[b]))
                        toBase = b - 1;
                    else if (baseAfter > otherAfter && baseBefore < otherBefore && identical(m_base[b + 1], m_base[b]))
                        toBase = b + 1;
                    else if (otherAfter > baseAfter && otherBefore < baseBefore
                             && identical(m_other[o + 1], m_other[o]))
                        toOther = o + 1;
                    else if (otherBefore > baseBefore && otherAfter < baseAfter
                             && identical(m_other[o - 1], m_other[o]))
                        toOther = o - 1;
                    else
                        break;
                    match[b - baseRange.from] = kNone;
                    match[toBase - baseRange.from] = toOther;
                    paired[p] = toBase;
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
    }

    void fillGaps(std::vector<std::size_t>& match, Range baseRange, Range otherRange, Likeness likeness) const {
        // In place, as inStep fills its gaps.
        forEachGap(match, baseRange, otherRange, [&](Range baseGap, Range otherGap) {
            if (!baseGap.empty() && !otherGap.empty())
                alignInto(match, baseRange, baseGap, otherGap, likeness);
        });
    }

    static bool sameTexts(const MergeLine& a, const MergeLine& b) {
        if (a.literals.empty() || a.literals.size() != b.literals.size())
            return false;
        for (std::size_t k = 0; k < a.literals.size(); ++k)
            if (a.literalBytes(k) != b.literalBytes(k))
                return false;
        return true;
    }

    static std::size_t textsHashOf(const MergeLine& line) {
        std::uint64_t h = 0x84222325cbf29ce4u;
        for (std::size_t k = 0; k < line.literals.size(); ++k)
            h = (h ^ hashOf(line.literalBytes(k))) * 0x100000001B3u + line.literals[k].length;
        return static_cast<std::size_t>(h);
    }

    void alignInto(std::vector<std::size_t>& match, Range whole, Range baseRange, Range otherRange,
                   Likeness likeness) const {
        std::vector<std::size_t> a;
        std::vector<std::size_t> b;
        a.reserve(baseRange.size());
        b.reserve(otherRange.size());
        // A line without texts is alike in its texts to none: each gets a code of its own.
        std::size_t unique = 0;
        const auto code = [likeness, &unique](const MergeLine& line) -> std::size_t {
            switch (likeness) {
            case Likeness::BytesAndBreak:
                return static_cast<std::size_t>(line.lineHash ^ line.lineBreak.size() * 0x9E3779B97F4A7C15u);
            case Likeness::Bytes: return static_cast<std::size_t>(line.lineHash);
            case Likeness::Texts: return line.literals.empty() ? ++unique : textsHashOf(line) | 1u << 20;
            case Likeness::Skeleton: break;
            }
            return static_cast<std::size_t>(line.skeletonHash);
        };
        for (std::size_t i = baseRange.from; i < baseRange.to; ++i)
            a.push_back(code(m_base[i]));
        for (std::size_t j = otherRange.from; j < otherRange.to; ++j)
            b.push_back(code(m_other[j]));
        // A whole script against another version of it differs in few places.
        constexpr std::size_t kLong = 4096;
        std::vector<std::pair<std::size_t, std::size_t>> pairs =
            a.size() > kLong && b.size() > kLong ? alignSimilarLines(a, b) : alignLines(a, b);
        if (likeness == Likeness::Skeleton)
            dropAmbiguousRuns(pairs, a, b);
        for (const auto& [i, j] : pairs) {
            const MergeLine& x = m_base[baseRange.from + i];
            const MergeLine& y = m_other[otherRange.from + j];
            bool alike = false;
            switch (likeness) {
            case Likeness::BytesAndBreak: alike = sameLine(x, y) && x.lineBreak == y.lineBreak; break;
            case Likeness::Bytes: alike = sameLine(x, y); break;
            case Likeness::Texts: alike = sameTexts(x, y); break;
            case Likeness::Skeleton: alike = sameSkeleton(x, y); break;
            }
            if (alike)
                match[baseRange.from + i - whole.from] = otherRange.from + j;
        }
    }

    // Lines alike in skeleton (a run of "mes" lines) pair in order only where both sides have as
    // many of them: where a translator made three such lines two, which one became which is not
    // known, and the run is left unpaired, to be taken whole.
    static void dropAmbiguousRuns(std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                                  const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
        std::vector<bool> pairedA(a.size(), false);
        std::vector<bool> pairedB(b.size(), false);
        for (const auto& [i, j] : pairs) {
            pairedA[i] = true;
            pairedB[j] = true;
        }
        const auto loneAlike = [](const std::vector<std::size_t>& codes, const std::vector<bool>& paired,
                                  std::size_t at, bool after, std::size_t code) {
            if (after ? at + 1 >= codes.size() : at == 0)
                return false;
            const std::size_t next = after ? at + 1 : at - 1;
            return !paired[next] && codes[next] == code;
        };
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        kept.reserve(pairs.size());
        for (std::size_t first = 0; first < pairs.size();) {
            const std::size_t code = a[pairs[first].first];
            std::size_t last = first;
            while (last + 1 < pairs.size() && pairs[last + 1].first == pairs[last].first + 1
                   && pairs[last + 1].second == pairs[last].second + 1 && a[pairs[last + 1].first] == code)
                ++last;
            const bool ambiguous = loneAlike(a, pairedA, pairs[first].first, false, code)
                                || loneAlike(a, pairedA, pairs[last].first, true, code)
                                || loneAlike(b, pairedB, pairs[first].second, false, code)
                                || loneAlike(b, pairedB, pairs[last].second, true, code);
            if (!ambiguous)
                kept.insert(kept.end(), pairs.begin() + static_cast<std::ptrdiff_t>(first),
                            pairs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            first = last + 1;
        }
        pairs = std::move(kept);
    }

    const Lines& m_base;
    const Lines& m_other;
};

// ---- diff3 ---------------------------------------------------------------------------------

struct Chunk {
    bool stable = false;
    Range base;
    Range ours;
    Range theirs;
};

// The chunks of a three-way comparison, as diff3 cuts them: runs of base lines aligned on both
// sides in step, and between them what either side changed. `toOurs` and `toTheirs` give, for
// every base line of `base`, the line it aligns with (kNone for none), increasing.
std::vector<Chunk> diff3Chunks(Range base, Range ours, Range theirs, const std::vector<std::size_t>& toOurs,
                               const std::vector<std::size_t>& toTheirs) {
    const std::size_t n = base.size();
    std::vector<std::size_t> nextBoth(n + 1, n);
    for (std::size_t i = n; i-- > 0;)
        nextBoth[i] = toOurs[i] != kNone && toTheirs[i] != kNone ? i : nextBoth[i + 1];
    std::vector<Chunk> chunks;
    std::size_t i = 0;
    std::size_t j = ours.from;
    std::size_t k = theirs.from;
    while (i < n || j < ours.to || k < theirs.to) {
        if (i < n && toOurs[i] == j && toTheirs[i] == k) {
            const std::size_t first = i;
            const std::size_t firstOurs = j;
            const std::size_t firstTheirs = k;
            while (i < n && toOurs[i] == j && toTheirs[i] == k) {
                ++i;
                ++j;
                ++k;
            }
            chunks.push_back({true, {base.from + first, base.from + i}, {firstOurs, j}, {firstTheirs, k}});
            continue;
        }
        const std::size_t next = nextBoth[i];
        const std::size_t oursEnd = next < n ? toOurs[next] : ours.to;
        const std::size_t theirsEnd = next < n ? toTheirs[next] : theirs.to;
        chunks.push_back({false, {base.from + i, base.from + next}, {j, oursEnd}, {k, theirsEnd}});
        i = next;
        j = oursEnd;
        k = theirsEnd;
    }
    return chunks;
}

// ---- The merge -----------------------------------------------------------------------------

class Merger {
public:
    Merger(const Lines& base, const Lines& ours, const Lines& theirs, const MergeLabels& labels)
        : m_base(base), m_ours(ours), m_theirs(theirs), m_labels(labels), m_defaultBreak(defaultBreakOf(ours, theirs)) {
    }

    ScriptMerge run() {
        const Range base{0, m_base.size()};
        const Range ours{0, m_ours.size()};
        const Range theirs{0, m_theirs.size()};
        // The translation keeps the skeleton of nearly every line, so it aligns by skeleton;
        // only lines alike in bytes count as unchanged.
        std::vector<std::size_t> toOurs = Aligner(m_base, m_ours).bySkeletonOnly(base, ours);
        for (std::size_t i = 0; i < toOurs.size(); ++i)
            if (toOurs[i] != kNone && !sameLine(m_base[i], m_ours[toOurs[i]]))
                toOurs[i] = kNone;
        const std::vector<std::size_t> toTheirs = Aligner(m_base, m_theirs).byBytes(base, theirs);
        const std::vector<Chunk> chunks = diff3Chunks(base, ours, theirs, toOurs, toTheirs);
        collectMovedTranslations(chunks);
        for (const Chunk& chunk : chunks)
            mergeChunk(chunk);
        finish();
        return std::move(m_result);
    }

private:
    static std::string_view usualBreakOf(const Lines& lines) {
        std::size_t crlf = 0;
        std::size_t lf = 0;
        std::size_t cr = 0;
        for (const MergeLine& line : lines) {
            if (line.lineBreak == "\r\n")
                ++crlf;
            else if (line.lineBreak == "\n")
                ++lf;
            else if (line.lineBreak == "\r")
                ++cr;
        }
        if (crlf == 0 && lf == 0 && cr == 0)
            return {};
        if (crlf >= lf && crlf >= cr)
            return "\r\n";
        return lf >= cr ? "\n" : "\r";
    }

    // The break of lines that come without one of ours: the one ours uses most, or where ours
    // has none, upstream's.
    static std::string_view defaultBreakOf(const Lines& ours, const Lines& theirs) {
        if (const std::string_view usual = usualBreakOf(ours); !usual.empty())
            return usual;
        if (const std::string_view usual = usualBreakOf(theirs); !usual.empty())
            return usual;
        return "\n";
    }

    // Two stretches of lines alike line for line, as `alike` compares two lines.
    static bool alikeLines(Range a, const Lines& aLines, Range b, const Lines& bLines,
                           bool (*alike)(const MergeLine&, const MergeLine&)) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!alike(aLines[a.from + i], bLines[b.from + i]))
                return false;
        return true;
    }
    static bool sameLines(Range a, const Lines& aLines, Range b, const Lines& bLines) {
        return alikeLines(a, aLines, b, bLines, sameLine);
    }
    static bool sameSkeletons(Range a, const Lines& aLines, Range b, const Lines& bLines) {
        return alikeLines(a, aLines, b, bLines, sameSkeleton);
    }

    // Translations of lines upstream dropped or rewrote: a block it moved elsewhere finds them
    // there. A source text translated in two ways is left to neither.
    void collectMovedTranslations(const std::vector<Chunk>& chunks) {
        for (const Chunk& chunk : chunks) {
            if (chunk.stable || chunk.base.empty() || chunk.ours.empty()
                || sameLines(chunk.base, m_base, chunk.theirs, m_theirs))
                continue;
            const std::vector<std::size_t> toOurs = Aligner(m_base, m_ours).bySkeleton(chunk.base, chunk.ours);
            const std::vector<std::size_t> toTheirs =
                Aligner(m_base, m_theirs).bySkeleton(chunk.base, chunk.theirs, true);
            for (std::size_t i = 0; i < toOurs.size(); ++i) {
                if (toOurs[i] == kNone || toTheirs[i] != kNone)
                    continue;
                const MergeLine& from = m_base[chunk.base.from + i];
                const MergeLine& to = m_ours[toOurs[i]];
                for (std::size_t k = 0; k < from.literals.size(); ++k) {
                    const std::string_view source = from.literalBytes(k);
                    const std::string_view translation = to.literalBytes(k);
                    if (source == translation || source.empty())
                        continue;
                    const auto [it, added] = m_moved.try_emplace(source, Moved{translation, true});
                    if (!added && it->second.translation != translation)
                        it->second.unique = false;
                }
            }
        }
    }

    void mergeChunk(const Chunk& chunk) {
        if (chunk.stable || sameLines(chunk.base, m_base, chunk.theirs, m_theirs)) {
            emitOurs(chunk.ours);
            return;
        }
        if (sameLines(chunk.base, m_base, chunk.ours, m_ours)) {
            takeTheirs(chunk.base, chunk.ours, chunk.theirs);
            return;
        }
        if (sameLines(chunk.ours, m_ours, chunk.theirs, m_theirs)) {
            emitOurs(chunk.ours);
            return;
        }
        mergeRegion(chunk);
    }

    // A stretch of base lines one side replaced (none: lines it put between two base lines),
    // with the lines it put there.
    struct Hunk {
        Range base;
        Range side;
    };

    static std::vector<Hunk> hunksOf(Range base, Range side, const std::vector<std::size_t>& toSide) {
        std::vector<Hunk> hunks;
        forEachGap(toSide, base, side, [&hunks](Range baseGap, Range sideGap) {
            if (!baseGap.empty() || !sideGap.empty())
                hunks.push_back({baseGap, sideGap});
        });
        return hunks;
    }

    // Whether two sides' hunks touch the same base lines, or put lines in the same place (lines
    // put in where the other side's replaced stretch starts have no order of their own either).
    static bool overlap(Range a, Range b) {
        if (a.empty() && b.empty())
            return a.from == b.from;
        if (a.empty())
            return b.from <= a.from && a.from < b.to;
        if (b.empty())
            return a.from <= b.from && b.from < a.to;
        return a.from < b.to && b.from < a.to;
    }

    // Hunks of either side joined where they overlap, with the lines each side has there.
    struct Group {
        Range base;
        Range ours{kNone, 0};
        Range theirs{kNone, 0};
        bool oursChanged = false;
        bool theirsChanged = false;
    };

    static void extend(Range& range, Range by) {
        if (by.empty())
            return;
        range.from = std::min(range.from, by.from);
        range.to = std::max(range.to, by.to);
    }

    // Both sides changed the region. Base lines each side kept (with its texts or code changed)
    // merge line by line; what a side replaced or put in stays its own where the other left
    // those lines alone, and is a conflict where both did.
    void mergeRegion(const Chunk& region) {
        const std::vector<std::size_t> toOurs = Aligner(m_base, m_ours).inStep(region.base, region.ours);
        const std::vector<std::size_t> toTheirs = Aligner(m_base, m_theirs).inStep(region.base, region.theirs, true);
        const std::vector<Hunk> oursHunks = hunksOf(region.base, region.ours, toOurs);
        const std::vector<Hunk> theirsHunks = hunksOf(region.base, region.theirs, toTheirs);

        std::vector<Group> groups;
        std::size_t o = 0;
        std::size_t t = 0;
        while (o < oursHunks.size() || t < theirsHunks.size()) {
            const bool takeOurs = t == theirsHunks.size()
                               || (o < oursHunks.size() && oursHunks[o].base.from <= theirsHunks[t].base.from);
            const Hunk& next = takeOurs ? oursHunks[o++] : theirsHunks[t++];
            // A side's own hunks never overlap; one joins a group through the other side's.
            const bool joins = !groups.empty() && (takeOurs ? groups.back().theirsChanged : groups.back().oursChanged)
                            && overlap(groups.back().base, next.base);
            if (!joins)
                groups.push_back({next.base});
            Group& group = groups.back();
            group.base.from = std::min(group.base.from, next.base.from);
            group.base.to = std::max(group.base.to, next.base.to);
            (takeOurs ? group.oursChanged : group.theirsChanged) = true;
            if (next.side.empty()) {
                Range& side = takeOurs ? group.ours : group.theirs;
                if (side.from == kNone)
                    side = next.side;
            } else {
                extend(takeOurs ? group.ours : group.theirs, next.side);
            }
        }

        std::size_t b = region.base.from;
        const auto kept = [&](std::size_t line) {
            mergeLine(line, toOurs[line - region.base.from], toTheirs[line - region.base.from]);
        };
        for (Group& group : groups) {
            for (; b < group.base.from; ++b)
                kept(b);
            // The lines each side kept in the group's stretch belong to it too.
            for (std::size_t line = group.base.from; line < group.base.to; ++line) {
                if (const std::size_t s = toOurs[line - region.base.from]; s != kNone)
                    extend(group.ours, {s, s + 1});
                if (const std::size_t s = toTheirs[line - region.base.from]; s != kNone)
                    extend(group.theirs, {s, s + 1});
            }
            for (Range* side : {&group.ours, &group.theirs})
                if (side->from == kNone)
                    *side = {0, 0};
            mergeGroup(group);
            b = std::max(b, group.base.to);
        }
        for (; b < region.base.to; ++b)
            kept(b);
    }

    void mergeGroup(const Group& group) {
        const Range base = group.base;
        const Range ours = group.ours;
        const Range theirs = group.theirs;
        if (group.oursChanged && group.theirsChanged) {
            if (sameLines(ours, m_ours, theirs, m_theirs))
                emitOurs(ours);
            else
                emitConflict(ours, theirs);
        } else if (group.theirsChanged) {
            if (sameSkeletons(base, m_base, ours, m_ours))
                takeTheirs(base, ours, theirs);
            else
                emitConflict(ours, theirs);
        } else if (sameSkeletons(base, m_base, theirs, m_theirs)) {
            keepRestructured({false, base, ours, theirs});
        } else {
            emitConflict(ours, theirs);
        }
    }

    // A base line both sides kept: whichever changed only its texts takes the other's code.
    void mergeLine(std::size_t b, std::size_t o, std::size_t t) {
        const MergeLine& base = m_base[b];
        const MergeLine& ours = m_ours[o];
        const MergeLine& theirs = m_theirs[t];
        const bool oursCodeKept = sameSkeleton(base, ours);
        const bool theirsCodeKept = sameSkeleton(base, theirs);
        if (oursCodeKept && theirsCodeKept)
            mergeLiterals(base, ours, theirs);
        else if (oursCodeKept)
            takeTheirs({b, b + 1}, {o, o + 1}, {t, t + 1});
        else if (theirsCodeKept && ours.literals.size() == base.literals.size())
            mergeLiterals(base, ours, theirs);
        else if (theirsCodeKept)
            keepRestructured({false, {b, b + 1}, {o, o + 1}, {t, t + 1}});
        else if (sameLine(ours, theirs))
            emitOurs({o, o + 1});
        else
            emitConflict({o, o + 1}, {t, t + 1});
    }

    // A line all three have with the same skeleton: literal by literal, the translation wins
    // where it changed a text, upstream where only it did.
    void mergeLiterals(const MergeLine& base, const MergeLine& ours, const MergeLine& theirs) {
        std::vector<std::string_view> texts;
        texts.reserve(ours.literals.size());
        bool fromTheirs = false;
        const std::size_t line = m_nextLine;
        for (std::size_t k = 0; k < ours.literals.size(); ++k) {
            const std::string_view source = base.literalBytes(k);
            const std::string_view translation = ours.literalBytes(k);
            const std::string_view upstream = theirs.literalBytes(k);
            if (upstream == source || upstream == translation) {
                texts.push_back(translation);
            } else if (translation == source) {
                texts.push_back(upstream);
                fromTheirs = true;
                noteNew(line, k, theirs, &base.literals[k]);
            } else {
                texts.push_back(translation);
                // Even a code string: the translation changed it, and so did upstream.
                noteSourceChanged(line, k, theirs.npc, base.literals[k].text, theirs.literals[k].text,
                                  ours.literals[k].text, true);
            }
        }
        emitLine(ours, texts, ours.lineBreak);
        if (fromTheirs)
            ++m_result.linesMerged;
    }

    // Upstream's lines, where the translation kept the skeleton of every base line of the part:
    // each literal of theirs takes the translation of the text it had, found on the base line
    // it aligns with, elsewhere in the part, or in a block upstream moved.
    void takeTheirs(Range base, Range ours, Range theirs) {
        std::unordered_map<std::string_view, std::string_view> translated;
        for (std::size_t i = 0; i < base.size(); ++i) {
            const MergeLine& from = m_base[base.from + i];
            const MergeLine& to = m_ours[ours.from + i];
            for (std::size_t k = 0; k < from.literals.size(); ++k)
                translated.try_emplace(from.literalBytes(k), to.literalBytes(k));
        }
        // Each line of theirs with the base line it stands for.
        std::vector<std::size_t> baseOf(theirs.size(), kNone);
        const std::vector<std::size_t> toTheirs = Aligner(m_base, m_theirs).inStep(base, theirs, true);
        for (std::size_t b = 0; b < toTheirs.size(); ++b)
            if (toTheirs[b] != kNone)
                baseOf[toTheirs[b] - theirs.from] = base.from + b;

        // The texts of base lines no line of theirs stands for: a text upstream rewrote where it
        // also put lines in is found among them by its likeness.
        std::vector<Unpaired> unpaired;
        for (std::size_t b = 0; b < toTheirs.size(); ++b)
            if (toTheirs[b] == kNone)
                for (std::size_t k = 0; k < m_base[base.from + b].literals.size(); ++k)
                    if (m_base[base.from + b].literals[k].length > 0)
                        unpaired.push_back({base.from + b, k, false});

        std::vector<std::string_view> texts;
        for (std::size_t t = theirs.from; t < theirs.to; ++t) {
            const MergeLine& line = m_theirs[t];
            const std::size_t b = baseOf[t - theirs.from];
            const MergeLine* from = b == kNone ? nullptr : &m_base[b];
            const MergeLine* to = b == kNone ? nullptr : &m_ours[ours.from + (b - base.from)];
            const bool inStep = from != nullptr && from->literals.size() == line.literals.size();
            const std::size_t lineNumber = m_nextLine;
            // Upstream's change comes in with its code, or with a text of its own.
            bool brought = from == nullptr || !sameSkeleton(*from, line);
            texts.clear();
            for (std::size_t k = 0; k < line.literals.size(); ++k) {
                const std::string_view upstream = line.literalBytes(k);
                if (inStep && upstream == from->literalBytes(k)) {
                    texts.push_back(to->literalBytes(k));
                } else if (const auto it = translated.find(upstream); it != translated.end()) {
                    texts.push_back(it->second);
                } else if (const auto moved = m_moved.find(upstream); moved != m_moved.end() && moved->second.unique) {
                    texts.push_back(moved->second.translation);
                } else if (inStep && to->literalBytes(k) != from->literalBytes(k)) {
                    texts.push_back(to->literalBytes(k));
                    noteSourceChanged(lineNumber, k, line.npc, from->literals[k].text, line.literals[k].text,
                                      to->literals[k].text, true);
                } else if (Unpaired* like = mostAlike(upstream, unpaired); like != nullptr && !inStep) {
                    like->used = true;
                    const MergeLine& source = m_base[like->line];
                    const MergeLine& translation = m_ours[ours.from + (like->line - base.from)];
                    const std::size_t n = like->literal;
                    if (translation.literalBytes(n) != source.literalBytes(n)) {
                        texts.push_back(translation.literalBytes(n));
                        noteSourceChanged(lineNumber, k, line.npc, source.literals[n].text, line.literals[k].text,
                                          translation.literals[n].text, true);
                    } else {
                        texts.push_back(upstream);
                        brought = true;
                        noteNew(lineNumber, k, line, &source.literals[n]);
                    }
                } else {
                    texts.push_back(upstream);
                    brought = true;
                    noteNew(lineNumber, k, line, inStep ? &from->literals[k] : nullptr);
                }
            }
            emitLine(line, texts, to != nullptr ? to->lineBreak : m_defaultBreak);
            if (brought)
                ++m_result.linesMerged;
        }
    }

    struct Unpaired {
        std::size_t line = 0;
        std::size_t literal = 0;
        bool used = false;
    };

    // The unused text most like `text`: most of the longer of the two is a common start and end.
    Unpaired* mostAlike(std::string_view text, std::vector<Unpaired>& unpaired) const {
        Unpaired* best = nullptr;
        std::size_t bestScore = 0;
        for (Unpaired& candidate : unpaired) {
            if (candidate.used)
                continue;
            const std::string_view other = m_base[candidate.line].literalBytes(candidate.literal);
            const std::size_t shorter = std::min(text.size(), other.size());
            std::size_t prefix = 0;
            while (prefix < shorter && text[prefix] == other[prefix])
                ++prefix;
            std::size_t suffix = 0;
            while (suffix < shorter - prefix && text[text.size() - 1 - suffix] == other[other.size() - 1 - suffix])
                ++suffix;
            const std::size_t longer = std::max(text.size(), other.size());
            // Half of the longer text in common, in per mille so that ties keep the first.
            const std::size_t score = (prefix + suffix) * 1000 / longer;
            if (score >= 500 && score > bestScore) {
                best = &candidate;
                bestScore = score;
            }
        }
        return best;
    }

    // The translation restructured the part (lines merged or split) where upstream changed no
    // code: its lines stay, and every text upstream changed there is to be reviewed against them.
    void keepRestructured(const Chunk& part) {
        const std::size_t firstLine = m_nextLine;
        std::string translation;
        for (std::size_t j = part.ours.from; j < part.ours.to; ++j)
            for (const MergeLiteral& literal : m_ours[j].literals)
                if (literal.playerText && !literal.text.empty()) {
                    if (!translation.empty())
                        translation += '\n';
                    translation += literal.text;
                }
        emitOurs(part.ours);
        for (std::size_t i = 0; i < part.base.size(); ++i) {
            const MergeLine& from = m_base[part.base.from + i];
            const MergeLine& upstream = m_theirs[part.theirs.from + i];
            for (std::size_t k = 0; k < from.literals.size(); ++k) {
                if (from.literalBytes(k) == upstream.literalBytes(k))
                    continue;
                noteSourceChanged(firstLine, kWholeLine, upstream.npc, from.literals[k].text, upstream.literals[k].text,
                                  translation, from.literals[k].playerText || upstream.literals[k].playerText);
            }
        }
    }

    void noteNew(std::size_t line, std::size_t k, const MergeLine& upstream, const MergeLiteral* old) {
        const MergeLiteral& literal = upstream.literals[k];
        if (!literal.playerText || literal.text.empty())
            return;
        ReviewItem item;
        item.kind = ReviewKind::New;
        item.line = line;
        item.literal = k;
        item.npc = std::string(upstream.npc);
        if (old != nullptr)
            item.oldSource = std::string(old->text);
        item.newSource = std::string(literal.text);
        m_result.review.push_back(std::move(item));
    }

    void noteSourceChanged(std::size_t line, std::size_t k, std::string_view npc, std::string_view oldSource,
                           std::string_view newSource, std::string_view translation, bool playerText) {
        if (!playerText)
            return;
        ReviewItem item;
        item.kind = ReviewKind::SourceChanged;
        item.line = line;
        item.literal = k;
        item.npc = std::string(npc);
        item.oldSource = std::string(oldSource);
        item.newSource = std::string(newSource);
        item.translation = std::string(translation);
        m_result.review.push_back(std::move(item));
    }

    void emitConflict(Range ours, Range theirs) {
        m_result.conflicts.push_back({m_nextLine, ours.size(), theirs.size()});
        emitMarker("<<<<<<< ", m_labels.ours);
        emitOurs(ours);
        emitMarker("=======", {});
        for (std::size_t t = theirs.from; t < theirs.to; ++t)
            emitLine(m_theirs[t], {}, m_defaultBreak);
        emitMarker(">>>>>>> ", m_labels.theirs);
    }

    void emitMarker(std::string_view marker, std::string_view label) {
        startLine();
        m_result.bytes += marker;
        m_result.bytes += label;
        m_pendingBreak = m_defaultBreak;
    }

    void emitOurs(Range ours) {
        for (std::size_t j = ours.from; j < ours.to; ++j) {
            startLine();
            m_result.bytes += m_ours[j].bytes;
            m_pendingBreak = m_ours[j].lineBreak;
        }
    }

    // `line` with the contents of its literals replaced by `texts` (none: as they are).
    void emitLine(const MergeLine& line, const std::vector<std::string_view>& texts, std::string_view lineBreak) {
        startLine();
        if (texts.empty()) {
            m_result.bytes += line.bytes;
        } else {
            std::size_t from = 0;
            for (std::size_t k = 0; k < line.literals.size(); ++k) {
                m_result.bytes += line.bytes.substr(from, line.literals[k].start - from);
                m_result.bytes += texts[k];
                from = line.literals[k].start + line.literals[k].length;
            }
            m_result.bytes += line.bytes.substr(from);
        }
        m_pendingBreak = lineBreak;
    }

    // Ends the line before: with its own break, or the usual one where it had none (the last
    // line of a file, followed here by more).
    void startLine() {
        if (m_nextLine > 1)
            endLine();
        m_lineStart = m_result.bytes.size();
        ++m_nextLine;
    }

    void endLine() {
        std::string_view lineBreak = m_pendingBreak.empty() ? m_defaultBreak : m_pendingBreak;
        // Lines from two files can meet so that a lone CR ends one line and an empty line's LF
        // follows: read back, the two would be one CR LF, and the empty line gone.
        if (m_lastBreakIsLoneCr && m_result.bytes.size() == m_lineStart && lineBreak.front() == '\n')
            lineBreak = "\r\n";
        m_result.bytes += lineBreak;
        m_lastBreakIsLoneCr = lineBreak == "\r";
    }

    void finish() {
        if (m_nextLine == 1)
            return;
        // The file ends as ours does; but an empty last line is one only with its break.
        const bool oursEndsInBreak = m_ours.empty() || !m_ours.back().lineBreak.empty();
        if (oursEndsInBreak || m_result.bytes.size() == m_lineStart)
            endLine();
    }

    struct Moved {
        std::string_view translation;
        bool unique = true; // false: translated in more than one way
    };

    const Lines& m_base;
    const Lines& m_ours;
    const Lines& m_theirs;
    const MergeLabels& m_labels;
    const std::string_view m_defaultBreak;
    std::unordered_map<std::string_view, Moved> m_moved;
    ScriptMerge m_result;
    std::size_t m_nextLine = 1;
    std::string_view m_pendingBreak;
    std::size_t m_lineStart = 0;
    bool m_lastBreakIsLoneCr = false;
};

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

} // namespace

namespace {

// The next quote at or after `from` and before `end`, or npos.
std::size_t quoteAt(std::string_view text, std::size_t from, std::size_t end) {
    if (from >= end)
        return std::string_view::npos;
    const void* found = std::memchr(text.data() + from, '"', end - from);
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The literal of a classifier's piece whose contents start at `fileStart` in the file's bytes,
// `lineStart` being where its line starts there; `option` walks the menu options in order.
MergeLiteral literalOf(const FragmentSpan& piece, std::string_view viewText, std::size_t lineStart,
                       std::size_t fileStart, const std::vector<std::uint32_t>& menuOptions, std::size_t& option) {
    MergeLiteral literal;
    literal.start = static_cast<std::uint32_t>(fileStart - lineStart);
    literal.length = piece.length;
    literal.text = viewText.substr(piece.start, piece.length);
    while (option < menuOptions.size() && menuOptions[option] < piece.start)
        ++option;
    const bool menuOption = option < menuOptions.size() && menuOptions[option] == piece.start;
    literal.playerText = piece.fragmentClass == FragmentClass::Message || piece.fragmentClass == FragmentClass::Title
                      || menuOption;
    return literal;
}

} // namespace

std::optional<MergeLines> mergeLinesOf(std::string_view fileBytes, std::string_view viewText,
                                       const ClassifiedText& classified,
                                       const std::vector<std::uint32_t>& menuOptions) {
    MergeLines out;
    out.literals.reserve(classified.fragments.size());
    const auto lineCount = static_cast<std::size_t>(std::count(viewText.begin(), viewText.end(), '\n')) + 1;
    out.lines.reserve(lineCount);
    std::vector<std::size_t> firstLiteral;
    firstLiteral.reserve(lineCount);
    std::size_t span = 0;
    std::size_t option = 0;
    std::string_view npc;
    std::size_t viewAt = 0;
    std::size_t fileAt = 0;
    const bool bytesAreView = fileBytes.data() == viewText.data() && fileBytes.size() == viewText.size();
    while (viewAt < viewText.size()) {
        // The view's line: every one ends in CR LF, a last one perhaps in nothing.
        const void* viewNewline = std::memchr(viewText.data() + viewAt, '\n', viewText.size() - viewAt);
        const std::size_t viewNext =
            viewNewline == nullptr
                ? viewText.size()
                : static_cast<std::size_t>(static_cast<const char*>(viewNewline) - viewText.data()) + 1;
        std::size_t viewEnd = viewNewline == nullptr ? viewNext : viewNext - 1;
        if (viewEnd > viewAt && viewText[viewEnd - 1] == '\r')
            --viewEnd;
        // The file's line, ended by CR LF, LF or CR as splitLines ends it; where the bytes are
        // the view text itself (the view of an ASCII or UTF-8 file with CR LF breaks), the view's.
        if (fileAt >= fileBytes.size())
            return std::nullopt;
        std::size_t fileEnd = viewEnd;
        std::size_t breakLength = viewNext - viewEnd;
        if (!bytesAreView) {
            const void* newline = std::memchr(fileBytes.data() + fileAt, '\n', fileBytes.size() - fileAt);
            const std::size_t newlineAt =
                newline == nullptr ? fileBytes.size()
                                   : static_cast<std::size_t>(static_cast<const char*>(newline) - fileBytes.data());
            const void* cr = std::memchr(fileBytes.data() + fileAt, '\r', newlineAt - fileAt);
            fileEnd =
                cr == nullptr ? newlineAt : static_cast<std::size_t>(static_cast<const char*>(cr) - fileBytes.data());
            breakLength = 0;
            if (fileEnd < newlineAt)
                breakLength = fileEnd + 1 < fileBytes.size() && fileBytes[fileEnd + 1] == '\n' ? 2 : 1;
            else if (newlineAt < fileBytes.size())
                breakLength = 1;
        }

        const std::string_view view = viewText.substr(viewAt, viewEnd - viewAt);
        // A header's second field is "script"; most lines hold no tab after their indent.
        if (view.find("\tscript") != std::string_view::npos)
            if (const auto name = scriptHeaderName(view))
                npc = *name;
        MergeLine& line = out.lines.emplace_back();
        line.bytes = fileBytes.substr(fileAt, fileEnd - fileAt);
        line.lineBreak = fileBytes.substr(fileEnd, breakLength);
        line.npc = npc;
        firstLiteral.push_back(out.literals.size());

        // Where the line's bytes are its view (ASCII, UTF-8), the literals lie where the view has them.
        if (bytesAreView || line.bytes == view) {
            for (; span < classified.fragments.size() && classified.fragments[span].start < viewNext; ++span) {
                const FragmentSpan& piece = classified.fragments[span];
                if (piece.start < viewAt || piece.start + piece.length > viewEnd)
                    return std::nullopt;
                out.literals.push_back(literalOf(piece, viewText, viewAt, piece.start, menuOptions, option));
            }
            viewAt = viewNext;
            fileAt = fileEnd + breakLength;
            continue;
        }
        // The quotes of both lines in step: the k-th of the view is the k-th of the file.
        std::size_t viewQuote = quoteAt(viewText, viewAt, viewEnd);
        std::size_t fileQuote = quoteAt(fileBytes, fileAt, fileEnd);
        const auto stepTo = [&](std::size_t at) {
            while (viewQuote != std::string_view::npos && fileQuote != std::string_view::npos && viewQuote < at) {
                viewQuote = quoteAt(viewText, viewQuote + 1, viewEnd);
                fileQuote = quoteAt(fileBytes, fileQuote + 1, fileEnd);
            }
            return viewQuote == at && fileQuote != std::string_view::npos;
        };
        for (; span < classified.fragments.size() && classified.fragments[span].start < viewNext; ++span) {
            const FragmentSpan& piece = classified.fragments[span];
            if (piece.start == 0 || !stepTo(piece.start - 1))
                return std::nullopt;
            const std::size_t open = fileQuote;
            if (!stepTo(piece.start + piece.length))
                return std::nullopt;
            MergeLiteral& literal =
                out.literals.emplace_back(literalOf(piece, viewText, fileAt, open + 1, menuOptions, option));
            literal.length = static_cast<std::uint32_t>(fileQuote - open - 1);
        }
        stepTo(viewEnd);
        if ((viewQuote == std::string_view::npos) != (fileQuote == std::string_view::npos))
            return std::nullopt;
        viewAt = viewNext;
        fileAt = fileEnd + breakLength;
    }
    if (fileAt < fileBytes.size())
        return std::nullopt;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        MergeLine& line = out.lines[i];
        const std::size_t end = i + 1 < out.lines.size() ? firstLiteral[i + 1] : out.literals.size();
        line.literals = std::span<const MergeLiteral>(out.literals.data() + firstLiteral[i], end - firstLiteral[i]);
        line.lineHash = hashOf(line.bytes);
        line.skeletonHash = skeletonHashOf(line);
    }
    return out;
}

std::size_t ScriptMerge::toReview() const {
    return static_cast<std::size_t>(std::count_if(review.begin(), review.end(), [](const ReviewItem& item) {
        return item.kind == ReviewKind::SourceChanged;
    }));
}

std::size_t ScriptMerge::newTexts() const {
    return review.size() - toReview();
}

ScriptMerge mergeScripts(const std::vector<MergeLine>& base, const std::vector<MergeLine>& ours,
                         const std::vector<MergeLine>& theirs, const MergeLabels& labels) {
    return Merger(base, ours, theirs, labels).run();
}

std::string mergeSummary(const ScriptMerge& merge) {
    return counted(merge.linesMerged, "line merged", "lines merged") + ", " + std::to_string(merge.toReview())
         + " to review, " + counted(merge.newTexts(), "new text", "new texts") + ", "
         + counted(merge.conflicts.size(), "conflict", "conflicts");
}

} // namespace vexlor
