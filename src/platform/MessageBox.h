#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Message box styles and answers (the numbers the program's forms use).
enum MsgBoxStyle {
    vbOKOnly = 0,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2 };

struct MessageBoxRequest {
    QString text;
    int style = vbOKOnly;
    QString title; // empty: the application's name
};

// Shows a modal message box and returns the button chosen.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = {},
           QWidget *parent = nullptr);

// Tests replace the dialog by a handler; an empty function restores the dialog.
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
