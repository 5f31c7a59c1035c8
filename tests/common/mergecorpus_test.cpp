#include "common/mergeinput.h"

#include "files.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vexlor;
using testing_support::CorpusRow;

namespace {

const QString kPage = QStringLiteral("windows-1252");
// What the translation puts at the start of every text a player reads; no script holds it.
const std::string kMark = "\xa6";

std::unique_ptr<MergeInput> inputOf(const std::string& bytes) {
    MergeInputResult read = mergeInputFromBytes(QByteArray::fromStdString(bytes), kPage, CommandLists());
    EXPECT_TRUE(read.input) << read.error.toStdString();
    return std::move(read.input);
}

// A line with the contents of its literals given anew.
std::string withTexts(const MergeLine& line, const std::vector<std::string>& texts) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t k = 0; k < line.literals.size(); ++k) {
        out += line.bytes.substr(from, line.literals[k].start - from);
        out += texts[k];
        from = line.literals[k].start + line.literals[k].length;
    }
    out += line.bytes.substr(from);
    return out;
}

std::vector<std::string> textsOf(const MergeLine& line) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < line.literals.size(); ++k)
        texts.emplace_back(line.literalBytes(k));
    return texts;
}

// How upstream changes one line of the base.
enum class Change { None, Code, Source, Dropped, LineAfter };

class MergeCorpus : public testing::TestWithParam<CorpusRow> {};

// A real script translated (every text a player reads marked) and changed upstream at random
// (code changed on translated lines, source texts fixed, lines dropped, lines put in next to
// translated ones): the merge leaves no conflict, its result is upstream's script with every
// translation in place and the line ends of the translation, and it lists exactly the fixed
// sources and the new texts.
TEST_P(MergeCorpus, CarriesEveryTranslationOntoUpstreamsChanges) {
    if (GetParam().file.isEmpty())
        GTEST_SKIP() << "no corpus at " << VEXLOR_CORPUS_DIR << " nor in VEXLOR_CORPUS";
    const QByteArray read = testing_support::readFile(GetParam().file);
    const std::string baseBytes = read.toStdString();
    const auto base = inputOf(baseBytes);
    ASSERT_TRUE(base);

    std::string oursBytes;
    std::vector<std::vector<std::string>> translated;
    for (const MergeLine& line : base->lines) {
        std::vector<std::string> texts = textsOf(line);
        for (std::size_t k = 0; k < texts.size(); ++k)
            if (line.literals[k].playerText)
                texts[k] = kMark + texts[k];
        oursBytes += withTexts(line, texts) + std::string(line.lineBreak);
        translated.push_back(std::move(texts));
    }
    const std::string usualBreak = base->lines.empty() ? "\n" : std::string(base->lines.front().lineBreak);

    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(GetParam().name)));
    std::vector<Change> changes(base->lines.size(), Change::None);
    std::vector<std::size_t> changedLiteral(base->lines.size(), 0);
    for (std::size_t i = 0; i + 1 < base->lines.size(); ++i) {
        const MergeLine& line = base->lines[i];
        if (random() % 8 != 0 || line.lineBreak != usualBreak)
            continue;
        std::vector<std::size_t> players;
        for (std::size_t k = 0; k < line.literals.size(); ++k)
            if (line.literals[k].playerText && !line.literalBytes(k).empty())
                players.push_back(k);
        const unsigned pick = random() % 4;
        if (pick == 0 && !players.empty()) {
            changes[i] = Change::Source;
            changedLiteral[i] = players[random() % players.size()];
        } else if (pick == 1 && !players.empty() && line.bytes.find("//") == std::string_view::npos
                   && line.bytes.find("/*") == std::string_view::npos) {
            changes[i] = Change::Code;
        } else if (pick == 2 && line.literals.empty()
                   && line.bytes.find_first_not_of(" \t") == std::string_view::npos) {
            changes[i] = Change::Dropped;
        } else if (pick == 3 && !players.empty() && line.bytes.find_first_of("{}") == std::string_view::npos) {
            changes[i] = Change::LineAfter;
        }
    }

    // Upstream's version, and the merge the translator wants, line by line.
    std::string theirsBytes;
    std::string expected;
    std::size_t fixed = 0;
    std::set<std::string> newTexts;
    for (std::size_t i = 0; i < base->lines.size(); ++i) {
        const MergeLine& line = base->lines[i];
        const std::string lineBreak(line.lineBreak);
        std::vector<std::string> texts = textsOf(line);
        switch (changes[i]) {
        case Change::Dropped: continue;
        case Change::Code:
            theirsBytes += withTexts(line, texts) + " //up" + lineBreak;
            expected += withTexts(line, translated[i]) + " //up" + lineBreak;
            continue;
        case Change::Source:
            texts[changedLiteral[i]] += " (fixed)";
            ++fixed;
            break;
        default: break;
        }
        theirsBytes += withTexts(line, texts) + lineBreak;
        expected += withTexts(line, translated[i]) + lineBreak;
        if (changes[i] == Change::LineAfter) {
            const std::string added = "New text " + std::to_string(i) + ".";
            theirsBytes += "\tmes \"" + added + "\";" + usualBreak;
            expected += "\tmes \"" + added + "\";" + usualBreak;
            newTexts.insert(added);
        }
    }
    const auto ours = inputOf(oursBytes);
    const auto theirs = inputOf(theirsBytes);
    ASSERT_TRUE(ours && theirs);

    const ScriptMerge merge = mergeScripts(base->lines, ours->lines, theirs->lines);
    EXPECT_TRUE(merge.conflicts.empty()) << mergeSummary(merge);
    EXPECT_EQ(merge.toReview(), fixed) << mergeSummary(merge);

    std::set<std::string> listedNew;
    for (const ReviewItem& item : merge.review)
        if (item.kind == ReviewKind::New)
            listedNew.insert(item.newSource);
    EXPECT_EQ(listedNew, newTexts);
    // Compared line by line, so that a failure shows where.
    const std::vector<std::string_view> got = splitLines(merge.bytes);
    const std::vector<std::string_view> want = splitLines(expected);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t n = 0; n < got.size(); ++n)
        ASSERT_EQ(got[n], want[n]) << "line " << n + 1;
    EXPECT_TRUE(merge.bytes == expected) << "the lines are right but a line end is not";
}

INSTANTIATE_TEST_SUITE_P(Corpus, MergeCorpus,
                         testing::ValuesIn(testing_support::corpusRows(QStringLiteral(VEXLOR_CORPUS_DIR))),
                         [](const testing::TestParamInfo<CorpusRow>& info) { return info.param.name; });

} // namespace
