/*
 * Forwards camera listing and pipeline starting to entries of the webcam module, looked up on each
 * call. It keeps the running feed so frames are taken from it until it is stopped or replaced.
 */
#include "Webcam.h"

#include "Module.h"
#include "WebcamFeed.h"

namespace platform {

QList<WebcamDevice> listWebcams(QString *reason) {
    QString why;
    auto *list = reinterpret_cast<ListWebcams *>(moduleEntry(WebcamModule, WebcamListEntry, &why));
    QStringList names, sources;
    // The module fills two lists in step, with name i belonging to source i.
    if (!list || !list(&names, &sources, &why)) {
        if (reason)
            *reason = why;
        return {};
    }
    QList<WebcamDevice> devices;
    for (qsizetype i = 0; i < names.size(); ++i)
        devices.append({names[i], sources[i]});
    return devices;
}

Webcam::Webcam() = default;

Webcam::~Webcam() = default;

bool Webcam::start(const QString &source, QString *reason) {
    // The old pipeline is destroyed before a new one opens, and it stays stopped if the new start
    // fails.
    stop();
    QString why;
    auto *startFeed =
        reinterpret_cast<StartWebcamFeed *>(moduleEntry(WebcamModule, WebcamFeedEntry, &why));
    if (startFeed)
        m_feed.reset(startFeed(source, &why));
    else
        why = QStringLiteral("Das Kamera-Modul fehlt.\n") + why;
    // The reason is written only on failure.
    if (reason && !m_feed)
        *reason = why;
    return m_feed != nullptr;
}

void Webcam::stop() {
    m_feed.reset();
}

bool Webcam::isRunning() const {
    return m_feed != nullptr;
}

QImage Webcam::takeFrame() {
    return m_feed ? m_feed->takeFrame() : QImage();
}

} // namespace platform
