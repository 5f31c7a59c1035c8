#include "files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        ASSERT_EQ(file.error(), QFileDevice::NoError) << path.toStdString() << ": " << file.errorString().toStdString();
    }();
    return bytes;
}

QString corpusFolder(const QString& builtIn) {
    const QByteArray fromEnvironment = qgetenv("VEXLOR_CORPUS");
    return fromEnvironment.isEmpty() ? builtIn : QString::fromLocal8Bit(fromEnvironment);
}

} // namespace vexlor::testing_support
