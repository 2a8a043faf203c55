#include "ScreenGrabber.h"
#include "ScreenGrabberClip.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Collects the portal's answers. Every Response of the portal is kept by its request path:
// a portal that chooses the path itself may answer before the caller has learned it.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    struct Answer {
        uint code = 2; // the portal's "other error"
        QVariantMap results;
    };
    QString awaited;
    QHash<QString, Answer> answers;

    bool arrived() const { return answers.contains(awaited); }
    Answer answer() const { return answers.value(awaited); }

signals:
    void done();

public slots:
    void onResponse(uint response, const QVariantMap &results, const QDBusMessage &message) {
        answers.insert(message.path(), Answer{response, results});
        if (arrived())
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

    // Any request path: the one the portal will use is known only after it has answered the
    // call, perhaps after its Response.
    bool listen(PortalResponse &response) {
        const bool connected =
            m_bus.connect(kPortalService, QString(), kRequestInterface, QStringLiteral("Response"),
                          &response, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
        // The match rule goes to the bus without waiting for it. A round trip after it makes
        // sure the bus has it before the portal is asked.
        m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus.Peer"),
                                                  QStringLiteral("Ping")),
                   QDBus::Block, m_timeoutMs);
        return connected;
    }

    void stopListening(PortalResponse &response) {
        m_bus.disconnect(kPortalService, QString(), kRequestInterface, QStringLiteral("Response"),
                         &response, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    }

    // The whole desktop as the portal sees it; null when it cannot or will not give it.
    QImage screenshot() {
        const QString token = QStringLiteral("quilma%1").arg(++m_requests);
        PortalResponse response;
        response.awaited = requestPath(token);
        // Listening before asking: the answer may come before the call returns.
        listen(response);

        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
            QStringLiteral("Screenshot"));
        call << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("modal"), true},
                            {QStringLiteral("interactive"), false}};
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            stopListening(response);
            qWarning().noquote() << "Bildschirmfoto über das Desktop-Portal fehlgeschlagen:"
                                 << reply.errorMessage();
            return {};
        }
        // Portals older than handle tokens choose the path themselves.
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        if (!handle.isEmpty())
            response.awaited = handle;

        if (!response.arrived()) {
            QEventLoop loop;
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&response, &PortalResponse::done, &loop, &QEventLoop::quit);
            giveUp.start(m_timeoutMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        stopListening(response);
        const bool arrived = response.arrived();
        const PortalResponse::Answer answer = response.answer();
        if (!arrived || answer.code != 0) {
            qWarning().noquote() << "Das Desktop-Portal hat kein Bildschirmfoto geliefert"
                                 << (arrived ? QStringLiteral("(abgelehnt)")
                                             : QStringLiteral("(keine Antwort)"));
            return {};
        }
        return takeFile(QUrl(answer.results.value(QStringLiteral("uri")).toString()));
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
