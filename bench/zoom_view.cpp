// Zoom steps of the main window's view on a 3840 × 2160 picture: the time of one step
// (resampling and painting the viewport) and the peak resident memory of a zoom to 200 %.
// Run the memory case in a process of its own (it reads the process's peak):
//   zoom_view --benchmark_filter=PeakMemory
//   zoom_view --benchmark_filter=BM_Zoom

#include "BenchApplication.h"
#include "Form1.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSlider>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PictureWidth = 3840;
constexpr int PictureHeight = 2160;

QImage testPicture() {
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < PictureHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < PictureWidth; ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return picture;
}

void showAndPaint(Form1 &form) {
    form.show();
    while (!form.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    form.repaint();
}

std::unique_ptr<Form1> shownWithTestPicture() {
    ensureApplication();
    auto form = std::make_unique<Form1>();
    showAndPaint(*form);
    form->loadWorkspacePicture(testPicture());
    return form;
}

void zoomTo(Form1 &form, int percent) {
    form.Slider1->setValue(percent);
    form.Picture1->repaint();
}

void BM_PeakMemoryOfZoomTo200(benchmark::State &state) {
    ensureApplication();
    for (auto _ : state) {
        Form1 form;
        showAndPaint(form);
        const double before = statusKiB("VmHWM:");
        form.loadWorkspacePicture(testPicture());
        zoomTo(form, 200);
        form.HScroll1->setValue(form.HScroll1->maximum());
        form.VScroll1->setValue(form.VScroll1->maximum());
        form.repaint();
        const double after = statusKiB("VmHWM:");

        // picsav's picture (32 bits a pixel), the unzoomed and the zoomed buffer (24 bits).
        const double held =
            (4.0 * PictureWidth * PictureHeight + 3.0 * PictureWidth * PictureHeight +
             3.0 * 4 * PictureWidth * PictureHeight) /
            (1024 * 1024);
        state.counters["peak_before_MiB"] = before / 1024;
        state.counters["peak_after_MiB"] = after / 1024;
        state.counters["growth_MiB"] = (after - before) / 1024;
        state.counters["buffers_MiB"] = held;
        state.counters["growth_per_buffers"] = (after - before) / 1024 / held;
    }
}
BENCHMARK(BM_PeakMemoryOfZoomTo200)->Iterations(1)->Unit(benchmark::kMillisecond);

// One step to the given zoom from its neighbour, as the arrow keys make it: resample the
// whole picture into a buffer of a new size and paint the viewport.
void BM_ZoomStep(benchmark::State &state) {
    const int target = int(state.range(0));
    const auto view = shownWithTestPicture();
    Form1 &form = *view;
    bool neighbour = false;
    for (auto _ : state) {
        zoomTo(form, neighbour ? target - 1 : target);
        neighbour = !neighbour;
    }
}
BENCHMARK(BM_ZoomStep)->Arg(50)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Back to a zoom seen before (from 100 %): the zoomed buffer of that size is reused.
void BM_ZoomReturn(benchmark::State &state) {
    const int target = int(state.range(0));
    const auto view = shownWithTestPicture();
    Form1 &form = *view;
    zoomTo(form, target);
    for (auto _ : state) {
        state.PauseTiming();
        zoomTo(form, 100);
        state.ResumeTiming();
        zoomTo(form, target);
    }
}
BENCHMARK(BM_ZoomReturn)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
