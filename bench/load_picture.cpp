// A 3840 × 2160 picture dropped on the main window: the time from the drop to the size
// read-out showing the new picture, against Qt decoding the same file alone (the floor any
// viewer pays) and a plain Qt viewer (QPixmap into a QLabel, shown). Alternate the cases:
//   load_picture --benchmark_filter=Time --benchmark_enable_random_interleaving=true
//                --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The memory a drop adds at its peak, in a process of its own (it resets the peak):
//   load_picture --benchmark_filter=PeakMemory

#include "BenchApplication.h"
#include "Form1.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PictureWidth = 3840;
constexpr int PictureHeight = 2160;
const char *const Formats[] = {"bmp", "jpeg", "png"};

// The test picture in each format, written once (a photo-like gradient with detail).
QString pictureFile(const char *format) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bild.") + QString::fromLatin1(format));
    if (QFile::exists(path))
        return path;
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < PictureHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < PictureWidth; ++x)
            line[x] = qRgb(x * 255 / PictureWidth, y * 255 / PictureHeight, (x ^ y) & 63);
    }
    QImageWriter writer(path, format);
    writer.setQuality(90);
    writer.write(picture);
    return path;
}

std::unique_ptr<Form1> shownForm() {
    ensureApplication();
    auto form = std::make_unique<Form1>();
    form->show();
    while (!form->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    return form;
}

void dropFile(Form1 &form, const QString &path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    form.picImage_OLEDragDrop(&data);
}

void BM_Time_DropToLabel(benchmark::State &state) {
    const QString path = pictureFile(Formats[state.range(0)]);
    const auto form = shownForm();
    for (auto _ : state) {
        dropFile(*form, path);
        benchmark::DoNotOptimize(form->Label1->text());
    }
    state.SetLabel(Formats[state.range(0)]);
}
BENCHMARK(BM_Time_DropToLabel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Time_QtDecodeOnly(benchmark::State &state) {
    const QString path = pictureFile(Formats[state.range(0)]);
    ensureApplication();
    for (auto _ : state) {
        QImageReader reader(path);
        benchmark::DoNotOptimize(reader.read());
    }
    state.SetLabel(Formats[state.range(0)]);
}
BENCHMARK(BM_Time_QtDecodeOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Time_QtPixmapInLabel(benchmark::State &state) {
    const QString path = pictureFile(Formats[state.range(0)]);
    ensureApplication();
    QLabel label;
    label.show();
    for (auto _ : state) {
        label.setPixmap(QPixmap(path));
        label.adjustSize();
        label.repaint();
    }
    state.SetLabel(Formats[state.range(0)]);
}
BENCHMARK(BM_Time_QtPixmapInLabel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory the drop adds at its peak and keeps, against the picture's own size.
void BM_PeakMemory(benchmark::State &state) {
    const QString path = pictureFile(Formats[state.range(0)]);
    for (auto _ : state) {
        const auto form = shownForm();
        form->repaint();
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // peak back to the current size
        reset.close();
        const double before = statusKiB("VmRSS:");
        dropFile(*form, path);
        form->repaint();
        const double peak = statusKiB("VmHWM:"), after = statusKiB("VmRSS:");
        const double picture = 4.0 * PictureWidth * PictureHeight / 1024; // KiB, 32-bit
        state.counters["peak_added_MiB"] = (peak - before) / 1024;
        state.counters["kept_MiB"] = (after - before) / 1024;
        state.counters["picture_32bit_MiB"] = picture / 1024;
        state.counters["peak_per_picture"] = (peak - before) / picture;
    }
    state.SetLabel(Formats[state.range(0)]);
}
BENCHMARK(BM_PeakMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
