/*
 * Holds the program's screen grabber and provides two grabbers built on Qt: one reading the
 * primary screen, one cutting from a fixed picture. Both pass grabs through grabWithin, which
 * grabs only the part of a rectangle that lies on the desktop and fills the rest with black. Qt's
 * logical coordinates become physical pixels through the primary screen's device-pixel ratio.
 * screenGrabber creates the grabber on first use from createScreenGrabber; setScreenGrabber
 * destroys whichever grabber it replaces.
 */
#include "ScreenGrabber.h"
#include "ScreenGrabberClip.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstring>

namespace platform {

namespace {

// A function-local static, so the holder exists at the first call whatever the order of static
// initialisation.
std::unique_ptr<ScreenGrabber> &current() {
    static std::unique_ptr<ScreenGrabber> grabber;
    return grabber;
}

qreal primaryRatio() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Each value is rounded on its own: at ratio 1.5, logical (1, 1, 3, 3) becomes (2, 2, 5, 5).
QRect toPhysical(const QRect &logical, qreal ratio) {
    return QRect(int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio)),
                 int(std::lround(logical.width() * ratio)),
                 int(std::lround(logical.height() * ratio)));
}

class QtScreenGrabber final : public ScreenGrabber {
public:
    QString name() const override { return QStringLiteral("qt"); }

    QRect desktopRect() override { return qtDesktopRect(); }

    QImage grab(const QRect &rect) override {
        return grabWithin(rect, desktopRect(), [](const QRect &inside) {
            QScreen *screen = QGuiApplication::primaryScreen();
            if (!screen)
                return QImage();
            // Flooring the origin and rounding the size up makes the logical area asked of Qt at
            // least as large as inside.
            const qreal ratio = primaryRatio();
            // Qt takes logical coordinates; at a fractional ratio the edges may round
            // differently, so the result is fitted to the size asked for.
            QImage shot = screen
                              ->grabWindow(0, int(std::floor(inside.x() / ratio)),
                                           int(std::floor(inside.y() / ratio)),
                                           int(std::ceil(inside.width() / ratio)),
                                           int(std::ceil(inside.height() / ratio)))
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
            // Set to 1 so the image's size counts physical pixels, as every grab promises.
            shot.setDevicePixelRatio(1.0);
            if (shot.isNull() || shot.size() == inside.size())
                return shot;
            return shot.copy(0, 0, inside.width(), inside.height());
        });
    }

    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        return qtWindowFrameOrigin(window);
    }
};

class ImageScreenGrabber final : public ScreenGrabber {
public:
    // Converted once here, so every copy grab hands out is already Format_RGB32.
    explicit ImageScreenGrabber(QImage desktop)
        : m_desktop(desktop.convertToFormat(QImage::Format_RGB32)) {
        m_desktop.setDevicePixelRatio(1.0);
    }

    QString name() const override { return QStringLiteral("image"); }
    QRect desktopRect() override { return m_desktop.rect(); }

    QImage grab(const QRect &rect) override {
        return grabWithin(rect, desktopRect(),
                          [this](const QRect &inside) { return m_desktop.copy(inside); });
    }

    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        // The picture has no windows: only 0, the desktop itself, has an origin.
        return window == 0 ? std::optional<QPoint>(QPoint(0, 0)) : std::nullopt;
    }

private:
    QImage m_desktop;
};

} // namespace

QRect qtDesktopRect() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // virtualGeometry spans every screen; it is scaled with the primary screen's ratio.
    return screen ? toPhysical(screen->virtualGeometry(), primaryRatio()) : QRect();
}

std::optional<QPoint> qtWindowFrameOrigin(quintptr window) {
    if (window == 0)
        return QPoint(0, 0);
    for (QWindow *w : QGuiApplication::allWindows()) {
        // Only windows that already have a platform window are compared, since winId() would
        // create one.
        if (w->handle() && w->winId() == window)
            return toPhysical(w->frameGeometry(), w->devicePixelRatio()).topLeft();
    }
    return std::nullopt;
}

// Example: rect (-10, 0, 100, 50) on desktop (0, 0, 1920, 1080) gives inside (0, 0, 90, 50) and at
// (10, 0); each of the 50 lines copies 360 bytes, starting 40 bytes into the black line. The copy
// assumes part is Format_RGB32 and of inside's size.
QImage grabWithin(const QRect &rect, const QRect &desktop,
                  const std::function<QImage(const QRect &)> &grabInside) {
    if (rect.isEmpty())
        return {};
    const QRect inside = rect.intersected(desktop);
    if (inside == rect)
        return grabInside(rect);

    QImage whole(rect.size(), QImage::Format_RGB32);
    // Allocation fails for sizes too large, giving null rather than a partly filled picture.
    if (whole.isNull())
        return {};
    whole.fill(Qt::black);
    if (inside.isEmpty())
        return whole;
    const QImage part = grabInside(inside);
    // A failed inner grab gives null, not black, so a failure is not taken for area off the
    // desktop.
    if (part.isNull())
        return {};
    const QPoint at = inside.topLeft() - rect.topLeft();
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(whole.scanLine(at.y() + y) + at.x() * 4, part.constScanLine(y),
                    size_t(part.width()) * 4);
    return whole;
}

QString unreadableScreenText(const ScreenGrabber &grabber) {
    QString text = QStringLiteral("Der Bildschirm konnte nicht gelesen werden.");
    // The grabber's reason follows the plain report after an empty line.
    if (const QString reason = grabber.failureReason(); !reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

ScreenGrabber &screenGrabber() {
    if (!current())
        current() = createScreenGrabber();
    return *current();
}

void setScreenGrabber(std::unique_ptr<ScreenGrabber> grabber) {
    current() = std::move(grabber);
}

// Tried in order: the portal only when WAYLAND_DISPLAY is set, then X11 with shared memory, then
// plain X11, and finally Qt, which always gives a grabber.
std::unique_ptr<ScreenGrabber> createScreenGrabber() {
    // Under Wayland an X11 grab (through Xwayland) sees only the X11 programs' windows.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (auto portal = createPortalScreenGrabber(QDBusConnection::sessionBus()))
            return portal;
    }
    if (auto shm = createXcbScreenGrabber(true))
        return shm;
    if (auto plain = createXcbScreenGrabber(false))
        return plain;
    return createQtScreenGrabber();
}

std::unique_ptr<ScreenGrabber> createQtScreenGrabber() {
    return std::make_unique<QtScreenGrabber>();
}

std::unique_ptr<ScreenGrabber> createImageScreenGrabber(QImage desktop) {
    return std::make_unique<ImageScreenGrabber>(std::move(desktop));
}

} // namespace platform
