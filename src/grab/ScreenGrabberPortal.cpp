#include "PortalRegistry.h"
#include "ScreenGrabber.h"
#include "ScreenGrabberClip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// How long a request may stay unanswered before the user learns why nothing happens: a
// portal that asks for permission waits, on GNOME without end.
constexpr int kHintAfterMs = 700;

// What the user reads when the portal gives no picture.
const QString kDenied = QStringLiteral(
    "Der Desktop hat Quilma das Bildschirmfoto verweigert. Erlauben Sie Quilma "
    "Bildschirmfotos und versuchen Sie es erneut; wie das geht, steht in der Hilfe unter "
    "„Hinweise zu Wayland“.");
const QString kPortalSilent = QStringLiteral(
    "Das Desktop-Portal hat nicht rechtzeitig geantwortet. Prüfen Sie, ob xdg-desktop-portal "
    "und das Portal Ihres Desktops laufen, und versuchen Sie es erneut.");
const QString kPortalBroken = QStringLiteral(
    "Das Desktop-Portal konnte kein Bildschirmfoto aufnehmen. Prüfen Sie, ob "
    "xdg-desktop-portal und das Portal Ihres Desktops (z. B. xdg-desktop-portal-gnome, -kde "
    "oder -wlr) installiert sind und laufen.");

// GNOME answers a stored "no" at once with the portal's "other error" (2), not with "the user
// cancelled" (1), so only the permission store tells a refusal from a broken portal. Programs
// outside a sandbox share the row of the empty application id.
bool screenshotsRefused(const QDBusConnection &bus, int timeoutMs) {
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
        QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
    lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QMap<QString, QStringList> permissions;
    reply.arguments().at(0).value<QDBusArgument>() >> permissions;
    return permissions.value(QString()).contains(QStringLiteral("no"));
}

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
    bool wasGivenUp() const override { return m_givenUp; }
    QString failureReason() const override { return m_failure; }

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
    // Waits for the answer, up to the timeout. When it is slow in coming, the user sees why
    // and may give up: false then.
    bool await(PortalResponse &response) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&response, &PortalResponse::done, &loop, &QEventLoop::quit);
        timeout.start(m_timeoutMs);
        // A moment without the user's input: a quick portal answers unnoticed.
        QTimer moment;
        moment.setSingleShot(true);
        QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
        moment.start(std::min(kHintAfterMs, m_timeoutMs));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (response.arrived() || !timeout.isActive())
            return true;
        if (!qobject_cast<QApplication *>(qApp)) { // no widgets: the wait simply goes on
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            return true;
        }

        bool givenUp = false;
        QPointer<QMessageBox> hint = new QMessageBox(
            QMessageBox::Information, QStringLiteral("Quilma"),
            QStringLiteral("Bitte erlauben Sie Quilma Bildschirmfotos …"), QMessageBox::Cancel);
        hint->setObjectName(QStringLiteral("portalHint"));
        hint->setInformativeText(QStringLiteral(
            "Ihr Desktop fragt, ob Quilma den Bildschirm lesen darf. Erlauben Sie es dort, "
            "oder brechen Sie hier ab."));
        hint->button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        hint->setAttribute(Qt::WA_DeleteOnClose);
        // Modal: while the hint waits, the rest of the program takes no input.
        hint->setWindowModality(Qt::ApplicationModal);
        QObject::connect(hint, &QMessageBox::finished, &loop, [&] {
            givenUp = !response.arrived();
            loop.quit();
        });
        hint->show();
        loop.exec();
        if (hint) {
            hint->disconnect(&loop);
            hint->close();
        }
        return !givenUp;
    }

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
        m_givenUp = false;
        m_failure.clear();
        // Before anything else is asked on this connection; the portal answers once.
        if (!m_registered) {
            m_registered = true;
            registerWithPortal(m_bus, m_timeoutMs);
        }
        const QString token = QStringLiteral("quilma%1").arg(++m_requests);
        PortalResponse response;
        response.awaited = requestPath(token);
        // Listening before asking: the answer may come before the call returns.
        listen(response);

        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
            QStringLiteral("Screenshot"));
        call << parentWindowHandle(QGuiApplication::platformName(), RequestingWindow::current())
             << QVariantMap{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("modal"), true},
                            {QStringLiteral("interactive"), false}};
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            stopListening(response);
            qWarning().noquote() << "Bildschirmfoto über das Desktop-Portal fehlgeschlagen:"
                                 << reply.errorMessage();
            m_failure = kPortalBroken;
            return {};
        }
        // Portals older than handle tokens choose the path themselves.
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        if (!handle.isEmpty())
            response.awaited = handle;

        m_givenUp = !response.arrived() && !await(response);
        stopListening(response);
        if (m_givenUp) {
            // The portal's question goes away with the request.
            m_bus.call(QDBusMessage::createMethodCall(kPortalService, response.awaited,
                                                      kRequestInterface, QStringLiteral("Close")),
                       QDBus::NoBlock);
            qWarning().noquote() << "Bildschirmfoto über das Desktop-Portal abgebrochen";
            return {};
        }
        const bool arrived = response.arrived();
        const PortalResponse::Answer answer = response.answer();
        if (!arrived || answer.code != 0) {
            qWarning().noquote() << "Das Desktop-Portal hat kein Bildschirmfoto geliefert"
                                 << (arrived ? QStringLiteral("(abgelehnt)")
                                             : QStringLiteral("(keine Antwort)"));
            m_failure = !arrived ? kPortalSilent
                        : answer.code == 1 || screenshotsRefused(m_bus, m_timeoutMs)
                            ? kDenied
                            : kPortalBroken;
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
    bool m_registered = false;
    bool m_givenUp = false;
    QString m_failure;
};

} // namespace

namespace {
QPointer<QWindow> requesting;
}

RequestingWindow::RequestingWindow(QWindow *window) {
    requesting = window;
}

RequestingWindow::~RequestingWindow() {
    requesting = nullptr;
}

QWindow *RequestingWindow::current() {
    return requesting ? requesting.data() : QGuiApplication::focusWindow();
}

QString parentWindowHandle(const QString &platform, const QWindow *window) {
    if (!window || platform != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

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
