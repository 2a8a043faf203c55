// Bilinear zoom of screen-sized pictures: ours against OpenCV's cv::resize (INTER_LINEAR),
// Qt's smooth scaling and a plain copy of the destination's size.
//   bench_resample --benchmark_repetitions=5 --benchmark_report_aggregates_only
//                  --benchmark_enable_random_interleaving=true
// Times are wall-clock (several variants use more than one thread).
#include "Resampler.h"
#include "cDIBSection.h"

#include <benchmark/benchmark.h>

#include <QImage>

#ifdef QUILMA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One test case: a source of width × height pixels scaled by percent, so 1920 × 1080 at 150 gives
// a 2880 × 1620 destination through zoomed.
struct Zoom {
    int width, height, percent;
};

// Every entry is registered under every variant in registerAll; the 1 % case shrinks 1920 × 1080
// to 19 × 11 (19.2 and 10.8 rounded).
const Zoom kZooms[] = {
    {1920, 1080, 200}, {1920, 1080, 150}, {1920, 1080, 50}, {1920, 1080, 1}, {3840, 2160, 200}};

// As the zoom slider computes it: rounded to the nearest pixel, halves to even.
int zoomed(int size, int percent) {
    // The multiplication happens in double before the division, and nearbyint follows the default
    // rounding mode, so 150 % of 1081, which is 1621.5, becomes 1622.
    return int(std::nearbyint(double(percent) * size / 100.0));
}

// Smooth gradients with fine texture, like a screenshot of a photo.
const cDIBSection &picture(int width, int height) {
    // Keyed by size and never emptied, so each picture is built once per process, shared by all
    // variants of a zoom, and the returned reference stays valid for the whole run.
    static std::map<std::pair<int, int>, std::unique_ptr<cDIBSection>> cache;
    auto &entry = cache[{width, height}];
    if (!entry) {
        entry = std::make_unique<cDIBSection>();
        entry->Create(width, height);
        for (int y = 0; y < height; ++y) {
            // Rows are addressed by BytesPerScanLine rather than width × 3, since a row may carry
            // padding; each pixel takes three bytes.
            std::uint8_t *line = entry->DIBSectionBitsPtr() + y * entry->BytesPerScanLine();
            for (int x = 0; x < width; ++x) {
                line[3 * x] = std::uint8_t(x * 255 / width);
                line[3 * x + 1] = std::uint8_t(y * 255 / height);
                line[3 * x + 2] = std::uint8_t((x * 7 + y * 13 + (x * y) % 17) & 0xFF);
            }
        }
    }
    return *entry;
}

imaging::Bgr24Lines linesOf(const cDIBSection &dib) {
    // Passes the pixel pointer, width, height and row stride, in that order.
    return {dib.DIBSectionBitsPtr(), dib.width(), dib.Height(), dib.BytesPerScanLine()};
}

// The destination is created once outside the loop, so only the resampling is timed; registerAll
// passes 0 threads for the automatic variant.
void quilma(benchmark::State &state, const Zoom &zoom, imaging::ResampleOptions options) {
    const cDIBSection &source = picture(zoom.width, zoom.height);
    cDIBSection target;
    target.Create(zoomed(zoom.width, zoom.percent), zoomed(zoom.height, zoom.percent));
    // Once untimed, so that first-touch page faults of the fresh buffer stay out.
    imaging::resampleBilinear(linesOf(source), linesOf(target), options);
    for (auto _ : state) {
        imaging::resampleBilinear(linesOf(source), linesOf(target), options);
        // Together with ClobberMemory this keeps the compiler from dropping writes to target that
        // nothing reads.
        benchmark::DoNotOptimize(target.DIBSectionBitsPtr());
        benchmark::ClobberMemory();
    }
}

// What the zoom view pays when it asks for a new buffer each time.
void quilmaNewBuffer(benchmark::State &state, const Zoom &zoom) {
    const cDIBSection &source = picture(zoom.width, zoom.height);
    for (auto _ : state) {
        // Height is passed before width here, the reverse of Create; each iteration gets a new
        // destination from Resample.
        auto result =
            source.Resample(zoomed(zoom.height, zoom.percent), zoomed(zoom.width, zoom.percent));
        benchmark::DoNotOptimize(result->DIBSectionBitsPtr());
    }
}

#ifdef QUILMA_HAVE_OPENCV
void opencv(benchmark::State &state, const Zoom &zoom, int threads) {
    const cDIBSection &source = picture(zoom.width, zoom.height);
    // Wraps the DIB's bytes with its row stride as a cv::Mat header, so OpenCV reads the same
    // pixels as the other variants.
    const cv::Mat from(source.Height(), source.width(), CV_8UC3, source.DIBSectionBitsPtr(),
                       std::size_t(source.BytesPerScanLine()));
    const cv::Size size(zoomed(zoom.width, zoom.percent), zoomed(zoom.height, zoom.percent));
    cv::Mat to(size, CV_8UC3);
    // OpenCV's thread count is process-wide, so it is saved here and restored after the loop;
    // registerAll passes -1 for OpenCV's default.
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    // Untimed first call, as in quilma, so allocation and page faults stay out of the timing.
    cv::resize(from, to, size, 0, 0, cv::INTER_LINEAR);
    for (auto _ : state) {
        cv::resize(from, to, size, 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(to.data);
    }
    cv::setNumThreads(before);
}
#endif

void qtSmooth(benchmark::State &state, const Zoom &zoom) {
    const cDIBSection &source = picture(zoom.width, zoom.height);
    // The conversion to RGB32 runs once outside the timed loop, so only scaled is measured,
    // including the new image it returns each time.
    QImage from(zoom.width, zoom.height, QImage::Format_RGB32);
    for (int y = 0; y < zoom.height; ++y) {
        const std::uint8_t *in = source.DIBSectionBitsPtr() + y * source.BytesPerScanLine();
        for (int x = 0; x < zoom.width; ++x)
            from.setPixel(x, y, qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]));
    }
    for (auto _ : state) {
        QImage to = from.scaled(zoomed(zoom.width, zoom.percent), zoomed(zoom.height, zoom.percent),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(to.constBits());
    }
}

void copyOnly(benchmark::State &state, const Zoom &zoom) {
    cDIBSection from, to;
    // Both buffers have the destination's size and are written once beforehand, so the loop times
    // only the bytes a zoom must at least produce.
    from.Create(zoomed(zoom.width, zoom.percent), zoomed(zoom.height, zoom.percent));
    to.Create(from.width(), from.Height());
    std::memset(from.DIBSectionBitsPtr(), 0x42, from.header().biSizeImage);
    std::memset(to.DIBSectionBitsPtr(), 0, to.header().biSizeImage);
    for (auto _ : state) {
        std::memcpy(to.DIBSectionBitsPtr(), from.DIBSectionBitsPtr(), from.header().biSizeImage);
        benchmark::DoNotOptimize(to.DIBSectionBitsPtr());
        benchmark::ClobberMemory();
    }
}

// Builds names such as "resample/1920x1080_to_150%/quilma_2_threads"; each lambda captures zoom by
// value, so it stays usable after the loop ends.
void registerAll() {
    for (const Zoom &zoom : kZooms) {
        const std::string name = "resample/" + std::to_string(zoom.width) + "x" +
                                 std::to_string(zoom.height) + "_to_" +
                                 std::to_string(zoom.percent) + "%/";
        using Run = std::function<void(benchmark::State &)>;
        auto ours = [zoom](int threads, bool vectorised) -> Run {
            return [=](benchmark::State &s) { quilma(s, zoom, {threads, vectorised}); };
        };
        const std::vector<std::pair<std::string, Run>> variants = {
            {"quilma_1_thread", ours(1, true)},
            {"quilma_2_threads", ours(2, true)},
            {"quilma_auto_threads", ours(0, true)},
            {"quilma_portable_1_thread", ours(1, false)},
            {"quilma_Resample_new_buffer", [zoom](auto &s) { quilmaNewBuffer(s, zoom); }},
#ifdef QUILMA_HAVE_OPENCV
            {"opencv_1_thread", [zoom](auto &s) { opencv(s, zoom, 1); }},
            {"opencv_default_threads", [zoom](auto &s) { opencv(s, zoom, -1); }},
#endif
            {"qt_smooth", [zoom](auto &s) { qtSmooth(s, zoom); }},
            {"memcpy_destination", [zoom](auto &s) { copyOnly(s, zoom); }},
        };
        // Wall-clock time for every variant, because several of them spread work over threads.
        for (const auto &[variant, run] : variants)
            benchmark::RegisterBenchmark((name + variant).c_str(), run)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    }
}

} // namespace

int main(int argc, char **argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    // After Initialize has consumed the flags it knows, any leftover argument ends the program
    // with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
