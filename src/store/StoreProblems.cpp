/*
 * Keeps each store problem text once under one mutex and hands it to the listener, holding texts
 * back while no listener is set; the listener is called only after the lock is released.
 */
#include "StoreProblems.h"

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
        if (toldProblems.contains(message))
            return;
        // A text counts as told even while it only waits, so a repeat before any listener is set
        // is not queued twice.
        toldProblems.insert(message);
        if (!problemListener) {
            waitingProblems << message;
            return;
        }
        listener = problemListener;
    }
    // Calling outside the lock lets the listener itself report a problem or change the listener
    // without blocking on the mutex.
    listener(message);
}

void setStoreProblemListener(StoreProblemListener listener) {
    QStringList waiting;
    {
        std::lock_guard guard(problemMutex);
        problemListener = listener;
        if (listener)
            waiting.swap(waitingProblems);
    }
    for (const QString &message : waiting)
        listener(message);
}

} // namespace platform
