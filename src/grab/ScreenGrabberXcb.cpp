/*
 * Grabs screen pixels from the X server over Qt's own xcb connection, either with a plain GetImage
 * whose reply buffer becomes the picture, or through a MIT-SHM segment that the server writes
 * into. createXcbScreenGrabber checks that the root window's pixels match Format_RGB32 in memory,
 * that the extension answers when shared memory is asked for, and that a one-pixel grab works
 * before it hands out a grabber. Shared segments come from a SegmentPool held by shared_ptr. Each
 * picture carries a Lease that gives its segment back to the pool when the QImage frees its
 * memory, so the pool can outlive the grabber.
 */
#include "ScreenGrabber.h"
#include "ScreenGrabberClip.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// xcb replies are allocated with malloc and must be released with free, so Reply<T> owns one and
// frees it with std::free.
template <typename T> struct FreeReply {
    void operator()(T *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// The screen number Qt connected to, from the display name (":0.1" is screen 1).
int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The dot is searched only after the last colon, so dots in a host name are skipped. ":1.2"
    // gives colon 0 and dot 2, and mid(3) parses to 2. With no dot, or text that is not a number,
    // the result is 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

xcb_screen_t *screenOf(xcb_connection_t *c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Counts number down while walking the roots. When the setup lists no more than number
    // screens, the loop ends and null is returned.
    for (; it.rem; --number, xcb_screen_next(&it)) {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}

// True when a Z-pixmap of the root's depth is exactly QImage::Format_RGB32 in memory.
bool isRgb32(xcb_connection_t *c, const xcb_screen_t *screen) {
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        (screen->root_depth != 24 && screen->root_depth != 32))
        return false;
    bool format = false;
    // The last pixmap format listed for the root depth decides. A depth with no listed format
    // leaves format false.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            // Only the root visual is checked. It must be TrueColor with red in the third byte,
            // green in the second and blue in the lowest. With LSB-first order, each pixel then
            // lies in memory as B, G, R and a pad byte.
            if (v.data->visual_id == screen->root_visual)
                return format && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                       v.data->blue_mask == 0xFF;
        }
    }
    return false;
}

// The connection belongs to Qt: once the application object is gone it must not be used.
bool connectionAlive() {
    return QCoreApplication::instance() != nullptr;
}

// One SysV segment: id from shmget, data where it is mapped here, size in bytes, and xid naming
// the server's attachment. id -1 and null data mark a segment that was never created.
struct Segment {
    int id = -1;
    std::uint8_t *data = nullptr;
    size_t size = 0;
    xcb_shm_seg_t xid = 0;
};

// Shared memory that the server keeps attached between grabs. Fresh memory costs a page
// fault per page on both sides, far more than the copy itself, so one segment is kept
// for the next grab once its picture has been released.
class SegmentPool {
public:
    explicit SegmentPool(xcb_connection_t *c) : m_c(c) {}
    ~SegmentPool() {
        if (m_idle)
            destroy(*m_idle);
    }

    // Reuses the idle segment when it is large enough; otherwise it detaches that one and creates
    // a new segment of exactly size bytes. A taken segment is no longer idle, so the caller must
    // hand it back through release.
    std::optional<Segment> acquire(size_t size) {
        if (m_idle && m_idle->size >= size) {
            Segment s = *m_idle;
            m_idle.reset();
            return s;
        }
        if (m_idle) {
            destroy(*m_idle);
            m_idle.reset();
        }
        return create(size);
    }

    void dropIdle() {
        if (m_idle)
            destroy(*m_idle);
        m_idle.reset();
    }

    // At most one segment stays idle. If one is already idle, or Qt's connection is gone, the
    // returned segment is destroyed instead.
    void release(const Segment &s) {
        if (m_idle || !connectionAlive())
            destroy(s);
        else
            m_idle = s;
    }

private:
    std::optional<Segment> create(size_t size) {
        Segment s;
        s.size = size;
        s.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (s.id < 0)
            return std::nullopt;
        void *at = shmat(s.id, nullptr, 0);
        // shmat reports failure as (void *)-1, not null. The segment is then removed so that it
        // does not linger.
        if (at == reinterpret_cast<void *>(-1)) {
            shmctl(s.id, IPC_RMID, nullptr);
            return std::nullopt;
        }
        s.data = static_cast<std::uint8_t *>(at);
        s.xid = xcb_generate_id(m_c);
        // xcb_request_check waits for the server's answer to the attach, so a refused attach is
        // known before the segment is used.
        Reply<xcb_generic_error_t> error(
            xcb_request_check(m_c, xcb_shm_attach_checked(m_c, s.xid, s.id, 0)));
        // Once both sides are attached the segment can be marked for removal: it then
        // disappears with the last detach, even if the program dies.
        shmctl(s.id, IPC_RMID, nullptr);
        if (error) {
            // IPC_RMID is already set, so this detach lets the system free the segment.
            shmdt(s.data);
            return std::nullopt;
        }
        // Faulted in now, the pages cost nothing when the picture is first shown. One call
        // faults them in about twice as fast as touching each page; kernels before 5.14 do
        // not know it.
        if (madvise(s.data, size, MADV_POPULATE_WRITE) != 0)
            std::memset(s.data, 0, size);
        return s;
    }

    // The detach request is flushed so that it leaves at once. Without a live connection, only the
    // local mapping is dropped.
    void destroy(const Segment &s) {
        if (connectionAlive()) {
            xcb_shm_detach(m_c, s.xid);
            xcb_flush(m_c);
        }
        shmdt(s.data);
    }

    xcb_connection_t *m_c;
    std::optional<Segment> m_idle;
};

// The cleanup info of a shared-memory QImage. Its shared_ptr keeps the pool alive for as long as
// any picture still uses one of its segments.
struct Lease {
    std::shared_ptr<SegmentPool> pool;
    Segment segment;
};

void returnLease(void *info) {
    auto *lease = static_cast<Lease *>(info);
    lease->pool->release(lease->segment);
    delete lease;
}

// Cleanup for grabPlain's pictures: frees the whole xcb reply that the picture's pixels point
// into.
void freeReply(void *reply) {
    std::free(reply);
}

class XcbScreenGrabber final : public ScreenGrabber {
public:
    XcbScreenGrabber(xcb_connection_t *c, xcb_window_t root, bool sharedMemory)
        : m_c(c), m_root(root), m_pool(sharedMemory ? std::make_shared<SegmentPool>(c) : nullptr) {}

    void releaseIdleMemory() override {
        if (m_pool)
            m_pool->dropIdle();
    }

    QString name() const override {
        return m_pool ? QStringLiteral("xcb-shm") : QStringLiteral("xcb");
    }

    QRect desktopRect() override {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr));
        return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
    }

    QImage grab(const QRect &rect) override {
        // The root geometry is queried again for every grab, so a changed desktop size is seen.
        // The lambda chooses the shared or the plain path by whether a pool exists.
        return grabWithin(rect, desktopRect(), [this](const QRect &inside) {
            return m_pool ? grabShared(inside) : grabPlain(inside);
        });
    }

    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        // 0 and the root window both stand for the desktop, whose origin is (0, 0).
        if (window == 0 || window == m_root)
            return QPoint(0, 0);
        const std::optional<xcb_window_t> frame = topLevelOf(m_c, xcb_window_t(window));
        if (!frame)
            return std::nullopt;
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, *frame), nullptr));
        if (!geometry)
            return std::nullopt;
        // GetGeometry's x and y give the frame's position within its parent window.
        return QPoint(geometry->x, geometry->y);
    }

private:
    QImage grabShared(const QRect &r) {
        // Four bytes a pixel with no line padding, as isRgb32 demands. A 100 × 50 grab needs 20
        // 000 bytes.
        const size_t bytes = size_t(r.width()) * size_t(r.height()) * 4;
        std::optional<Segment> segment = m_pool->acquire(bytes);
        if (!segment)
            return {};
        xcb_generic_error_t *error = nullptr;
        // A plane mask of ~0u asks for all planes, and offset 0 puts the image at the start of the
        // segment. Coordinates are cut to the protocol's 16-bit fields.
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            m_c,
            xcb_shm_get_image(m_c, m_root, std::int16_t(r.x()), std::int16_t(r.y()),
                              std::uint16_t(r.width()), std::uint16_t(r.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment->xid, 0),
            &error));
        // Only whether a reply came matters. The error is freed unread, and free on null does
        // nothing.
        std::free(error);
        if (!reply) {
            // The segment goes back to the pool unused, so a later grab can take it.
            m_pool->release(*segment);
            return {};
        }
        // The picture points straight into shared memory. The Lease returns the segment only when
        // the picture's data is freed, so the segment is never reused while a picture still shows
        // it.
        return QImage(segment->data, r.width(), r.height(), qsizetype(r.width()) * 4,
                      QImage::Format_RGB32, returnLease, new Lease{m_pool, *segment});
    }

    QImage grabPlain(const QRect &r) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(r.x()),
                          std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height()),
                          ~0u),
            &error);
        std::free(error);
        if (!reply)
            return {};
        const auto length = size_t(xcb_get_image_data_length(reply));
        // A reply shorter than width × height × 4 bytes cannot fill the picture, so it is dropped.
        if (length < size_t(r.width()) * size_t(r.height()) * 4) {
            std::free(reply);
            return {};
        }
        // The reply's own buffer becomes the picture's memory.
        return QImage(xcb_get_image_data(reply), r.width(), r.height(), qsizetype(r.width()) * 4,
                      QImage::Format_RGB32, freeReply, reply);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    std::shared_ptr<SegmentPool> m_pool;
};

bool hasSharedMemory(xcb_connection_t *c) {
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present)
        return false;
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    return version != nullptr;
}

} // namespace

// Returns null when the connection is missing or broken, the screen is not found or not RGB32,
// shared memory is asked for but not offered, or a test grab fails.
std::unique_ptr<ScreenGrabber> createXcbScreenGrabber(bool sharedMemory) {
    xcb_connection_t *c = qtXcbConnection();
    if (!c || xcb_connection_has_error(c))
        return nullptr;
    xcb_screen_t *screen = screenOf(c, screenNumber());
    if (!screen || !isRgb32(c, screen))
        return nullptr;
    if (sharedMemory && !hasSharedMemory(c))
        return nullptr;
    auto grabber = std::make_unique<XcbScreenGrabber>(c, screen->root, sharedMemory);
    // The extension may be there while the server cannot reach this process's memory
    // (another machine or IPC namespace): one pixel tells.
    if (grabber->grab(QRect(0, 0, 1, 1)).isNull())
        return nullptr;
    return grabber;
}

} // namespace platform
