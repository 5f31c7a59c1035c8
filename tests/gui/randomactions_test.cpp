/*
 * Runs random action sequences over corpus scripts and generated ones, to show that the bytes
 * outside the literals survive. Each test fills a RowPlan with a row name, a scenario factory, an
 * action mix and a number of sequences, then hands it to runRow. The factories draw from the Rng
 * passed to them, so one random stream decides the navigation mode and, where a script is
 * generated, its content too. The last test takes the editing actions out of the mix first.
 */
#include "fidelitysupport.h"
#include "files.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

using namespace vexlor::fidelity;

namespace {

QString corpusDir() {
    return QStringLiteral(VEXLOR_CORPUS_DIR);
}

using vexlor::testing_support::CorpusRow;

std::vector<CorpusRow> corpusRows() {
    return vexlor::testing_support::corpusRows(corpusDir());
}

// Any of the four modes, the players' one included.
int navMode(Rng& rng) {
    return static_cast<int>(rng() % 4);
}

class FidelityCorpus : public testing::TestWithParam<CorpusRow> {};

TEST_P(FidelityCorpus, KeepEveryByteOutsideTheLiterals) {
    const CorpusRow& row = GetParam();
    // A row whose file is empty or gone is skipped, so a machine without the corpus does not fail
    // here.
    if (row.file.isEmpty() || !QFileInfo::exists(row.file))
        GTEST_SKIP() << "no corpus at " << corpusDir().toStdString();
    QFile file(row.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    RowPlan plan;
    plan.row = QStringLiteral("Corpus/") + QString::fromStdString(row.name);
    // The bytes are captured by value, so the factory does not depend on the local array. The
    // script is the same for each sequence; just the mode varies.
    plan.scenario = [bytes](Rng& rng) {
        return Scenario{QStringLiteral("script.txt"), bytes, QStringLiteral("windows-1252"), navMode(rng)};
    };
    plan.mix = translatorMix();
    plan.sequences = 4;
    runRow(plan);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FidelityCorpus, testing::ValuesIn(corpusRows()),
                         [](const testing::TestParamInfo<CorpusRow>& info) { return info.param.name; });

struct GeneratedRow {
    const char* name;
    ScriptRecipe recipe;
    VEXLOR_NAMED_ROW(GeneratedRow)
};

class FidelityGenerated : public testing::TestWithParam<GeneratedRow> {};

TEST_P(FidelityGenerated, KeepEveryByteOutsideTheLiterals) {
    const GeneratedRow& row = GetParam();
    RowPlan plan;
    plan.row = QStringLiteral("Generated/") + QString::fromLatin1(row.name);
    // The recipe is copied into the lambda, and a new script is generated on each call. Braces
    // evaluate their arguments from left to right, so the script is drawn before the mode;
    // swapping the two would change what a given seed produces.
    plan.scenario = [recipe = row.recipe](Rng& rng) {
        const Alphabet& latin = alphabetOf(QStringLiteral("windows-1252"));
        return Scenario{QStringLiteral("generated.txt"), generateScript(rng, recipe, latin),
                        QStringLiteral("windows-1252"), navMode(rng)};
    };
    plan.mix = translatorMix();
    plan.sequences = 8;
    runRow(plan);
}

ScriptRecipe recipe(LineEnds ends, bool finalBreak, int blocks) {
    ScriptRecipe r;
    r.ends = ends;
    r.finalBreak = finalBreak;
    r.blocks = blocks;
    return r;
}

ScriptRecipe longMessage() {
    ScriptRecipe r = recipe(LineEnds::CrLf, true, 1);
    r.longMessage = true;
    return r;
}

// Zero blocks and no final break, so nothing but the single message is asked for.
ScriptRecipe singleMessage() {
    ScriptRecipe r = recipe(LineEnds::Mixed, false, 0);
    r.singleMessage = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Generated, FidelityGenerated,
    testing::Values(GeneratedRow{"CrLf", recipe(LineEnds::CrLf, true, 3)},
                    GeneratedRow{"Lf", recipe(LineEnds::Lf, true, 3)},
                    GeneratedRow{"Cr", recipe(LineEnds::Cr, true, 3)},
                    GeneratedRow{"MixedNoFinalBreak", recipe(LineEnds::Mixed, false, 3)},
                    GeneratedRow{"OneBlock", recipe(LineEnds::CrLf, false, 1)},
                    GeneratedRow{"ManyBlocks", recipe(LineEnds::Mixed, true, 12)},
                    GeneratedRow{"LongMessage", longMessage()}, GeneratedRow{"SingleMessage", singleMessage()}),
    vexlor::testing_support::RowName{});

// Looking around, searching, menus and saving without an edit never change a byte.
TEST(FidelityCalm, LookingAroundChangesNothing) {
    ActionMix mix = translatorMix();
    // Action kinds that can alter the script go; a new editing kind added to translatorMix() has
    // to be listed here as well.
    std::erase_if(mix.weights, [](const auto& w) {
        return w.first == ActionKind::Type || w.first == ActionKind::SetEditor || w.first == ActionKind::Rename
            || w.first == ActionKind::Import || w.first == ActionKind::EditorMenu || w.first == ActionKind::CarryOver;
    });
    // Keys that can edit or commit text go too, among them V, X and Z, the letters of the usual
    // paste, cut and undo shortcuts.
    std::erase_if(mix.keys, [](const auto& k) {
        return k.first == Qt::Key_Return || k.first == Qt::Key_Enter || k.first == Qt::Key_Up || k.first == Qt::Key_Down
            || k.first == Qt::Key_Escape || k.first == Qt::Key_Backspace || k.first == Qt::Key_Delete
            || k.first == Qt::Key_V || k.first == Qt::Key_X || k.first == Qt::Key_Z;
    });
    RowPlan plan;
    plan.row = QStringLiteral("Calm");
    plan.scenario = [](Rng& rng) {
        const Alphabet& latin = alphabetOf(QStringLiteral("windows-1252"));
        // The final break is drawn before the script, so both variants turn up over the sequences.
        ScriptRecipe r = recipe(LineEnds::Mixed, rng() % 2 == 0, 2);
        return Scenario{QStringLiteral("calm.txt"), generateScript(rng, r, latin), QStringLiteral("windows-1252"),
                        navMode(rng)};
    };
    plan.mix = mix;
    plan.sequences = 8;
    runRow(plan);
}

} // namespace
