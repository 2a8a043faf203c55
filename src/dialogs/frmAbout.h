#pragma once

#include <QDialog>

class Hyperlink;
class QLabel;
class QPushButton;

// The program's information window: name, version, slogan, three links and the system
// information tool. Shown modally and destroyed when closed.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows a new about box modally over `parent` and waits until it is closed.
    static void showModal(QWidget *parent);

    // Finds and starts the system information tool, or says that there is none.
    void StartSysInfo();

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    Hyperlink *Hyperlink1 = nullptr;
    Hyperlink *Hyperlink2 = nullptr;
    Hyperlink *Hyperlink3 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
};
