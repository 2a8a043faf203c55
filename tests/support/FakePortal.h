#pragma once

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
    enum class Answer { Picture, Refused, Nothing, PictureOnItsOwnPath };

    FakePortal(const QDBusConnection &bus, QString folder);

    // Serves this object as org.freedesktop.portal.Desktop on the bus.
    bool publish();

    std::atomic<Answer> answer{Answer::Picture};
    std::atomic<int> requests{0};
    QImage picture;
    QString lastFile();
    QVariantMap lastOptions();

signals:
    void requested(int count);

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options,
                               const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    QString m_folder;
    std::mutex m_mutex;
    QString m_lastFile;
    QVariantMap m_lastOptions;
};
