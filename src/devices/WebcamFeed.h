#pragma once
// What Webcam needs of GStreamer, in the "webcam" module (modules/WebcamFeedGst.cpp).

#include <QImage>
#include <QString>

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
constexpr const char *WebcamModule = "webcam";
constexpr const char *WebcamFeedEntry = "quilma_start_webcam_feed";

} // namespace platform
