#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Message box styles and answers (the numbers the program's forms use).
enum MsgBoxStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

struct MessageBoxRequest {
    QString text;
    int style = vbOKOnly;
    QString title;         // empty: the application's name
    QImage picture;        // shown beside the text instead of the icon when set
    QString details;       // the technical reason, behind the box's "Details" button
    int defaultAnswer = 0; // the button Enter chooses (a MsgBoxResult); 0: the first
};

// Shows a modal message box and returns the button chosen.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = {},
           QWidget *parent = nullptr, const QImage &picture = {});

int MsgBox(const MessageBoxRequest &request, QWidget *parent = nullptr);

// Tests replace the dialog by a handler; an empty function restores the dialog.
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
