/*
 * Writes and reads the files that tests work on, and lists the real scripts that table tests run
 * over. A file that fails becomes a test failure at once, with its path and the system's message,
 * so a test does not go on with wrong data unnoticed.
 */
#include "files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

namespace vexlor::testing_support {

void writeFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).path();
    ASSERT_TRUE(QDir().mkpath(folder)) << "cannot make the folder " << folder.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        << "cannot open " << path.toStdString() << " to write: " << file.errorString().toStdString();
    // A short write or a failed flush would leave a fixture that is not what the test says.
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString() << ": " << file.errorString().toStdString();
    ASSERT_TRUE(file.flush()) << path.toStdString() << ": " << file.errorString().toStdString();
    file.close();
    // close returns nothing, so a failure in it can be seen only by asking for the error
    // afterwards.
    ASSERT_EQ(file.error(), QFileDevice::NoError) << path.toStdString() << ": " << file.errorString().toStdString();
}

QByteArray readFile(const QString& path) {
    QByteArray bytes;
    // ASSERT returns from the function it is in; the lambda lets it do so while a value is returned.
    [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << "cannot open " << path.toStdString() << " to read: " << file.errorString().toStdString();
        bytes = file.readAll();
        // readAll does not report a failure in its result; a read that broke off shows only here.
        ASSERT_EQ(file.error(), QFileDevice::NoError) << path.toStdString() << ": " << file.errorString().toStdString();
    }();
    return bytes;
}

namespace {

std::string rowName(const QString& baseName) {
    QString name = baseName;
    // The 7 below is the length of "__npc__". "HerculesWS-Hercules__npc__cities__alberta" is cut
    // to "HerculesWS", then "_" and "cities__alberta" are added.
    const qsizetype npc = name.indexOf(QLatin1String("__npc__"));
    if (npc > 0)
        name = name.left(name.indexOf(QLatin1Char('-'))) + QLatin1Char('_') + name.mid(npc + 7);
    // gtest takes only letters, digits and underscores in a name; a run of other characters
    // becomes one underscore.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name.toStdString();
}

} // namespace

std::vector<CorpusRow> corpusRows(const QString& builtIn) {
    const QByteArray fromEnvironment = qgetenv("VEXLOR_CORPUS");
    const QDir dir(fromEnvironment.isEmpty() ? builtIn : QString::fromLocal8Bit(fromEnvironment));
    std::vector<CorpusRow> rows;
    std::set<std::string> names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        std::string name = rowName(info.completeBaseName());
        // Different files can give the same name: "a-b" and "a_b" both become "a_b", so the second
        // is called "a_b_". gtest needs unique names.
        while (!names.insert(name).second)
            name += "_";
        rows.push_back({name, info.absoluteFilePath()});
    }
    // An empty table would produce no test that could report the missing corpus.
    if (rows.empty())
        rows.push_back({"CorpusMissing", QString()});
    return rows;
}

} // namespace vexlor::testing_support
