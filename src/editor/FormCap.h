#pragma once

#include <QMainWindow>

class PictureBox;
class QGroupBox;

// The editor window: the captured picture on its drawing surface and the paint tools.
class FormCap : public QMainWindow {
    Q_OBJECT
public:
    explicit FormCap(QWidget *parent = nullptr);

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    PictureBox *picColorL = nullptr;
    PictureBox *kadO = nullptr; // outer frame around the canvas
    PictureBox *kadI = nullptr; // inner frame
    PictureBox *picS = nullptr; // the drawing surface
};
