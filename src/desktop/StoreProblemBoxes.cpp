/*
 * Registers a store-problem listener that turns each reported message into a warning box; the
 * queued invokeMethod runs the box code on the application object's thread, whichever thread
 * reported the problem.
 */
#include "StoreProblemBoxes.h"

#include "StoreProblems.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void showStoreProblemsInBoxes() {
    setStoreProblemListener([](const QString &message) {
        QMetaObject::invokeMethod(
            qApp,
            [message] {
                auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quilma"), message,
                                            QMessageBox::Ok);
                // Each box deletes itself when closed, and being non-modal, several can stay open
                // at once.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setModal(false);
                box->show();
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
