/*
 * Tests the about box frmAbout: its texts and three hyperlinks, and which system-information tool
 * its button starts. The fixture swaps the platform's program starter and message box handler for
 * recorders and points PATH at an empty temporary folder. machineStore writes the machine file of
 * a TemporaryRegistry in .reg text form, so the store's keys decide which path is started or
 * whether the NoInfo message appears.
 */
#include "../../unit/TemporaryRegistry.h"
#include "Hyperlink.h"
#include "MessageBox.h"
#include "Shell.h"
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        // The starter records each requested path and reports success as m_startWorks says.
        platform::setProgramStarter([this](const QString &path) {
            m_started << path;
            return m_startWorks;
        });
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            m_messages << r.text;
            return int(platform::vbOK);
        });
        // No desktop tools: the store alone decides.
        qputenv("PATH", m_noTools.path().toUtf8());
    }
    void TearDown() override {
        // m_oldPath was read when the fixture was built, before SetUp changed PATH.
        qputenv("PATH", m_oldPath);
        platform::setProgramStarter({});
        platform::setMessageBoxHandler({});
    }

    void machineStore(const QByteArray &keys) {
        // Each call replaces the whole file, header line included, so cases do not add up.
        putFile(m_store.machineFile(), "Windows Registry Editor Version 5.00\n\n" + keys);
    }

    TemporaryRegistry m_store;
    QTemporaryDir m_noTools;
    QByteArray m_oldPath = qgetenv("PATH");
    QStringList m_started;
    QStringList m_messages;
    bool m_startWorks = true;
};

const QString NoInfo = QStringLiteral("Systeminformationen sind momentan nicht verfügbar");

} // namespace

TEST_F(AboutBox, ShowsTheNameTheProjectVersionAndTheThreeLinks) {
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Info zu Quilma"));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Quilma"));
    EXPECT_EQ(box.lblVersion->text(), QStringLiteral("Version 3.0.0"));
    EXPECT_FALSE(box.lblDescription->text().isEmpty());
    EXPECT_TRUE(box.lblDisclaimer->text().isEmpty());
    EXPECT_EQ(box.Label1->text(), QStringLiteral("Homepage:"));
    EXPECT_EQ(box.Label2->text(), QStringLiteral("eMail:"));
    EXPECT_EQ(box.Label3->text(), QStringLiteral("Sponsorpage:"));
    EXPECT_EQ(box.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.cmdSysInfo->text(), QStringLiteral("&Systeminfo..."));

    EXPECT_TRUE(box.Hyperlink1->Url().startsWith(QStringLiteral("https://")));
    // The mail link's address is its caption with mailto: in front.
    EXPECT_EQ(box.Hyperlink2->Url(), QStringLiteral("mailto:") + box.Hyperlink2->Caption());
    EXPECT_TRUE(box.Hyperlink3->Url().startsWith(QStringLiteral("https://")));
    for (Hyperlink *link : {box.Hyperlink1, box.Hyperlink2, box.Hyperlink3}) {
        EXPECT_TRUE(platform::isOpenableAddress(link->Url())) << link->Url().toStdString();
        EXPECT_TRUE(link->FontUnderline());
        EXPECT_EQ(link->ForeColor(), 0xFF0000u);
    }
}

TEST_F(AboutBox, SystemInformationStartsTheToolTheMachineStoreNamesOrSaysThereIsNone) {
    QTemporaryDir folder;
    // An empty file is enough: the second-key case expects it to be found by name in the folder
    // the store gives.
    putFile(folder.path() + QStringLiteral("/MSINFO32.EXE"), "");
    const QByteArray first = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n";
    const QByteArray second = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n";
    const QByteArray withTool = "\"MSINFO\"=\"" + folder.path().toUtf8() + "\"\n";
    struct Case {
        const char *name;
        QByteArray store;
        bool startWorks;
        QString started; // empty: nothing
    };
    // Worked: with the first key, its PATH value is started as given although nothing exists at
    // /opt/msinfo; with only the second key, MSINFO's folder plus MSINFO32.EXE is started only
    // when that file exists; a PATH stored as hex data gives no path and no start.
    const Case cases[] = {
        {"the first value wins", first + "\"PATH\"=\"/opt/msinfo\"\n" + second + withTool, true,
         QStringLiteral("/opt/msinfo")},
        {"the second key with the tool in its folder", second + withTool, true,
         folder.path() + QStringLiteral("/MSINFO32.EXE")},
        {"the second key without the tool", second + "\"MSINFO\"=\"/nirgends\"\n", true, {}},
        {"a PATH of another type yields an empty path", first + "\"PATH\"=hex:01,02\n", true, {}},
        {"a tool that does not start", first + "\"PATH\"=\"/opt/msinfo\"\n", false,
         QStringLiteral("/opt/msinfo")},
        {"neither key", {}, true, {}},
    };
    for (const Case &c : cases) {
        machineStore(c.store);
        m_started.clear();
        m_messages.clear();
        m_startWorks = c.startWorks;
        // A new box per case, built after that case's store has been written.
        frmAbout box;
        box.cmdSysInfo->click();
        EXPECT_EQ(m_started, c.started.isEmpty() ? QStringList() : QStringList{c.started})
            << c.name;
        // The message is expected whenever nothing was started or the start failed; e.g. "a tool
        // that does not start" asks for /opt/msinfo, gets false back and shows NoInfo.
        const bool started = !c.started.isEmpty() && c.startWorks;
        EXPECT_EQ(m_messages, started ? QStringList() : QStringList{NoInfo}) << c.name;
    }
}

TEST_F(AboutBox, ADesktopToolIsStartedWhereTheStoreNamesNone) {
    // The tool sits in the folder PATH now points at, with owner read and execute rights; the
    // store names no tool here, so the box is expected to find this file through PATH.
    const QString tool = m_noTools.path() + QStringLiteral("/hardinfo");
    putFile(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    frmAbout box;
    // StartSysInfo is called directly rather than through the button.
    box.StartSysInfo();
    EXPECT_EQ(m_started, QStringList{tool});
    EXPECT_TRUE(m_messages.isEmpty());
}
