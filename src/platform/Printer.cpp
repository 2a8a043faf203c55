/*
 * Prints text lines and an optional QR code on one page. The printer comes from the installable
 * factory, or else is the system's default. The result is an empty string on success and a German
 * message otherwise.
 */
#include "Printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

PrinterFactory &factory() {
    static PrinterFactory f;
    return f;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    // Without CUPS Qt offers a PDF "printer" without a file, which prints nothing silently.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

constexpr double codeMillimetres = 35.0;

} // namespace

void setPrinterFactory(PrinterFactory f) {
    factory() = std::move(f);
}

QString printPage(const QStringList &lines, int pointSize, const QrCode &code) {
    // When a factory is set, it replaces the system lookup entirely. A null printer from either
    // source means nothing can be printed.
    std::unique_ptr<QPrinter> printer = factory() ? factory()() : defaultPrinter();
    if (!printer)
        return QStringLiteral("Kein Drucker verfügbar.");
    QPainter painter;
    if (!painter.begin(printer.get()))
        return QStringLiteral("Der Drucker „%1“ kann nicht drucken.").arg(printer->printerName());

    QFont font = painter.font();
    font.setPointSize(pointSize);
    painter.setFont(font);
    const QFontMetrics metrics(font, printer.get());
    // drawText takes the baseline, so the first line sits one ascent down and each following line
    // one line spacing lower.
    int y = metrics.ascent();
    for (const QString &line : lines) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
    if (!code.isNull()) {
        // Whole device pixels per module, so no module is wider than its neighbour.
        const double dotsPerMm = printer->resolution() / 25.4;
        // The code comes out about 35 mm wide. At 600 dpi there are 23.6 dots per mm, giving 826
        // dots, so a 25-module code gets 33 dots a module. A very low resolution still gives one
        // dot.
        const int module = std::max(1, int(codeMillimetres * dotsPerMm / code.size));
        // One blank line separates the text from the code.
        const int top = y + metrics.lineSpacing();
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < code.size; ++row)
            for (int column = 0; column < code.size; ++column)
                if (code.isDark(column, row))
                    painter.fillRect(column * module, top + row * module, module, module,
                                     Qt::black);
    }
    // end() can succeed while the printer reports an error, so both are checked.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        return QStringLiteral("Der Druckauftrag an „%1“ ist gescheitert.")
            .arg(printer->printerName());
    return {};
}

} // namespace platform
