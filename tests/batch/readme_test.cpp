#include "batchrun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vexlor::testing_support;

namespace {

const QString kSource = QStringLiteral(VEXLOR_SOURCE_DIR);

struct Block {
    int line = 0; // of its opening fence, from 1
    QString language;
    QStringList lines;
};

// The fenced blocks of a markdown text; an opening fence without its closing one is reported.
std::vector<Block> fencedBlocks(const QString& text, QString& unclosed) {
    std::vector<Block> blocks;
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::optional<Block> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(QLatin1String("```"))) {
            if (open)
                open->lines << lines[i];
            continue;
        }
        if (open) {
            // A closing fence carries no language; one that does opens a block inside another.
            if (line != QLatin1String("```"))
                unclosed =
                    QStringLiteral("line %1 opens a block inside the one from line %2").arg(i + 1).arg(open->line);
            blocks.push_back(*open);
            open.reset();
        } else {
            open = Block{static_cast<int>(i + 1), line.mid(3), {}};
        }
    }
    if (open)
        unclosed = QStringLiteral("the block from line %1 is never closed").arg(open->line);
    return blocks;
}

// What a reader copies from the README runs: its fences pair up, every script it names is in
// scripts/, and every vexlor-batch command it shows is one the tool knows.
TEST(Readme, BlocksPairUpAndNameWhatExists) {
    QFile file(kSource + QStringLiteral("/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString unclosed;
    const std::vector<Block> blocks = fencedBlocks(QString::fromUtf8(file.readAll()), unclosed);
    EXPECT_TRUE(unclosed.isEmpty()) << unclosed.toStdString();

    const QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("registry.reg"));
    int commands = 0;
    for (const Block& block : blocks) {
        if (block.language != QLatin1String("sh"))
            continue;
        for (const QString& raw : block.lines) {
            const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
            QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty() && words.first() == QLatin1String("sudo"))
                words.removeFirst();
            if (words.isEmpty())
                continue;
            const QString program = words.first();
            const QString where = QStringLiteral("README line %1: %2").arg(block.line).arg(line);
            if (program.startsWith(QLatin1String("scripts/"))) {
                EXPECT_TRUE(QFileInfo(kSource + QLatin1Char('/') + program).isFile()) << where.toStdString();
                ++commands;
            } else if (program.endsWith(QLatin1String("vexlor-batch"))) {
                QStringList command{words.value(1)};
                if (command.first() == QLatin1String("po"))
                    command << words.value(2);
                const BatchRun help = runBatch(command + QStringList{QStringLiteral("--help")}, registry);
                EXPECT_EQ(help.exitCode, 0) << where.toStdString() << "\n" << help.err.toStdString();
                ++commands;
            }
        }
    }
    // The README shows both kinds; a parse that finds none has gone wrong.
    EXPECT_GT(commands, 0);
}

} // namespace
