// The editor's heavy steps against what a program would otherwise use:
// - saving a 240 × 320 capture (encode and write the file) at quality 100: ours (TurboJPEG,
//   4:4:4, written under a temporary name, synced and renamed) against Qt's own JPEG writer
//   (written in place), and the two encoders alone; our encoder against libjpeg-turbo with
//   the settings of its `cjpeg -quality 100 -sample 1x1` (and the tool itself), and the
//   durable write (fsync and rename) on its own;
// - flood fill of a one-colour surface, 250 × 250 and 4000 × 4000: ours against OpenCV's
//   cv::floodFill (4-connected).
//   bench_editor --benchmark_repetitions=9 --benchmark_report_aggregates_only
//                --benchmark_enable_random_interleaving=true
#include "AtomicFile.h"
#include "BenchApplication.h"
#include "JpegFile.h"
#include "modDraw.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>

#ifdef QUILMA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A phone-size capture: smooth gradients with fine texture, like a screenshot.
QImage capture() {
    QImage image(240, 320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgb(x * 255 / 240, y * 255 / 320, (x * 7 + y * 13 + x * y % 17) & 0xFF));
    return image;
}

QTemporaryDir &folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_Save_Quilma(benchmark::State &state) {
    QImage image = capture();
    const QString path = folder().filePath(QStringLiteral("ours.jpg"));
    for (auto _ : state)
        if (!platform::writeJpegFile(platform::constViewOf(image), path, 100))
            state.SkipWithError("save failed");
}

void BM_Save_QtWriter(benchmark::State &state) {
    QImage image = capture();
    const QString path = folder().filePath(QStringLiteral("qt.jpg"));
    for (auto _ : state) {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(100);
        if (!writer.write(image))
            state.SkipWithError("save failed");
    }
}

// The encoders alone, into memory. Qt's writer samples colour at 4:2:0 even at quality 100.
void BM_Encode_Quilma(benchmark::State &state) {
    QImage image = capture();
    QByteArray jpeg;
    for (auto _ : state)
        if (!platform::encodeJpeg(platform::constViewOf(image), 100, jpeg))
            state.SkipWithError("encode failed");
}

void BM_Encode_QtWriter(benchmark::State &state) {
    QImage image = capture();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        if (!writer.write(image))
            state.SkipWithError("encode failed");
    }
}

// libjpeg-turbo encoding as its cjpeg tool does with "-quality 100 -sample 1x1": the same
// library, default settings, 4:4:4, RGB rows as cjpeg reads them from a PPM file.
void BM_Encode_CjpegSettings(benchmark::State &state) {
    const QImage image = capture().convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char *out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&info, &out, &outSize);
        info.image_width = JDIMENSION(image.width());
        info.image_height = JDIMENSION(image.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 100, TRUE);
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            auto *row = const_cast<JSAMPLE *>(image.constScanLine(int(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(outSize);
        std::free(out);
    }
}

// The cjpeg tool itself on the same pixels, start-up of the process included.
void BM_Encode_CjpegProcess(benchmark::State &state) {
    const QString ppm = folder().filePath(QStringLiteral("capture.ppm"));
    if (!capture().save(ppm, "PPM")) {
        state.SkipWithError("no PPM");
        return;
    }
    const QStringList arguments{QStringLiteral("-quality"),
                                QStringLiteral("100"),
                                QStringLiteral("-sample"),
                                QStringLiteral("1x1"),
                                QStringLiteral("-outfile"),
                                QStringLiteral("/dev/null"),
                                ppm};
    for (auto _ : state)
        if (QProcess::execute(QStringLiteral("cjpeg"), arguments) != 0)
            state.SkipWithError("cjpeg failed (apt-get install libjpeg-turbo-progs)");
}

// What a save adds to the encoding: the durable write (temporary file, fsync, rename).
void BM_DurableWrite_Quilma(benchmark::State &state) {
    QByteArray jpeg;
    if (!platform::encodeJpeg(platform::constViewOf(capture()), 100, jpeg)) {
        state.SkipWithError("encode failed");
        return;
    }
    const QString path = folder().filePath(QStringLiteral("durable.jpg"));
    for (auto _ : state)
        if (!platform::writeFileAtomically(path, jpeg))
            state.SkipWithError("write failed");
}

void BM_FloodFill_Quilma(benchmark::State &state) {
    const int n = int(state.range(0));
    std::vector<std::uint32_t> pixels(std::size_t(n) * n, 0xFFFFFFFF);
    const modDraw::Surface surface{pixels.data(), n, n, n};
    std::uint32_t colour = 0xFF000000;
    for (auto _ : state) {
        colour ^= 0x00FFFFFF; // alternate, so that every fill has its whole area to paint
        benchmark::DoNotOptimize(modDraw::FloodFillAt(surface, n / 2, n / 2, colour));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

#ifdef QUILMA_HAVE_OPENCV
void BM_FloodFill_OpenCV(benchmark::State &state) {
    const int n = int(state.range(0));
    // One 32-bit word a pixel, as our surface (OpenCV fills no 4-channel pictures).
    cv::Mat pixels(n, n, CV_32SC1, cv::Scalar(-1));
    cv::Scalar colour(0);
    for (auto _ : state) {
        colour = colour[0] == 0 ? cv::Scalar(-1) : cv::Scalar(0);
        benchmark::DoNotOptimize(cv::floodFill(pixels, cv::Point(n / 2, n / 2), colour, nullptr,
                                               cv::Scalar(), cv::Scalar(), 4));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FloodFill_OpenCV)->Arg(250)->Arg(4000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_Save_Quilma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_QtWriter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode_Quilma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode_QtWriter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode_CjpegSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode_CjpegProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DurableWrite_Quilma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodFill_Quilma)->Arg(250)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    ensureApplication(); // Qt's image plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
