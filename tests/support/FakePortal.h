#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QImage>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <mutex>

class QDBusMessage;

// Stands in for the desktop portal's Screenshot: the picture goes to a PNG file in
// `folder`, whose URI follows in a Response signal on the request's path. May run on a
// thread of its own: what a test sets before a request and reads after it is guarded.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    // Refused: the user said no (1); Failed: the portal's "other error" (2).
    enum class Answer { Picture, Refused, Failed, Nothing, PictureOnItsOwnPath };

    // With `registry`, it also keeps the host programs' registry of newer portals.
    FakePortal(const QDBusConnection &bus, QString folder, bool registry = false);

    // Serves this object as org.freedesktop.portal.Desktop on the bus.
    bool publish();

    std::atomic<Answer> answer{Answer::Picture};
    std::atomic<int> requests{0};
    // How long after the request the Response follows.
    std::atomic<int> answerAfterMs{20};
    QImage picture;
    QString lastFile() { return locked(m_lastFile); }
    QVariantMap lastOptions() { return locked(m_lastOptions); }
    QString lastParentWindow() { return locked(m_lastParentWindow); }
    // The application ids registered, in order.
    QStringList registered() { return locked(m_registered); }

signals:
    void requested(int count);

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options,
                               const QDBusMessage &message);

private:
    template <class T> T locked(const T &value) {
        std::lock_guard lock(m_mutex);
        return value;
    }

    QDBusConnection m_bus;
    QString m_folder;
    std::mutex m_mutex;
    QString m_lastFile;
    QVariantMap m_lastOptions;
    QString m_lastParentWindow;
    QStringList m_registered;
    friend class FakePortalRegistry;
};

// The registry newer portals keep of programs outside a sandbox.
class FakePortalRegistry : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    explicit FakePortalRegistry(FakePortal *portal);

public slots:
    void Register(const QString &appId, const QVariantMap &options);

private:
    FakePortal *m_portal;
};
