#include "CaptureDesktop.h"

#include "MessageBox.h"
#include "ScreenGrabber.h"

#include <new>
#include <optional>
#include <stdexcept>

namespace CaptureDesktop {

namespace {

// What a grab that gave no picture reports (the number of an invalid picture).
constexpr int ScreenUnreadable = 481;

// Runs one step; an error raised in it is shown as the source followed directly by the
// error's number and description, and the caller goes on with its next step.
template <typename Step> void trapped(const char *source, Step step) {
    int number = 0;
    QString description;
    try {
        step();
        return;
    } catch (const platform::GrabError &e) {
        number = e.number();
        description = QString::fromStdString(e.what());
    } catch (const std::bad_alloc &) {
        number = 7;
        description = QStringLiteral("Nicht genügend Speicher");
    } catch (const std::overflow_error &) {
        number = 6;
        description = QStringLiteral("Überlauf");
    } catch (const std::exception &) {
        number = 51;
        description = QStringLiteral("Interner Fehler");
    }
    platform::MsgBox(QString::fromLatin1(source) + QString::number(number) + description,
                     platform::vbOKOnly);
}

} // namespace

QImage CaptureScreen() {
    QRect desktop;
    trapped("Project1.Module1.CaptureScreen",
            [&] { desktop = platform::screenGrabber().desktopRect(); });
    return CaptureWindow(0, 0, 0, desktop.width(), desktop.height());
}

QImage CaptureWindow(quintptr hWndSrc, std::int32_t LeftSrc, std::int32_t TopSrc,
                     std::int32_t WidthSrc, std::int32_t HeightSrc) {
    static constexpr const char *source = "Project1.Module1.CaptureWindow";
    std::optional<QPoint> frame;
    trapped(source, [&] { frame = platform::screenGrabber().windowFrameOrigin(hWndSrc); });
    if (!frame || WidthSrc <= 0 || HeightSrc <= 0)
        return {};

    // A screen that cannot be read (a refused portal) is reported, and gives no picture
    // rather than a black one that would pass for a capture. A user who stopped waiting
    // for the portal knows why there is none.
    QImage bitmap;
    trapped(source, [&] {
        bitmap = platform::screenGrabber().grab(
            QRect(frame->x() + LeftSrc, frame->y() + TopSrc, WidthSrc, HeightSrc));
        if (bitmap.isNull() && !platform::screenGrabber().wasGivenUp())
            throw platform::GrabError(ScreenUnreadable,
                                      platform::unreadableScreenText(platform::screenGrabber()));
    });
    return bitmap;
}

} // namespace CaptureDesktop
