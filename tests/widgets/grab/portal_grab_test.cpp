// The desktop portal's screenshot, against a stand-in portal on a private session bus.
#include "FakePortal.h"
#include "GrabDesktop.h"
#include "ScreenGrabber.h"
#include "frmFullScr.h"
#include "snap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A private bus daemon, the stand-in portal on its own connection and thread, and a
// second connection for the program's side.
class PortalGrab : public ::testing::Test {
protected:
    // Read once in SetUp to build the FakePortal, so an override changes the portal for every test
    // of a fixture subclass; here the portal offers no registry.
    virtual bool offersRegistry() const { return false; }

    // The order matters: the bus address exists only once the daemon has printed it, and the
    // portal must be published before any test makes a grabber.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // --print-address=1 makes the daemon write its address to standard output, and that is
        // read just below; the configuration file comes from the compiled-in
        // QUILMA_TEST_BUS_CONFIG.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=" QUILMA_TEST_BUS_CONFIG)});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed";
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        // The first line of output is the address; trimmed drops its newline.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());

        // The portal gets its own named connection, so it and the program are separate clients of
        // the bus.
        QDBusConnection portalBus = QDBusConnection::connectToBus(m_address, kPortalSide);
        ASSERT_TRUE(portalBus.isConnected());
        m_portal = std::make_unique<FakePortal>(portalBus, m_dir.path(), offersRegistry());
        // At scale 1 there is one picture pixel per logical point of the virtual desktop, which is
        // the size the grabber's desktopRect is expected to have.
        m_desktop = pattern(QGuiApplication::primaryScreen()->virtualGeometry().size(), 1);
        m_portal->picture = m_desktop;
        // Once moved and started, the portal's calls are served by its thread's event loop rather
        // than the test's.
        m_portal->moveToThread(&m_portalThread);
        m_portalThread.start();
        ASSERT_TRUE(m_portal->publish());
    }

    // The grabber installed by a test is cleared first. The portal object is destroyed only after
    // its thread has quit and been waited for, and the daemon is stopped last.
    void TearDown() override {
        platform::setScreenGrabber(nullptr);
        QDBusConnection::disconnectFromBus(kProgramSide);
        QDBusConnection::disconnectFromBus(kPortalSide);
        m_portalThread.quit();
        m_portalThread.wait();
        m_portal.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    // connectToBus with a name already in use returns that connection, so every call here yields
    // the same program-side connection until TearDown disconnects it.
    QDBusConnection programBus() { return QDBusConnection::connectToBus(m_address, kProgramSide); }

    // Colours that differ from pixel to pixel, each drawn as a block of scale × scale.
    static QImage pattern(QSize size, int scale) {
        // The image is size × scale. Each block of scale × scale pixels takes the colour of its
        // block index (u, v): for scale 2, pixel (5, 3) has u = 2, v = 1 and the colour qRgb(2, 1,
        // 27).
        QImage image(size * scale, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int u = x / scale, v = y / scale;
                image.setPixel(x, y, qRgb(u & 0xFF, v & 0xFF, (u * 7 + v * 13) & 0xFF));
            }
        return image;
    }

    // Drawn once in SetUp, handed to the portal as its picture and used as the expected result of
    // a full grab.
    QImage m_desktop; // as large as the program's screen

    // Connection names; TearDown disconnects by these names, and ABusWithoutAPortalGivesNoGrabber
    // reaches the portal's connection again through its name.
    static constexpr const char *kPortalSide = "quilma-test-portal";
    static constexpr const char *kProgramSide = "quilma-test-program";
    // Its path is handed to the FakePortal and, in the permission-store test, holds that store's
    // data.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QThread m_portalThread;
    std::unique_ptr<FakePortal> m_portal;
};

TEST_F(PortalGrab, ThePortalsPictureIsTheDesktopAndItsFileIsRemoved) {
    // Both answer kinds carry a picture. Each gets a fresh grabber and must give the same image,
    // the same file removal and the same request options.
    for (const auto answer :
         {FakePortal::Answer::Picture, FakePortal::Answer::PictureOnItsOwnPath}) {
        m_portal->answer = answer;
        // The second argument is the wait limit in milliseconds, as the 500 ms case in the refusal
        // test shows.
        auto grabber = platform::createPortalScreenGrabber(programBus(), 5000);
        ASSERT_TRUE(grabber);
        EXPECT_EQ(grabber->name(), "portal");
        EXPECT_TRUE(grabber->isNoticeable());

        const QRect desktop = grabber->desktopRect();
        ASSERT_EQ(desktop.size(), m_desktop.size());
        EXPECT_EQ(grabber->grab(desktop), m_desktop);
        // The grabber must delete the file the portal wrote once it has read it.
        EXPECT_FALSE(QFile::exists(m_portal->lastFile()));
        // The request must be sent with "interactive" set to false.
        EXPECT_EQ(m_portal->lastOptions().value(QStringLiteral("interactive")), false);

        // A part, and a part reaching past the desktop's corner, which is black there.
        EXPECT_EQ(grabber->grab(QRect(10, 5, 20, 30)), m_desktop.copy(10, 5, 20, 30));
        // bottomRight is the last pixel inside the desktop. For an 800 × 600 desktop it is (799,
        // 599), and the 8 × 8 rectangle starts at (796, 596), so only its first four columns and
        // rows lie on the desktop; column 7 and row 7 lie past it and must be black.
        const QPoint corner = desktop.bottomRight();
        const QImage past = grabber->grab(QRect(corner - QPoint(3, 3), QSize(8, 8)));
        EXPECT_EQ(past.copy(0, 0, 4, 4), m_desktop.copy(QRect(corner - QPoint(3, 3), QSize(4, 4))));
        EXPECT_EQ(past.pixel(7, 0), qRgb(0, 0, 0));
        EXPECT_EQ(past.pixel(0, 7), qRgb(0, 0, 0));
    }
}

// A desktop scaled by 2 gives the portal twice the pixels of what the program addresses.
TEST_F(PortalGrab, APictureLargerThanTheDesktopIsFittedToIt) {
    // Each 2 × 2 block of this picture has the colour of one desktop pixel, so a correctly fitted
    // picture equals m_desktop exactly.
    m_portal->picture = pattern(m_desktop.size(), 2);
    auto grabber = platform::createPortalScreenGrabber(programBus(), 5000);
    ASSERT_TRUE(grabber);
    EXPECT_EQ(grabber->grab(grabber->desktopRect()), m_desktop);
}

TEST_F(PortalGrab, ARefusalOrNoAnswerGivesNoPictureAndSaysWhy) {
    struct Case {
        FakePortal::Answer answer;
        const char *reason; // the start of what the report adds
    };
    const Case cases[] = {
        {FakePortal::Answer::Refused, "Der Desktop hat Quilma das Bildschirmfoto verweigert."},
        // Without a permission store that says "no", the portal itself failed.
        {FakePortal::Answer::Failed, "Das Desktop-Portal konnte kein Bildschirmfoto aufnehmen."},
        {FakePortal::Answer::Nothing, "Das Desktop-Portal hat nicht rechtzeitig geantwortet."},
    };
    // One grabber serves all three cases, so each case also checks that an earlier failure does
    // not stick to it.
    auto grabber = platform::createPortalScreenGrabber(programBus(), 500);
    ASSERT_TRUE(grabber);
    for (const Case &c : cases) {
        m_portal->answer = c.answer;
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(grabber->grab(QRect(0, 0, 64, 48)).isNull());
        if (c.answer == FakePortal::Answer::Nothing) {
            // With no answer the grab lasts the whole 500 ms limit; the 50 ms of slack allows for
            // timer imprecision.
            EXPECT_GE(waited.elapsed(), 450);
        }
        EXPECT_FALSE(grabber->wasGivenUp()); // no choice of the user's to stop waiting
        // The full text begins with a general sentence, followed by the reason for the last
        // failure.
        const QString text = platform::unreadableScreenText(*grabber);
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Der Bildschirm konnte nicht gelesen werden.\n\n") +
                            QString::fromUtf8(c.reason)))
            << text.toStdString();
    }
    // One portal request per grab: a failed grab is not remembered and then skipped.
    EXPECT_EQ(m_portal->requests, 3);

    // A picture after a failure leaves nothing of the old reason behind.
    m_portal->answer = FakePortal::Answer::Picture;
    EXPECT_FALSE(grabber->grab(QRect(0, 0, 64, 48)).isNull());
    EXPECT_TRUE(grabber->failureReason().isEmpty());
}

// GNOME answers a stored "no" with the portal's "other error"; the real permission store on
// the private bus tells it from a broken portal.
TEST_F(PortalGrab, AStoredNoInThePermissionStoreIsReportedAsARefusal) {
    // The real permission store runs on the private bus, with its data under the temporary
    // directory, so the user's own store is neither read nor changed.
    QProcess store;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    store.setProcessEnvironment(environment);
    store.start(QStringLiteral("/usr/libexec/xdg-permission-store"), {QStringLiteral("--replace")});
    ASSERT_TRUE(store.waitForStarted(5000))
        << "xdg-permission-store (xdg-desktop-portal) is needed";
    QDBusConnection bus = programBus();
    const QString service = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
    // The grabber is made only after the store's name is on the bus, for up to 10 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.interface()->isServiceRegistered(service).value(); }, 10000));

    auto grabber = platform::createPortalScreenGrabber(bus, 2000);
    ASSERT_TRUE(grabber);
    // The portal always fails here; only the stored permission decides which reason is reported.
    m_portal->answer = FakePortal::Answer::Failed;
    for (const auto &[permission, reason] :
         {std::pair{"no", "Der Desktop hat Quilma das Bildschirmfoto verweigert."},
          std::pair{"yes", "Das Desktop-Portal konnte kein Bildschirmfoto aufnehmen."}}) {
        QDBusMessage set = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"), service,
            QStringLiteral("SetPermission"));
        // The arguments go in this order: table, create-if-missing, entry id, application id,
        // permission list.
        set << QStringLiteral("screenshot") << true << QStringLiteral("screenshot") << QString()
            << QStringList{QString::fromLatin1(permission)};
        // A blocking call; an error reply would mean the permission was not stored.
        ASSERT_EQ(bus.call(set, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);

        EXPECT_TRUE(grabber->grab(QRect(0, 0, 64, 48)).isNull());
        EXPECT_TRUE(grabber->failureReason().startsWith(QString::fromUtf8(reason)))
            << permission << ": " << grabber->failureReason().toStdString();
    }
    store.terminate();
    store.waitForFinished(5000);
}

// The hint on the screen, if one is shown.
QMessageBox *portalHint() {
    // Only a visible top-level widget named "portalHint" counts. The first one found is returned,
    // and qobject_cast gives null if it is not a QMessageBox.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String("portalHint"))
            return qobject_cast<QMessageBox *>(widget);
    return nullptr;
}

// Does `act` with the hint once it shows up during the grab; counts how often it did.
struct WhileWaiting {
    // The timer fires only while an event loop runs, which during a grab means while the grabber
    // waits. It stops on the first sighting, so act runs at most once and texts holds at most one
    // entry.
    explicit WhileWaiting(std::function<void(QMessageBox &)> act) {
        // The lambda captures this, so the object must stay where it was built while the timer can
        // fire.
        QObject::connect(&poll, &QTimer::timeout, [this, act] {
            if (QMessageBox *hint = portalHint()) {
                poll.stop();
                texts << hint->text();
                act(*hint);
            }
        });
        poll.start(10);
    }
    QTimer poll;
    QStringList texts;
};

TEST_F(PortalGrab, ASlowAnswerShowsAHintThatGoesAwayWithIt) {
    // The answer comes after 2.5 s, well inside the 10 s limit, so the hint has time to appear and
    // must then close with the answer.
    m_portal->answerAfterMs = 2500;
    auto grabber = platform::createPortalScreenGrabber(programBus(), 10000);
    ASSERT_TRUE(grabber);
    WhileWaiting waiting([](QMessageBox &) {});
    EXPECT_EQ(grabber->grab(grabber->desktopRect()), m_desktop);
    EXPECT_EQ(waiting.texts, QStringList{"Bitte erlauben Sie Quilma Bildschirmfotos …"});
    EXPECT_EQ(portalHint(), nullptr);
    EXPECT_FALSE(QFile::exists(m_portal->lastFile()));
}

TEST_F(PortalGrab, TheUserMayGiveUpWaiting) {
    m_portal->answer = FakePortal::Answer::Nothing;
    // The limit is 60 s and the portal never answers, so only the Cancel click can end the grab
    // before 30 s.
    auto grabber = platform::createPortalScreenGrabber(programBus(), 60000);
    ASSERT_TRUE(grabber);
    WhileWaiting waiting([](QMessageBox &hint) { hint.button(QMessageBox::Cancel)->click(); });
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(grabber->grab(QRect(0, 0, 64, 48)).isNull());
    EXPECT_LT(waited.elapsed(), 30000); // not the full timeout
    EXPECT_EQ(waiting.texts.size(), 1);
    EXPECT_EQ(portalHint(), nullptr);
    // Unlike a timeout, clicking Cancel marks the grab as given up.
    EXPECT_TRUE(grabber->wasGivenUp());

    // The next request starts afresh and, answered at once, shows no hint.
    m_portal->answer = FakePortal::Answer::Picture;
    WhileWaiting quick([](QMessageBox &) {});
    EXPECT_EQ(grabber->grab(QRect(0, 0, 64, 48)), m_desktop.copy(0, 0, 64, 48));
    EXPECT_TRUE(quick.texts.isEmpty());
    // The next successful grab clears the given-up mark.
    EXPECT_FALSE(grabber->wasGivenUp());
}

// A command's window stays the one named while the command runs, focused or not.
TEST(PortalParentWindow, IsTheCommandsWindowWhileItRunsThenTheFocusedOne) {
    QWindow commands;
    {
        // While this object lives, current() returns its window instead of the focused one.
        const platform::RequestingWindow requesting(&commands);
        EXPECT_EQ(platform::RequestingWindow::current(), &commands);
    }
    EXPECT_EQ(platform::RequestingWindow::current(), QGuiApplication::focusWindow());
    {
        // The window is destroyed while still named, and current() must then fall back to the
        // focus window rather than return the destroyed one.
        auto gone = std::make_unique<QWindow>();
        const platform::RequestingWindow requesting(gone.get());
        gone.reset();
        EXPECT_EQ(platform::RequestingWindow::current(), QGuiApplication::focusWindow());
    }
}

TEST(PortalParentWindow, IsTheX11WindowIdInHex) {
    QWindow window;
    window.create();
    // A lowercase hex number without a prefix; for example, winId 58720263 becomes "3800007", and
    // the handle "x11:3800007".
    const QString hex = QString::number(window.winId(), 16);
    struct Case {
        QString platform;
        const QWindow *window;
        QString handle;
    };
    // Only xcb with a window gives a handle; a null window or any other platform gives an empty
    // one.
    for (const Case &c : {Case{"xcb", &window, "x11:" + hex}, Case{"xcb", nullptr, ""},
                          Case{"wayland", &window, ""}, Case{"offscreen", &window, ""}})
        EXPECT_EQ(platform::parentWindowHandle(c.platform, c.window), c.handle)
            << c.platform.toStdString();
}

// A newer portal keeps a registry of host programs: Quilma tells it its name, once.
class PortalGrabWithRegistry : public PortalGrab {
protected:
    // Makes SetUp build a portal that offers the registry.
    bool offersRegistry() const override { return true; }
};

TEST_F(PortalGrabWithRegistry, QuilmaRegistersOnceBeforeItsFirstRequest) {
    auto grabber = platform::createPortalScreenGrabber(programBus(), 5000);
    ASSERT_TRUE(grabber);
    // Making the grabber alone must not register.
    EXPECT_TRUE(m_portal->registered().isEmpty()); // nothing asked yet
    EXPECT_EQ(grabber->grab(QRect(0, 0, 8, 8)), m_desktop.copy(0, 0, 8, 8));
    EXPECT_EQ(grabber->grab(QRect(0, 0, 8, 8)), m_desktop.copy(0, 0, 8, 8));
    // After two grabs the name "quilma" appears exactly once.
    EXPECT_EQ(m_portal->registered(), QStringList{"quilma"});
    // A second grabber's registration would come after other calls: it is not counted on.
}

TEST_F(PortalGrab, ABusWithoutAPortalGivesNoGrabber) {
    // The name is removed through the portal's existing named connection, so the program side sees
    // a bus with no portal.
    QDBusConnection::connectToBus(m_address, kPortalSide)
        .unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    // Without a portal the factory returns an empty grabber; here it runs with its default wait
    // limit.
    EXPECT_FALSE(platform::createPortalScreenGrabber(programBus()));
}

TEST_F(PortalGrab, TheStartUpCaptureAsksThePortalForNothing) {
    // The installed grabber is cleared again in TearDown.
    platform::setScreenGrabber(platform::createPortalScreenGrabber(programBus(), 5000));
    frmFullScr &form = frmFullScr::instance();
    // With HideOnActivate set, GrabDesktop must not ask the portal at all and leaves the form's
    // picture null.
    snap::HideOnActivate = true;
    snap::GrabDesktop();
    EXPECT_EQ(m_portal->requests, 0);
    EXPECT_TRUE(form.pic->picture().isNull());

    snap::HideOnActivate = false;
    snap::GrabDesktop();
    // With it cleared, exactly one request is made, and its picture becomes the form's picture.
    EXPECT_EQ(m_portal->requests, 1);
    EXPECT_EQ(form.pic->picture(), m_desktop);
    // frmFullScr::instance() outlives this test, so its picture is cleared for later tests.
    form.pic->setPicture({});
}

} // namespace
