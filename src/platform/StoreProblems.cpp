/*
 * Passes each distinct store problem message once to a listener, and holds messages back until a
 * listener is set. One mutex guards the shared state, and the listener is called only after the
 * lock is released, so it may report problems itself. showStoreProblemsInBoxes installs a listener
 * that shows each message in a non-modal box.
 */
#include "StoreProblems.h"

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QStringList>

#include <mutex>

namespace platform {

namespace {

std::mutex problemMutex;
QSet<QString> toldProblems;
QStringList waitingProblems;
StoreProblemListener problemListener;

} // namespace

void tellStoreProblem(const QString &message) {
    StoreProblemListener listener;
    {
        std::lock_guard guard(problemMutex);
        // A message told before is dropped, even if it is still waiting for a listener.
        if (toldProblems.contains(message))
            return;
        toldProblems.insert(message);
        if (!problemListener) {
            waitingProblems << message;
            return;
        }
        listener = problemListener;
    }
    listener(message);
}

void setStoreProblemListener(StoreProblemListener listener) {
    QStringList waiting;
    {
        std::lock_guard guard(problemMutex);
        problemListener = listener;
        // An empty listener leaves the waiting messages for the next listener that is set.
        if (listener)
            waiting.swap(waitingProblems);
    }
    for (const QString &message : waiting)
        listener(message);
}

void showStoreProblemsInBoxes() {
    setStoreProblemListener([](const QString &message) {
        // Queued onto qApp, so the box is created on the application's thread, whichever thread
        // reported the problem.
        QMetaObject::invokeMethod(
            qApp,
            [message] {
                auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quilma"), message,
                                            QMessageBox::Ok);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setModal(false);
                box->show();
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
