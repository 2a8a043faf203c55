/*
 * Renders one chameleonButton to a PNG for the quilma-bmp button command. It checks the arguments,
 * starts a QApplication on the offscreen platform unless one is already set, and places the button
 * on a host widget of W x H. It puts the button into the requested state through focus, enabling
 * or synthetic mouse events, then grabs it and clears the pixels outside its mask to transparent.
 * It returns 0 on success, or 1 with a message on stderr.
 */
#include "render_button.h"

#include "chameleonButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include <cstdio>

namespace {

const char Usage[] = "usage: quilma-bmp button OUT.png W H LOOK STATE SCHEME [CAPTION]\n"
                     "       STATE: up, down, disabled, focus or hover";

int failWith(const QString &message) {
    std::fprintf(stderr, "quilma-bmp: %s\n", qPrintable(message));
    return 1;
}

// nullopt for text that is not a whole number, so bad input is told apart from 0.
std::optional<int> numberArg(const char *text) {
    bool ok = false;
    const int n = QString::fromLocal8Bit(text).toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

void sendMouse(QWidget *to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    // Events go to the button's centre, in local and global coordinates.
    const QPointF at(to->width() / 2.0, to->height() / 2.0);
    QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

} // namespace

int renderButton(int argc, char **argv) {
    // argv[0] is "button", so there are 7 arguments, or 8 with a caption.
    if (argc != 7 && argc != 8)
        return failWith(QString::fromLatin1(Usage));
    const QString out = QString::fromLocal8Bit(argv[1]);
    const auto w = numberArg(argv[2]), h = numberArg(argv[3]);
    const auto look = numberArg(argv[4]), scheme = numberArg(argv[6]);
    const QString state = QString::fromLocal8Bit(argv[5]);
    const QString caption = argc == 8 ? QString::fromLocal8Bit(argv[7]) : QString();
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 4096 || *h > 4096)
        return failWith(QStringLiteral("W and H must be whole numbers from 1 to 4096"));
    if (!look || !scheme)
        return failWith(QStringLiteral("LOOK and SCHEME must be whole numbers"));
    const QStringList states = {"up", "down", "disabled", "focus", "hover"};
    if (!states.contains(state))
        return failWith(QString::fromLatin1(Usage));

    // Only when unset, so a platform the caller chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication gets only the program name, so button arguments are never taken as Qt options;
    // appArgc must stay alive as long as app.
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);

    QWidget host;
    host.resize(*w, *h);
    // Owned by host and deleted with it.
    auto *button = new chameleonButton(&host);
    button->ReadProperties(PropertyBag{{"btype", *look}, {"coltype", *scheme}, {"tx", caption}});
    button->setGeometry(0, 0, *w, *h);
    host.show();
    QCoreApplication::processEvents();
    // Showing the window gives its only control the focus; only "focus" wants it.
    button->clearFocus();

    if (state == "down") {
        sendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    } else if (state == "disabled") {
        button->setEnabled(false);
    } else if (state == "focus") {
        button->setFocus(Qt::TabFocusReason);
    } else if (state == "hover") {
        sendMouse(button, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    }

    QImage picture = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A button without a mask keeps its whole rectangle.
    const QRegion shape = button->mask().isEmpty() ? QRegion(button->rect()) : button->mask();
    const qreal dpr = picture.devicePixelRatio();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!shape.contains(QPoint(int(x / dpr), int(y / dpr))))
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    if (!picture.save(out, "PNG"))
        return failWith(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
