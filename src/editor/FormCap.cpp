#include "FormCap.h"

#include "PictureBox.h"
#include "Screen.h"
#include "WindowStyle.h"

#include <QGroupBox>

FormCap::FormCap(QWidget *parent) : QMainWindow(parent, FixedToolWindow) {
    setWindowTitle(QStringLiteral("Capturebild"));
    setObjectName(QStringLiteral("FormCap"));

    auto *client = new QWidget(this);
    client->setFixedSize(platform::twipsToPixels(0, 0, 3795, 6240).size());
    setCentralWidget(client);

    Frame1 = new QGroupBox(QStringLiteral("Tools"), client);
    Frame1->setGeometry(platform::twipsToPixels(0, 0, 3735, 1815));
    QFont bold = Frame1->font();
    bold.setBold(true);
    Frame1->setFont(bold);
    Frame2 = new QGroupBox(QStringLiteral("Farbe"), Frame1);
    Frame2->setGeometry(platform::twipsToPixels(120, 240, 735, 1455));
    Frame2->setFont(font());
    picColorL = new PictureBox(Frame2);
    picColorL->setGeometry(platform::twipsToPixels(120, 240, 400, 615));
    picColorL->setToolTip(QStringLiteral("Farbe auswählen"));

    kadO = new PictureBox(client);
    kadO->setGeometry(platform::twipsToPixels(0, 1920, 2325, 1725));
    kadO->hide();
    kadI = new PictureBox(kadO);
    kadI->move(0, 0);
    picS = new PictureBox(kadI);
    picS->move(0, 0);

    setFixedSize(sizeHint());
}
