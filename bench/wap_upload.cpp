// The upload of a 240 × 320 capture to a loopback FTP server: from the answer OK to the
// "Übertragung beendet" box, with the shares of encoding (bitmap, JPEG), connecting (connect,
// login, STOR) and transferring. Alternating with it, the same JPEG sent by the curl tool
// (a process start, connect, login, transfer), as what a user would otherwise do by hand.
//   QT_QPA_PLATFORM=offscreen build/bench/wap_upload --benchmark_repetitions=1

#include "FtpServer.h"
#include "MessageBox.h"
#include "WapUpload.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Takes the service page instead of a browser.
class PageSink : public QObject {
    Q_OBJECT
public slots:
    // The empty body drops the URL, so the page the upload opens starts no browser and costs
    // nothing inside the timed span.
    void open(const QUrl &) {}
};

// A phone-sized capture with text and gradients, as a screen region looks.
QImage capture() {
    // Fourteen text lines start at y = 20 + line × 21, so the last one sits at 293, inside the
    // 320-pixel height.
    QImage picture(240, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 240, 320);
    gradient.setColorAt(0, QColor(30, 90, 200));
    gradient.setColorAt(1, QColor(250, 220, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::black);
    for (int line = 0; line < 14; ++line)
        painter.drawText(8, 20 + line * 21,
                         QStringLiteral("Zeile %1: Quilma Bildschirmfoto").arg(line));
    return picture;
}

// Taken by value so sorting leaves the caller's vector in order; with an even count the upper
// middle is used, e.g. index 2 of 4.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_UploadFromOkToReport(benchmark::State &state) {
    // Fresh config and cache homes make the upload read only the wap.def written below and put its
    // JPEG in a known place.
    QTemporaryDir config, cache;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    FtpServer server;
    if (!server.isRunning()) {
        state.SkipWithError("no FTP server");
        return;
    }
    QDir().mkpath(config.path() + QStringLiteral("/quilma"));
    QFile wapDef(config.path() + QStringLiteral("/quilma/wap.def"));
    if (!wapDef.open(QIODevice::WriteOnly))
        return;
    // Four CRLF-ended lines; the third is the same name curl logs in with below.
    wapDef.write("http://wap.example/b/\r\n" + server.host().toUtf8() + "\r\nwap\r\npassive\r\n");
    wapDef.close();
    PageSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");

    QElapsedTimer clock;
    qint64 okAt = 0, reportAt = 0;
    // The OK box's answer starts the span and the report box ends it; any other box ends the run
    // with its text as the error and is answered No.
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest &request) {
        if (request.title == QStringLiteral("Übertragung beendet"))
            reportAt = clock.nsecsElapsed();
        else if (request.title != QStringLiteral("Bild übertragen"))
            state.SkipWithError(request.text.toStdString().c_str());
        okAt = request.title == QStringLiteral("Bild übertragen") ? clock.nsecsElapsed() : okAt;
        return request.title == QStringLiteral("Bild übertragen") ? int(platform::vbOK)
                                                                  : int(platform::vbNo);
    });
    const QImage picture = capture();
    wap::WapUpload upload;
    std::vector<double> totals, encodes, connects, transfers, peers;
    const QString jpeg = cache.path() + QStringLiteral("/quilma/tmp.jpg");
    // Both box stamps and the curl start read this one clock, so all spans share its nanosecond
    // scale.
    clock.start();
    for (auto _ : state) {
        upload.UploadToWap(nullptr, picture);
        // The span comes from the stamps the box handler left for this upload.
        const double total = double(reportAt - okAt) / 1e9;
        // Only the OK-to-report span is reported, so the curl run after it stays out of the
        // benchmark's own time.
        state.SetIterationTime(total);
        const wap::UploadTiming timing = upload.lastTiming();
        totals.push_back(total);
        encodes.push_back(timing.encode);
        connects.push_back(timing.connect);
        transfers.push_back(timing.transfer);

        QProcess curl;
        const qint64 start = clock.nsecsElapsed();
        // "-K -" makes curl read its options from standard input, so the login goes through the
        // write below and not the argument list.
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("-K"), QStringLiteral("-"),
                    QStringLiteral("-T"), jpeg,
                    QStringLiteral("ftp://%1/peer.jpg").arg(server.host())});
        curl.write("user = \"wap:vorbatil\"\n");
        curl.closeWriteChannel();
        curl.waitForFinished(30000);
        // The span covers the process start, connect, login and transfer, bounded by the 30-second
        // wait.
        peers.push_back(double(clock.nsecsElapsed() - start) / 1e9);
    }
    const double m = median(totals);
    state.counters["median_ms"] = m * 1e3;
    // Shares are ratios of medians, so they need not add up to 1; a 0.05 s encode median over a
    // 0.2 s total gives 0.25.
    state.counters["encode_share"] = median(encodes) / m;
    state.counters["connect_share"] = median(connects) / m;
    state.counters["transfer_share"] = median(transfers) / m;
    state.counters["jpeg_bytes"] = double(QFileInfo(jpeg).size());
    state.counters["curl_tool_median_ms"] = median(peers) * 1e3;
    state.counters["curl_tool_ratio"] = median(peers) / m;
    // Reset because the handler captures locals of this function by reference.
    platform::setMessageBoxHandler({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}
// Forty-one runs give an odd count, so the median is the 21st value.
BENCHMARK(BM_UploadFromOkToReport)->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Set before QApplication, which picks its platform when built; offscreen lets the run go
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication comes first so it takes its own options out of argv before the benchmark
    // library reads the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "wap_upload.moc"
