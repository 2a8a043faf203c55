#include "Webcam.h"

#include "Module.h"
#include "WebcamFeed.h"

namespace platform {

Webcam::Webcam() = default;

Webcam::~Webcam() = default;

bool Webcam::start(const QString &source, QString *reason) {
    stop();
    QString why;
    auto *startFeed =
        reinterpret_cast<StartWebcamFeed *>(moduleEntry(WebcamModule, WebcamFeedEntry, &why));
    if (startFeed)
        m_feed.reset(startFeed(source, &why));
    else
        why = QStringLiteral("Das Kamera-Modul fehlt.\n") + why;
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
