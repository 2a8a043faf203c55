#include "ScreenGrabber.h"
#include "ScreenGrabberClip.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Collects the portal's answer to one request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    bool arrived = false;
    uint code = 2; // the portal's "other error" until it answers
    QVariantMap results;

signals:
    void done();

public slots:
    void onResponse(uint response, const QVariantMap &answer) {
        arrived = true;
        code = response;
        results = answer;
        emit done();
    }
};

class PortalScreenGrabber final : public ScreenGrabber {
public:
    PortalScreenGrabber(const QDBusConnection &bus, int timeoutMs)
        : m_bus(bus), m_timeoutMs(timeoutMs) {}

    QString name() const override { return QStringLiteral("portal"); }
    bool isNoticeable() const override { return true; }

    // The desktop the program's windows live on, which the selection window covers.
    QRect desktopRect() override { return qtDesktopRect(); }

    QImage grab(const QRect &rect) override {
        const QRect desktop = desktopRect();
        QImage shot = screenshot();
        if (shot.isNull() || desktop.isEmpty())
            return {};
        // A scaled Wayland desktop gives more pixels than an Xwayland program addresses:
        // fitted, the picture shows the same screen in the program's coordinates.
        if (shot.size() != desktop.size()) {
            shot = shot.scaled(desktop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
        }
        return grabWithin(rect, desktop, [&](const QRect &inside) {
            return inside == desktop ? shot : shot.copy(inside.translated(-desktop.topLeft()));
        });
    }

    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        return qtWindowFrameOrigin(window);
    }

private:
    QString requestPath(const QString &token) const {
        // The portal names the request after the caller's unique bus name, ":1.42" → "1_42".
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    }

    bool listen(const QString &path, PortalResponse &response) {
        return m_bus.connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"),
                             &response, SLOT(onResponse(uint, QVariantMap)));
    }

    void stopListening(const QString &path, PortalResponse &response) {
        m_bus.disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"),
                         &response, SLOT(onResponse(uint, QVariantMap)));
    }

    // The whole desktop as the portal sees it; null when it cannot or will not give it.
    QImage screenshot() {
        const QString token = QStringLiteral("quilma%1").arg(++m_requests);
        QString path = requestPath(token);
        PortalResponse response;
        // Listening before asking: the answer may come before the call returns.
        listen(path, response);

        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
            QStringLiteral("Screenshot"));
        call << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("modal"), true},
                            {QStringLiteral("interactive"), false}};
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            stopListening(path, response);
            qWarning().noquote() << "Bildschirmfoto über das Desktop-Portal fehlgeschlagen:"
                                 << reply.errorMessage();
            return {};
        }
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        if (handle != path && !handle.isEmpty()) {
            // Portals older than handle tokens choose the path themselves.
            stopListening(path, response);
            path = handle;
            listen(path, response);
        }

        if (!response.arrived) {
            QEventLoop loop;
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&response, &PortalResponse::done, &loop, &QEventLoop::quit);
            giveUp.start(m_timeoutMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        stopListening(path, response);
        if (!response.arrived || response.code != 0) {
            qWarning().noquote() << "Das Desktop-Portal hat kein Bildschirmfoto geliefert"
                                 << (response.arrived ? QStringLiteral("(abgelehnt)")
                                                      : QStringLiteral("(keine Antwort)"));
            return {};
        }
        return takeFile(QUrl(response.results.value(QStringLiteral("uri")).toString()));
    }

    // The portal's file is only the way the pixels travel: read, then removed, so that
    // captures do not pile up in the user's folders.
    static QImage takeFile(const QUrl &uri) {
        if (!uri.isLocalFile())
            return {};
        const QString file = uri.toLocalFile();
        QImage image(file);
        QFile::remove(file);
        if (image.isNull())
            return {};
        image = image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1.0);
        return image;
    }

    QDBusConnection m_bus;
    int m_timeoutMs;
    int m_requests = 0;
};

} // namespace

std::unique_ptr<ScreenGrabber> createPortalScreenGrabber(const QDBusConnection &bus,
                                                         int timeoutMs) {
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    const QDBusConnectionInterface &daemon = *bus.interface();
    const bool present = daemon.isServiceRegistered(kPortalService).value() ||
                         daemon.activatableServiceNames().value().contains(kPortalService);
    if (!present)
        return nullptr;
    return std::make_unique<PortalScreenGrabber>(bus, timeoutMs);
}

} // namespace platform

#include "ScreenGrabberPortal.moc"
