#include "guitestsupport.h"

#include "gui/editing/fragmentcheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// A message with colour codes, one a + joins to a name, and one more.
const QByteArray kScript =
    "mes \"Hello ^FF0000friend^000000\";\r\n"
    "mes \"Welcome\" + .@name$;\r\n"
    "mes \"Goodbye\";\r\n";

const QColor kDarkRed(128, 0, 0);

class WindowChecks : public testing::Test, public WindowFixture {
protected:
    Principal* w = nullptr;

    void load(const QByteArray& script = kScript) {
        setSetting(kProgramKey, "NavMode", "0");
        w = &open(QStringLiteral("s.txt"), script);
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        prompter.prompts.clear();
    }
    std::string view() const { return std::string(w->m_view->textView()); }
    QString editor() const { return w->m_lineEdit->text(); }
    QString status() const { return w->m_statusLabel->text(); }
    std::int32_t opening() const { return w->navigator().current().opening.value; }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = w->focusWidget() ? w->focusWidget() : w->m_view;
        QTest::keyClick(target, k, mods);
    }
    // Types `text` over the current fragment and presses `k`.
    void write(const QString& text, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w->m_lineEdit->setText(text);
        key(k, mods);
    }
};

// An error stops Enter, Up and Down alike: nothing is written, nothing moves, the editor keeps
// the text in dark red, and the status line names the check and what to change.
TEST_F(WindowChecks, AnErrorStopsTheWrite) {
    load();
    const std::string before = view();
    const std::int32_t at = opening();
    const QString broken = QStringLiteral("Hola ^FF00amigo");
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Up}) {
        write(broken, k);
        EXPECT_EQ(view(), before) << k;
        EXPECT_EQ(opening(), at) << k;
        EXPECT_EQ(editor(), broken) << k;
        EXPECT_EQ(w->m_lineEdit->palette().color(QPalette::Base), kDarkRed) << k;
        EXPECT_TRUE(status().contains(QStringLiteral("color-broken"))) << status().toStdString();
        EXPECT_TRUE(status().contains(QStringLiteral("six hex digits"))) << status().toStdString();
        EXPECT_EQ(w->m_statusLabel->toolTip(), status()) << "the whole sentence on hover";
        EXPECT_FALSE(w->session().isDirty());
        EXPECT_TRUE(prompter.prompts.empty());
    }
    // Nor does a save write it: the file stays as it was.
    w->session().save();
    EXPECT_EQ(read(QStringLiteral("s.txt")), kScript);
    // A text the checks let through is written at once.
    write(QStringLiteral("Hola ^FF0000amigo^000000"), Qt::Key_Return);
    EXPECT_NE(view().find("Hola ^FF0000amigo^000000"), std::string::npos);
    EXPECT_FALSE(status().contains(QStringLiteral("color-broken")));
}

// Ctrl+Enter writes it anyway, and that fragment no longer stops on that check while the script
// is open; another fragment still does, and a reload forgets it.
TEST_F(WindowChecks, CtrlEnterWritesAnywayAndSilencesThatFragment) {
    load();
    const std::int32_t first = opening();
    write(QStringLiteral("Hola ^FF00amigo"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_NE(view().find("Hola ^FF00amigo"), std::string::npos);
    EXPECT_TRUE(w->session().isDirty());
    write(QStringLiteral("Hola ^FF00 otra vez"), Qt::Key_Down);
    EXPECT_NE(view().find("Hola ^FF00 otra vez"), std::string::npos);
    EXPECT_NE(opening(), first);

    key(Qt::Key_Down);
    const std::string before = view();
    write(QStringLiteral("Adios ^FF"), Qt::Key_Return);
    EXPECT_EQ(view(), before);
    EXPECT_TRUE(status().contains(QStringLiteral("color-broken")));

    w->session().loadScript();
    ASSERT_EQ(opening(), first);
    const std::string reloaded = view();
    write(QStringLiteral("Hola ^FF00amigo"), Qt::Key_Return);
    EXPECT_EQ(view(), reloaded);
}

// A warning writes, says so in the status line through the step it came with, and is gone with
// the next one.
TEST_F(WindowChecks, AWarningWritesAndShowsUntilTheNextStep) {
    load();
    key(Qt::Key_Down);
    ASSERT_EQ(editor(), QStringLiteral("Welcome"));
    write(QStringLiteral("Bienvenido "), Qt::Key_Down);
    EXPECT_NE(view().find("\"Bienvenido \" + .@name$"), std::string::npos);
    EXPECT_EQ(editor(), QStringLiteral("Goodbye"));
    EXPECT_TRUE(status().contains(QStringLiteral("concat-space"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("joined with +"))) << status().toStdString();
    key(Qt::Key_Up);
    EXPECT_FALSE(status().contains(QStringLiteral("concat-space"))) << status().toStdString();
}

// Edition > Check Script lists what the checks find against the text of the load, and a double
// click on a row makes its fragment current.
TEST_F(WindowChecks, CheckScriptListsFindingsAndGoesToThem) {
    load();
    const std::int32_t first = opening();
    write(QStringLiteral("Hola ^FF00amigo"), Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_NE(opening(), first);

    auto* action = w->findChild<QAction*>(QStringLiteral("mnu_CheckScript"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    auto* dialog = w->findChild<QDialog*>(QStringLiteral("dlg_CheckScript"));
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lst_Findings"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("1"));
    EXPECT_EQ(row->text(1), QStringLiteral("Error"));
    EXPECT_EQ(row->text(2), QStringLiteral("color-broken"));
    EXPECT_TRUE(row->text(3).contains(QStringLiteral("six hex digits")));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const QRect rect = list->visualItemRect(row);
    // The press of a first click is what the view's double click goes by.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(opening(), first);
    EXPECT_EQ(editor(), QStringLiteral("Hola ^FF00amigo"));
    EXPECT_EQ(QString::fromStdString(w->m_view->selectedUtf8()), QStringLiteral("Hola ^FF00amigo"));
}

// Going to a finding writes the editor's text first, which moves what follows it; the finding
// still goes to its own literal, and a reload closes a list whose places are gone.
TEST_F(WindowChecks, GoingToAFindingAfterAnUnwrittenEditFindsItsLiteral) {
    load("mes \"Hello\";\r\nmes \"Bye\", \"Hi ^FF0000friend^000000\";\r\n");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    write(QStringLiteral("Hola ^FF00amigo"), Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    w->m_lineEdit->setText(QStringLiteral("Adi\u00f3s, hasta pronto"));
    w->findChild<QAction*>(QStringLiteral("mnu_CheckScript"))->trigger();
    auto* dialog = w->findChild<QDialog*>(QStringLiteral("dlg_CheckScript"));
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lst_Findings"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(view(), "mes \"Adi\xc3\xb3s, hasta pronto\";\r\nmes \"Bye\", \"Hola ^FF00amigo\";\r\n");
    EXPECT_EQ(editor(), QStringLiteral("Hola ^FF00amigo"));
    EXPECT_EQ(QString::fromStdString(w->m_view->selectedUtf8()), QStringLiteral("Hola ^FF00amigo"));

    QPointer<QDialog> open(dialog);
    w->session().loadScript();
    QApplication::processEvents();
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

// The checks judge a text against the fragment as the script was loaded. A save is no load: the
// source stays the loaded one, which has a short colour code of its own, so one short code is
// still allowed and a second one stops. A reload makes the saved translation, which has none,
// the source, and the same single short code stops.
TEST_F(WindowChecks, ASaveKeepsTheLoadedSourceAndAReloadTakesTheSavedOne) {
    load("mes \"Hi ^FF00 there\";\r\n");
    write(QStringLiteral("Hola amigo"), Qt::Key_Return);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"Hola amigo\";\r\n"));
    ASSERT_FALSE(w->session().isDirty());

    const QString oneShort = QStringLiteral("Hola ^FF00 amigo");
    write(QStringLiteral("Hola ^FF00 ^AB amigo"), Qt::Key_Return);
    EXPECT_EQ(view(), "mes \"Hola amigo\";\r\n");
    EXPECT_TRUE(status().contains(QStringLiteral("color-broken"))) << status().toStdString();
    write(oneShort, Qt::Key_Return);
    EXPECT_EQ(view(), "mes \"Hola ^FF00 amigo\";\r\n");

    w->session().loadScript();
    ASSERT_EQ(view(), "mes \"Hola amigo\";\r\n");
    write(oneShort, Qt::Key_Return);
    EXPECT_EQ(view(), "mes \"Hola amigo\";\r\n");
    EXPECT_TRUE(status().contains(QStringLiteral("color-broken"))) << status().toStdString();
    EXPECT_FALSE(w->session().isDirty());
}

} // namespace
