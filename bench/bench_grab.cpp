// Grabbing the whole X11 screen: the program's grab (ready to show in the selection
// window) against Qt's QScreen::grabWindow(0), a plain xcb_get_image, and the external
// `xwd -root` and `import -window root`; then the road from GrabDesktop to the selection
// window painted on the screen. Needs an X server (DISPLAY):
//   XS_SCREEN=1920x1080x24 XS_NO_TRAY=1 bash -c '. tests/e2e/x-session.sh;
//     xsetroot -solid "#204060"; build/bench/bench_grab --benchmark_repetitions=5'
#include "GrabDesktop.h"
#include "ScreenGrabber.h"
#include "frmFullScr.h"
#include "snap.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

QRect desktop() {
    return platform::screenGrabber().desktopRect();
}

void setSizeLabel(benchmark::State &state, const QString &what) {
    const QRect d = desktop();
    state.SetLabel(
        QStringLiteral("%1 %2x%3").arg(what).arg(d.width()).arg(d.height()).toStdString());
}

void grabWith(benchmark::State &state, platform::ScreenGrabber &grabber) {
    const QRect rect = grabber.desktopRect();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    for (auto _ : state) {
        QImage frozen = grabber.grab(rect);
        frozen.setDevicePixelRatio(ratio);
        benchmark::DoNotOptimize(frozen.constBits());
        if (frozen.isNull())
            state.SkipWithError("grab failed");
    }
    setSizeLabel(state, grabber.name());
}

void BM_ProgramGrab(benchmark::State &state) {
    grabWith(state, platform::screenGrabber());
}

void BM_ProgramGrabWithoutSharedMemory(benchmark::State &state) {
    auto grabber = platform::createXcbScreenGrabber(false);
    if (!grabber) {
        state.SkipWithError("not on X11");
        return;
    }
    grabWith(state, *grabber);
}

void BM_QtGrabWindow(benchmark::State &state) {
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        const QPixmap shot = screen->grabWindow(0);
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    setSizeLabel(state, QStringLiteral("QScreen::grabWindow(0)"));
}

void BM_XcbGetImage(benchmark::State &state) {
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (auto _ : state) {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0u),
            nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }
    xcb_disconnect(c);
    setSizeLabel(state, QStringLiteral("xcb_get_image"));
}

// Runs a command to its end, as a user's script would.
bool run(const std::vector<const char *> &argv) {
    pid_t pid = 0;
    std::vector<char *> args;
    for (const char *a : argv)
        args.push_back(const_cast<char *>(a));
    args.push_back(nullptr);
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void external(benchmark::State &state, const std::vector<const char *> &argv) {
    for (auto _ : state) {
        if (!run(argv))
            state.SkipWithError("command failed");
    }
}

QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

void BM_XwdRoot(benchmark::State &state) {
    const QByteArray out = scratch().filePath(QStringLiteral("root.xwd")).toLocal8Bit();
    external(state, {"xwd", "-root", "-silent", "-out", out.constData()});
    setSizeLabel(state, QStringLiteral("xwd -root -silent -out file.xwd"));
}

void BM_ImportRoot(benchmark::State &state) {
    const QByteArray out = scratch().filePath(QStringLiteral("root.png")).toLocal8Bit();
    external(state, {"import", "-window", "root", out.constData()});
    setSizeLabel(state, QStringLiteral("import -window root file.png"));
}

// Memory this process shares with the X server: the frozen screen's segment (System V)
// and, once the window has been shown, Qt's window surface (a memfd).
struct SharedMemory {
    struct Range {
        quintptr from, to;
    };
    std::vector<Range> ranges;

    static SharedMemory now() {
        SharedMemory shm;
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return shm;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (!line.contains("/SYSV") && !line.contains("/memfd:"))
                continue;
            const QList<QByteArray> range = line.split(' ').first().split('-');
            shm.ranges.push_back(
                {range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16)});
        }
        return shm;
    }
    static double mebibytes(const Range &r) { return double(r.to - r.from) / (1024.0 * 1024.0); }
    double total() const {
        double sum = 0;
        for (const Range &r : ranges)
            sum += mebibytes(r);
        return sum;
    }
    // The size of the mapping that holds p, or 0.
    double holding(const void *p) const {
        const auto at = quintptr(p);
        for (const Range &r : ranges) {
            if (at >= r.from && at < r.to)
                return mebibytes(r);
        }
        return 0;
    }
};

// From the start of GrabDesktop until the selection window's first full paint has reached
// the X server: the paint is followed by the flush of the window surface within the same
// event, and a round trip afterwards proves that the server has carried both out.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(frmFullScr &form) : m_form(form) { form.pic->installEventFilter(this); }
    Clock::time_point painted;
    SharedMemory shared;
    bool shownFromGrab = false;
    const uchar *grabbed = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_seen &&
            static_cast<QPaintEvent *>(event)->rect() == m_form.pic->rect()) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                xcb_connection_t *c =
                    qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                painted = Clock::now();
                shared = SharedMemory::now();
                // Shown straight from where the server wrote the pixels.
                const uchar *shown = m_form.pic->picture().constBits();
                shownFromGrab = shown == grabbed && shared.holding(shown) > 0;
                m_form.hide();
            });
        }
        return false;
    }

private:
    frmFullScr &m_form;
    bool m_seen = false;
};

void BM_GrabDesktopToPainted(benchmark::State &state) {
    frmFullScr &form = frmFullScr::instance();
    // As the program starts: one capture whose selection window hides at once.
    static const bool started = [&form] {
        snap::HideOnActivate = true;
        snap::GrabDesktop();
        form.showModal();
        return true;
    }();
    benchmark::DoNotOptimize(started);
    // The first showing of the run, after the program's start-up capture; later
    // repetitions report it again.
    static double first = -1;
    double frozen = 0, shared = 0;
    bool shownFromGrab = true;
    for (auto _ : state) {
        PaintWatch watch(form);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &form, [&] { form.hide(); });
        giveUp.start(5000);
        const Clock::time_point start = Clock::now();
        snap::GrabDesktop();
        watch.grabbed = form.pic->picture().constBits();
        form.showModal();
        const double seconds = std::chrono::duration<double>(watch.painted - start).count();
        if (watch.painted < start)
            state.SkipWithError("the window was not painted");
        state.SetIterationTime(seconds);
        if (first < 0)
            first = seconds * 1000;
        frozen = watch.shared.holding(watch.grabbed);
        shared = watch.shared.total();
        shownFromGrab = shownFromGrab && watch.shownFromGrab;
        // Between captures the program goes back to its event loop.
        QCoreApplication::processEvents();
    }
    state.counters["first_ms"] = first;
    state.counters["frozen_MiB"] = frozen;
    state.counters["shared_with_X_MiB"] = shared;
    state.counters["shown_from_grab"] = shownFromGrab ? 1 : 0;
    setSizeLabel(state, platform::screenGrabber().name());
}

} // namespace

BENCHMARK(BM_ProgramGrab)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ProgramGrabWithoutSharedMemory)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_QtGrabWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_XcbGetImage)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_XwdRoot)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ImportRoot)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GrabDesktopToPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_grab needs an X server (DISPLAY)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
