/*
 * Implements the webcam module over GStreamer. It initialises GStreamer once per process, starts
 * pipelines from a source description to a named app sink, reads frames from that sink, and lists
 * video source devices. start builds the pipeline and waits for it to play; the returned GstFeed
 * owns both pipeline and sink. Each takeFrame pulls at most one sample without waiting and copies
 * it into a QImage. Listing probes the device monitor once and turns each device into a
 * description that start accepts.
 */
#include "Module.h"
#include "WebcamFeed.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video-info.h>

#include <QStringList>

#include <memory>
#include <mutex>

namespace platform {

namespace {

// How long a source may take to open and deliver its first frame.
constexpr GstClockTime StartTimeout = 5 * GST_SECOND;

bool initialiseGStreamer(QString *reason) {
    static std::once_flag once;
    // The failure text is kept so every later call reports the same reason; after a success it
    // stays empty.
    static QString failure;
    std::call_once(once, [] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            failure = QString::fromUtf8(error ? error->message : "gst_init");
            g_clear_error(&error);
        }
    });
    // reason is written only when initialisation failed.
    if (!failure.isEmpty() && reason)
        *reason = failure;
    return failure.isEmpty();
}

QString firstError(GstElement *pipeline) {
    GstBus *bus = gst_element_get_bus(pipeline);
    // Only a message already queued on the bus is taken, without waiting; if nothing was posted
    // the result is empty.
    GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error ? error->message : "");
    g_clear_error(&error);
    gst_message_unref(message);
    return text;
}

// One sample as an image of its own; the padding byte of BGRx made opaque for RGB32.
QImage imageOf(GstSample *sample) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return {};
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    QImage image;
    // A buffer shorter than stride × height gives a null image. Example: 640 × 480 BGRx with a
    // stride of 2560 needs 1 228 800 bytes.
    if (map.size >= gsize(stride) * gsize(height)) {
        // copy() detaches the image from the mapped memory, which the unmap below releases.
        image = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        }
    }
    gst_buffer_unmap(buffer, &map);
    return image;
}

class GstFeed final : public WebcamFeed {
public:
    // The sink reference came from gst_bin_get_by_name and is released on its own; the pipeline is
    // set to NULL before its reference is dropped so its streaming stops.
    ~GstFeed() override {
        if (sink)
            gst_object_unref(sink);
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }

    QImage takeFrame() override {
        // A zero timeout returns at once; with max-buffers=1 and drop=true the sink holds only the
        // newest sample.
        GstSample *sample = gst_app_sink_try_pull_sample(sink, 0);
        if (!sample)
            return {};
        QImage image = imageOf(sample);
        gst_sample_unref(sample);
        return image;
    }

    GstElement *pipeline = nullptr;
    GstAppSink *sink = nullptr;
};

WebcamFeed *start(const QString &source, QString *reason) {
    if (!initialiseGStreamer(reason))
        return nullptr;
    // The newest frame only: a slow reader drops frames instead of queueing them.
    const QByteArray description = source.toUtf8() +
                                   " ! videoconvert ! video/x-raw,format=BGRx ! "
                                   "appsink name=frames max-buffers=1 drop=true sync=false";
    // Example description: "v4l2src device=/dev/video0 ! videoconvert ! … appsink …"; sync=false
    // makes the sink pass frames on as they come instead of pacing them by the clock.
    GError *error = nullptr;
    auto feed = std::make_unique<GstFeed>();
    feed->pipeline = gst_parse_launch(description.constData(), &error);
    // Any error counts as failure, even one that still produced a pipeline; the feed's destructor
    // then releases what was built.
    if (error || !feed->pipeline) {
        if (reason)
            *reason = QString::fromUtf8(error ? error->message : "gst_parse_launch");
        g_clear_error(&error);
        return nullptr;
    }
    // The sink is found by the name given in the description.
    feed->sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(feed->pipeline), "frames"));

    GstStateChangeReturn state = gst_element_set_state(feed->pipeline, GST_STATE_PLAYING);
    // An asynchronous change is waited for up to StartTimeout; still being ASYNC afterwards means
    // the source delivered nothing in time.
    if (state == GST_STATE_CHANGE_ASYNC)
        state = gst_element_get_state(feed->pipeline, nullptr, nullptr, StartTimeout);
    if (state == GST_STATE_CHANGE_FAILURE || state == GST_STATE_CHANGE_ASYNC) {
        if (reason) {
            *reason = firstError(feed->pipeline);
            if (reason->isEmpty())
                *reason = QStringLiteral("Die Quelle liefert keine Bilder.");
        }
        // Returning destroys feed, which sets the pipeline to NULL and frees it.
        return nullptr;
    }
    // The caller owns the feed, and deleting it stops the pipeline.
    return feed.release();
}

// The source description that opens `device`: its element with the property that picks it.
QString sourceOf(GstDevice *device) {
    GstStructure *properties = gst_device_get_properties(device);
    QString source;
    if (properties) {
        // V4L2 devices are opened by path, e.g. /dev/video0 gives "v4l2src device=/dev/video0".
        if (const gchar *path = gst_structure_get_string(properties, "device.path");
            path && g_str_has_prefix(path, "/dev/video"))
            source = QStringLiteral("v4l2src device=") + QString::fromUtf8(path);
        gst_structure_free(properties);
    }
    if (source.isEmpty()) {
        // Otherwise the description is the factory name alone, which opens that element with its
        // default properties; it is empty when no element can be made.
        GstElement *element = gst_device_create_element(device, nullptr);
        if (element) {
            GstElementFactory *factory = gst_element_get_factory(element);
            if (factory)
                source =
                    QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)));
            gst_object_unref(element);
        }
    }
    return source;
}

bool listCameras(QStringList *names, QStringList *sources, QString *reason) {
    if (!initialiseGStreamer(reason))
        return false;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    // Only devices of class Video/Source are listed.
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // Without starting: the devices present now, probed once.
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        auto *device = GST_DEVICE(item->data);
        const QString source = sourceOf(device);
        gchar *name = gst_device_get_display_name(device);
        // Devices without a usable source are skipped, as are any whose source repeats one already
        // listed, so the first name is kept.
        if (!source.isEmpty() && !sources->contains(source)) {
            *names << QString::fromUtf8(name ? name : "");
            *sources << source;
        }
        g_free(name);
    }
    // Each device in the list holds a reference, and these are released together with the list.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return true;
}

} // namespace

} // namespace platform

QUILMA_MODULE_ENTRY platform::WebcamFeed *quilma_start_webcam_feed(const QString &source,
                                                                   QString *reason) {
    return platform::start(source, reason);
}

QUILMA_MODULE_ENTRY bool quilma_list_webcams(QStringList *names, QStringList *sources,
                                             QString *reason) {
    return platform::listCameras(names, sources, reason);
}
