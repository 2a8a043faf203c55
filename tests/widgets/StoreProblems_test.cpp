/*
 * Checks what happens when the store reports its problems in boxes and the user settings file
 * cannot be read. The file must be moved aside and reported in a single non-modal warning box,
 * even though the key is opened three times. The box must name both the file and the moved copy.
 */
#include "Registry.h"
#include "StoreProblemBoxes.h"
#include "StoreProblems.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace registry = platform::registry;

// Started from the desktop menu nobody sees stderr: a damaged settings file is told in a
// box that names it and where it went, once, without stopping the program.
TEST(StoreProblems, ADamagedSettingsFileIsToldOnceInABoxNamingWhereItWent) {
    QTemporaryDir dir;
    // Pointing the store at the temporary folder keeps the damaged file away from real settings.
    registry::setStoreFolders(dir.filePath(QStringLiteral("user")),
                              dir.filePath(QStringLiteral("machine")));
    const QString file = registry::storeFile(registry::HKEY_CURRENT_USER);
    QDir().mkpath(QFileInfo(file).path());
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("kaputt");
    }
    platform::showStoreProblemsInBoxes();
    // Anything the opens write to stderr is captured and dropped, keeping the test output quiet.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        registry::HKEY key = 0;
        registry::openKey(registry::HKEY_CURRENT_USER, QStringLiteral("Quilma"), &key);
    }
    testing::internal::GetCapturedStderr();
    auto boxes = [] {
        QList<QMessageBox *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                found << box;
        return found;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes().isEmpty(); }, 5000));
    // Lets any further boxes from the repeated opens appear before they are counted.
    QApplication::processEvents();
    const QList<QMessageBox *> shown = boxes();
    // The listener and folders are reset before the ASSERTs, because an ASSERT returns from the
    // test early on failure.
    platform::setStoreProblemListener({});
    registry::setStoreFolders({}, {});
    ASSERT_EQ(shown.size(), 1);
    const QStringList aside =
        QDir(QFileInfo(file).path()).entryList({QStringLiteral("registry.reg.beschaedigt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_FALSE(shown[0]->isModal());
    EXPECT_EQ(shown[0]->icon(), QMessageBox::Warning);
    EXPECT_TRUE(shown[0]->text().contains(file)) << shown[0]->text().toStdString();
    EXPECT_TRUE(shown[0]->text().contains(QFileInfo(file).path() + u'/' + aside[0]))
        << shown[0]->text().toStdString();
    // The box is a top-level window with no parent, so the test deletes it itself.
    delete shown[0];
}
