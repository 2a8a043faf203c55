#pragma once

#include <QCursor>

// The pointing hand shown over buttons with HandPointer set; drawn by the program itself.
QCursor handCursor();
