/*
 * Shows a modal QMessageBox built from a MessageBoxRequest and turns the button pressed back into
 * the program's MsgBoxResult numbers. A handler set with setMessageBoxHandler answers every call
 * before any dialog is built. The short overload only packs its arguments into a request with no
 * details and no default answer.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
// A function-local static, so it exists before first use; it stays empty, and the dialog stays
// real, until a handler is set.
MessageBoxHandler &handler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void setMessageBoxHandler(MessageBoxHandler h) {
    handler() = std::move(h);
}

int MsgBox(const QString &text, int style, const QString &title, QWidget *parent,
           const QImage &picture) {
    return MsgBox(MessageBoxRequest{text, style, title, picture, {}, 0}, parent);
}

int MsgBox(const MessageBoxRequest &request, QWidget *parent) {
    const int style = request.style;
    if (handler())
        return handler()(request);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon sits in bits 0x70 and the buttons in 0x7: style 36 (vbYesNo plus vbQuestion) gives
    // 32, a question icon, and 4, Yes and No.
    switch (style & 0x70) {
    case vbCritical:
        icon = QMessageBox::Critical;
        break;
    case vbQuestion:
        icon = QMessageBox::Question;
        break;
    case vbExclamation:
        icon = QMessageBox::Warning;
        break;
    case vbInformation:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((style & 0x7) == vbOKCancel)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    else if ((style & 0x7) == vbYesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(icon, request.title.isEmpty() ? QStringLiteral("Quilma") : request.title,
                    request.text, buttons, parent ? parent : QApplication::activeWindow());
    if (!request.picture.isNull())
        box.setIconPixmap(QPixmap::fromImage(request.picture));
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    switch (request.defaultAnswer) {
    case vbOK:
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case vbCancel:
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case vbYes:
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case vbNo:
        box.setDefaultButton(QMessageBox::No);
        break;
    default:
        break;
    }
    // Only Cancel, Yes and No have answers of their own; any other result of exec() answers vbOK.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return vbOK;
    }
}

} // namespace platform
