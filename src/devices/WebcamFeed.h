#pragma once
// What Webcam needs of GStreamer, in the "webcam" module (modules/WebcamFeedGst.cpp).

#include <QImage>
#include <QString>
#include <QStringList>

namespace platform {

// One running pipeline from a source to frames; destroying it stops the pipeline.
class WebcamFeed {
public:
    virtual ~WebcamFeed() = default;
    // The newest frame that has come since the last call, or a null image when none has.
    virtual QImage takeFrame() = 0;
};

// The module's entry: a running feed from the source description, or null with the reason.
using StartWebcamFeed = WebcamFeed *(const QString &source, QString *reason);
// The cameras present: their names and the source descriptions that open them; false with
// the reason when GStreamer cannot start.
using ListWebcams = bool(QStringList *names, QStringList *sources, QString *reason);
constexpr const char *WebcamModule = "webcam";
constexpr const char *WebcamListEntry = "quilma_list_webcams";
constexpr const char *WebcamFeedEntry = "quilma_start_webcam_feed";

} // namespace platform
