#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QDBusConnection;
class QWindow;

namespace platform {

// A failure that a grabber reports to its caller instead of handing out a picture of
// nothing: a number and a description the user can read.
class GrabError : public std::runtime_error {
public:
    GrabError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number;
};

// Reads pixels off the screen. All coordinates are physical screen pixels of the whole
// desktop (every monitor), whatever device-pixel ratio the program's windows use.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // A short name for messages and measurements ("xcb-shm", "xcb", "portal", "qt", "image").
    virtual QString name() const = 0;

    // The desktop in physical pixels; empty when no screen can be read.
    virtual QRect desktopRect() = 0;

    // The pixels of rect as a Format_RGB32 image of rect's size, grabbed straight into
    // the image's own memory. Parts outside the desktop are black. A null image when
    // the screen cannot be read.
    virtual QImage grab(const QRect &rect) = 0;

    // Where the window's outer frame (window-manager decoration included) starts on the
    // desktop. 0 is the desktop itself. Nothing when there is no such window.
    virtual std::optional<QPoint> windowFrameOrigin(quintptr window) = 0;

    // Gives back memory kept only to make the next grab faster.
    virtual void releaseIdleMemory() {}

    // True when the user sees or hears a grab (a portal may flash the screen or ask for
    // permission): grabs whose picture nobody looks at are then left out.
    virtual bool isNoticeable() const { return false; }

    // True when the last grab gave no picture because the user chose to stop waiting for
    // it: nothing went wrong that would need telling.
    virtual bool wasGivenUp() const { return false; }

    // What went wrong with the last grab that gave no picture and what the user can do about
    // it, in German; empty when the plain report says all there is.
    virtual QString failureReason() const { return {}; }
};

// The report of a grab that gave no picture, with the grabber's reason where it has one.
QString unreadableScreenText(const ScreenGrabber &grabber);

// The grabber the program uses. Chosen once, on first use, for the session it runs in
// (in a Wayland session the desktop portal; on X11 MIT-SHM, else plain image requests;
// elsewhere Qt's screen grab).
ScreenGrabber &screenGrabber();
// Replaces the program's grabber (tests, or a backend chosen by the caller).
void setScreenGrabber(std::unique_ptr<ScreenGrabber> grabber);

// The best grabber for this session.
std::unique_ptr<ScreenGrabber> createScreenGrabber();

// X11 over Qt's own connection. With shared memory the server writes the pixels into a
// segment that the returned image then owns; without it they travel in the reply.
// Null when the session is not X11 or the screen format is not 24-bit true colour (or
// when shared memory is asked for but not available).
std::unique_ptr<ScreenGrabber> createXcbScreenGrabber(bool sharedMemory);

// The desktop portal's screenshot (org.freedesktop.portal.Screenshot) on `bus`: in a
// Wayland session the only way to read other programs' windows. Every grab asks for the
// whole desktop and waits up to timeoutMs for it (the portal may first ask the user;
// after a moment a hint says so and lets the user give up).
// Null when the bus has no portal.
std::unique_ptr<ScreenGrabber> createPortalScreenGrabber(const QDBusConnection &bus,
                                                         int timeoutMs = 30000);

// The portal's name for the window a request belongs to ("x11:" and the window's id in
// hex); empty without a window, or where the windows are not X11 ones.
QString parentWindowHandle(const QString &platform, const QWindow *window);

// The window whose command asks for the screen while it runs, named to a portal so that its
// question stands over it. Taken when the command starts: the window may be hidden or lose the
// focus before the request goes out. Without one, the window with the focus.
class RequestingWindow {
public:
    explicit RequestingWindow(QWindow *window);
    ~RequestingWindow();
    RequestingWindow(const RequestingWindow &) = delete;
    RequestingWindow &operator=(const RequestingWindow &) = delete;

    static QWindow *current();
};

// Qt's QScreen::grabWindow: works wherever Qt can read the screen.
std::unique_ptr<ScreenGrabber> createQtScreenGrabber();

// A fixed picture standing in for the desktop (tests, or a picture file). Windows other
// than 0 are not known to it.
std::unique_ptr<ScreenGrabber> createImageScreenGrabber(QImage desktop);

} // namespace platform
