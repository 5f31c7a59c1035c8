/*
 * Runs random edits and a GLS export and import once for each page the Code Page menu offers, to
 * show that bytes outside the edited text survive. Both suites take their rows from pageRows() and
 * draw scripts and text from the alphabet of the page in use, so the characters are ones that page
 * can hold. The save suite hands a plan to runRow(), while the GLS suite drives a real window
 * through its menu actions with dialog and prompt answers queued beforehand. Randomness comes from
 * seeded generators, so the order of draws is part of what a seed reproduces.
 */
#include "fidelitysupport.h"
#include "guitestsupport.h"
#include "rows.h"

#include "common/codepage.h"
#include "core/settings/texts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QRegularExpression>

using namespace vexlor;
using namespace vexlor::fidelity;
using namespace vexlor::testing_support;

namespace {

struct PageRow {
    std::string name;
    QString page; // "" for the system's
    VEXLOR_NAMED_ROW(PageRow)
};

// Every page the Code Page menu offers, the system default first.
std::vector<PageRow> pageRows() {
    std::vector<PageRow> rows{{"System", QString()}};
    for (const QString& page : commonCodePages()) {
        QString name = page;
        // Test name suffixes may hold only letters, digits and underscores, so each run of other
        // characters becomes one underscore: "windows-1252" would turn into "windows_1252".
        // Suffixes must also stay unique within a suite.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        rows.push_back({name.toStdString(), page});
    }
    return rows;
}

std::string rowName(const testing::TestParamInfo<PageRow>& info) {
    return info.param.name;
}

// Takes two draws from rng, line ends first and final break second. Adding or swapping draws
// changes the script an existing seed gives.
ScriptRecipe pageRecipe(Rng& rng) {
    ScriptRecipe r;
    r.ends = static_cast<LineEnds>(rng() % 4);
    r.finalBreak = rng() % 2 == 0;
    r.blocks = 2;
    return r;
}

class FidelityCodePageSave : public testing::TestWithParam<PageRow> {};

TEST_P(FidelityCodePageSave, RandomEditsInThePagesOwnCharactersKeepEveryOtherByte) {
    const PageRow& row = GetParam();
    // The row's page may be empty for the system default, so it is resolved before an alphabet is
    // looked up; the scenario below still gets the unresolved setting.
    const Alphabet& alphabet = alphabetOf(effectiveCodePage(row.page));
    ASSERT_FALSE(alphabet.bytes.empty()) << effectiveCodePage(row.page).toStdString();
    RowPlan plan;
    plan.row = QStringLiteral("CodePageSave/") + QString::fromStdString(row.name);
    plan.scenario = [&alphabet, page = row.page](Rng& rng) {
        // Braced initialisers run left to right, so the script is drawn before the last number and
        // a seed repeats the same scenario.
        Scenario s{QStringLiteral("page.txt"), generateScript(rng, pageRecipe(rng), alphabet), page,
                   static_cast<int>(rng() % 3)};
        s.saveMustSucceed = true;
        return s;
    };
    plan.mix = codePageMix(alphabet);
    plan.minActions = 10;
    plan.maxActions = 40;
    plan.sequences = 6;
    runRow(plan);
}

INSTANTIATE_TEST_SUITE_P(CodePages, FidelityCodePageSave, testing::ValuesIn(pageRows()), rowName);

class FidelityCodePageGls : public testing::TestWithParam<PageRow> {};

// Export, translate some records into the page's characters, import: only the lines that took
// a new record may change, and those only inside their literals.
TEST_P(FidelityCodePageGls, ImportChangesOnlyTheReplacedLiterals) {
    const PageRow& row = GetParam();
    const QString page = effectiveCodePage(row.page);
    const Alphabet& alphabet = alphabetOf(page);
    ASSERT_FALSE(alphabet.bytes.empty()) << page.toStdString();
    quietTestWarnings();
    const std::uint64_t base = baseSeed();
    const int count = sequenceCount(3);
    for (int i = 0; i < count; ++i) {
        // The page name is part of the seed's key. Failures print the seed, the base and the
        // sequence number, which together identify the run to repeat.
        const std::uint64_t seed = sessionSeed(base, QStringLiteral("CodePageGls/") + page, i);
        Rng rng(seed);
        ScriptRecipe recipe = pageRecipe(rng);
        // An export leaves colour codes out, and this compares whole lines.
        recipe.colorCodes = false;
        const QByteArray script = generateScript(rng, recipe, alphabet);

        WindowFixture f;
        // The setting goes in before the window starts and holds the row's own value, empty for
        // the system, while this test encodes and decodes with the resolved page.
        f.setSetting(kProgramKey, "CodePage", row.page.toStdString());
        Principal& w = f.start(f.write(QStringLiteral("gls.txt"), script));
        const auto trigger = [&w](const char* name) { w.findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
        const std::string where = "seed " + std::to_string(seed) + " (base " + std::to_string(base) + ", sequence "
                                + std::to_string(i) + "), code page " + page.toStdString();

        // The path is queued first because trigger() runs the action synchronously.
        f.dialogs.answers = {f.path(QStringLiteral("gls.gls"))};
        trigger("mnu_Export");
        ASSERT_FALSE(f.prompter.prompts.empty()) << where;
        ASSERT_EQ(f.prompter.prompts.back().text, w.session().interfaceText(texts::GLSCreated)) << where;

        const std::optional<QString> records = decodeStrictly(f.read(QStringLiteral("gls.gls")), page);
        ASSERT_TRUE(records) << where;
        QStringList lines = records->split(QStringLiteral("\r\n"));
        std::vector<QByteArray> replaced;
        for (QString& line : lines) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            // Lines without a colon are passed over without a draw. Of the others, remainders 0
            // and 1 out of five go on, so about two in five records are translated.
            if (colon < 0 || rng() % 5 > 1)
                continue;
            // The new text starts with the record's own key, so "12:Hello" becomes "12:12 " and
            // random characters. Records with different keys therefore get different texts, which
            // the search by content below relies on.
            const QString text = QStringLiteral("%1 ").arg(line.left(colon)) + pageText(rng, alphabet, 10, false);
            line = line.left(colon + 1) + text;
            const std::optional<QByteArray> bytes = encodeStrictly(text, page);
            ASSERT_TRUE(bytes) << where;
            replaced.push_back(*bytes);
        }
        const std::optional<QByteArray> gls = encodeStrictly(lines.join(QStringLiteral("\r\n")), page);
        ASSERT_TRUE(gls) << where;
        f.write(QStringLiteral("gls.gls"), *gls);

        // Clearing the export's prompts makes the last prompt after the import belong to the
        // import.
        f.prompter.prompts.clear();
        f.prompter.answers = {PromptAnswer::Ok};
        f.dialogs.answers = {f.path(QStringLiteral("gls.gls"))};
        trigger("mnu_Import");
        ASSERT_FALSE(f.prompter.prompts.empty()) << where;
        // A refusal is recorded without ending the test, so the remaining sequences still run.
        if (f.prompter.prompts.back().text != w.session().interfaceText(texts::ImportFinish)) {
            ADD_FAILURE() << where << ": the import was refused: "
                          << f.prompter.texts().join(QStringLiteral(" | ")).toStdString();
            continue;
        }

        const QByteArray saved = f.read(QStringLiteral("gls.txt"));
        if (const QString broken = promiseBreak(script, saved); !broken.isEmpty()) {
            ADD_FAILURE() << where << ": the imported script " << broken.toStdString();
            continue;
        }
        const std::vector<QByteArrayView> was = scriptLines(script);
        const std::vector<QByteArrayView> now = scriptLines(saved);
        for (std::size_t l = 0; l < was.size(); ++l) {
            // A line is excused when it holds the encoded bytes of any replaced record; the rest
            // must match byte for byte. Only the first offending line is reported.
            const bool tookRecord =
                std::any_of(replaced.begin(), replaced.end(), [&](const QByteArray& r) { return now[l].contains(r); });
            if (!tookRecord && was[l] != now[l]) {
                ADD_FAILURE() << where << ": line " << l + 1 << " took no new record but changed\n    was: "
                              << was[l].toByteArray().toHex(' ').toStdString()
                              << "\n    now: " << now[l].toByteArray().toHex(' ').toStdString();
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, FidelityCodePageGls, testing::ValuesIn(pageRows()), rowName);

} // namespace
