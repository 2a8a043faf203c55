/*
 * Shows a modal message box with one OK button, unless a handler set with setMessageBoxHandler
 * takes the request. The handler lives in a function-local static that both functions share.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
MessageBoxHandler &handler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void setMessageBoxHandler(MessageBoxHandler h) {
    handler() = std::move(h);
}

int MsgBox(const QString &text, int style, const QString &title, QWidget *parent) {
    MessageBoxRequest request{text, style, title};
    if (handler())
        return handler()(request);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The styles 16, 32, 48 and 64 all lie within bits 0x70, so any other bits are ignored: 48 + 1
    // still gives a warning icon.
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
    QMessageBox box(icon, title.isEmpty() ? QStringLiteral("Quilma") : title, text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.exec();
    return vbOK;
}

} // namespace platform
