#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace platform {

class WebcamFeed;

// A camera preview: a GStreamer pipeline from a source element (by default the first V4L2
// camera, "v4l2src") to an app sink, the frames converted to Format_RGB32 on the way.
// GStreamer is loaded and initialised on the first start, not before: most runs never use a
// camera.
// A camera the desktop knows: its name and the source description for Webcam::start.
struct WebcamDevice {
    QString name;
    QString source;
};
// The video sources GStreamer's device monitor lists now; empty, with the reason, when it
// cannot run.
QList<WebcamDevice> listWebcams(QString *reason = nullptr);

class Webcam {
public:
    Webcam();
    ~Webcam(); // stops a running pipeline
    Webcam(const Webcam &) = delete;
    Webcam &operator=(const Webcam &) = delete;

    // Starts the pipeline from a source description (an element and its properties, as on a
    // gst-launch line). False, with GStreamer's reason, when no frames can come from it.
    bool start(const QString &source, QString *reason = nullptr);
    void stop();
    bool isRunning() const;

    // The newest frame that has come since the last call, or a null image when none has.
    QImage takeFrame();

private:
    std::unique_ptr<WebcamFeed> m_feed;
};

} // namespace platform
