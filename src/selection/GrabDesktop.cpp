#include "GrabDesktop.h"

#include "ScreenGrabber.h"
#include "frmFullScr.h"
#include "snap.h"

namespace snap {

void GrabDesktop() {
    frmFullScr &form = frmFullScr::instance();
    // The last frozen screen goes first, so that its memory can take the new one.
    form.pic->setPicture({});
    platform::ScreenGrabber &grabber = platform::screenGrabber();
    const QRect desktop = grabber.desktopRect();
    form.coverDesktop(desktop);
    // The start-up's capture hides at once and shows nothing: its pixels would only cost
    // start-up time (and, with a portal, a flash or a permission question).
    if (snap::HideOnActivate)
        return;
    QImage frozen = grabber.grab(desktop);
    frozen.setDevicePixelRatio(form.devicePixelRatioF());
    form.pic->setPicture(std::move(frozen));
}

} // namespace snap
