/*
 * Implements the print module's two entries on top of Qt's print support and libqrencode. The page
 * entry takes over the printer it is given, or falls back to the system's default printer when no
 * factory is set. It writes the lines from the top down and draws the QR code below them in whole
 * device pixels. The encoding entry turns text into the module grid used by QrCode.
 */
#include "Module.h"
#include "PrintModule.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <qrencode.h>

namespace platform {

namespace {

std::unique_ptr<QPrinter> defaultPrinter() {
    // Without CUPS Qt offers a PDF "printer" without a file, which prints nothing silently.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // No default printer gives no printer at all, so the caller reports it instead of printing
    // into nothing.
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

constexpr double codeMillimetres = 35.0;

QString printPage(const QStringList &lines, int pointSize, const QrCode &code, bool fromFactory,
                  std::unique_ptr<QPrinter> printer) {
    // Without a factory the pointer passed in is null and is replaced here; with a factory, a null
    // printer means the factory had none.
    if (!fromFactory)
        printer = defaultPrinter();
    if (!printer)
        return QStringLiteral("Kein Drucker verfügbar.");
    QPainter painter;
    if (!painter.begin(printer.get()))
        return QStringLiteral("Der Drucker „%1“ kann nicht drucken.").arg(printer->printerName());

    QFont font = painter.font();
    font.setPointSize(pointSize);
    painter.setFont(font);
    const QFontMetrics metrics(font, printer.get());
    // Starting at the ascent puts the first line's top at the page top; each line, empty ones
    // included, moves down by one line spacing.
    int y = metrics.ascent();
    for (const QString &line : lines) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
    if (!code.isNull()) {
        // Whole device pixels per module, so no module is wider than its neighbour.
        const double dotsPerMm = printer->resolution() / 25.4;
        // Example: at 1200 dpi there are 47.2 dots per mm, so 35 mm is 1653 dots; a 25-module code
        // gets 66 dots per module, 1650 in all. A printer too coarse for the code still gets at
        // least one dot per module.
        const int module = std::max(1, int(codeMillimetres * dotsPerMm / code.size));
        // One blank line separates the text from the code.
        const int top = y + metrics.lineSpacing();
        // Antialiasing off keeps module edges sharp, with no grey seams between neighbours.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < code.size; ++row)
            for (int column = 0; column < code.size; ++column)
                if (code.isDark(column, row))
                    painter.fillRect(column * module, top + row * module, module, module,
                                     Qt::black);
    }
    // A failed end and an error state both count as a failed job.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        return QStringLiteral("Der Druckauftrag an „%1“ ist gescheitert.")
            .arg(printer->printerName());
    return {};
}

QrCode encodeText(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that holds the raw UTF-8 bytes.
    QRcode *encoded = QRcode_encodeData(int(bytes.size()),
                                        reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        0, QR_ECLEVEL_M);
    if (!encoded)
        return {};
    QrCode code;
    code.size = encoded->width;
    code.dark.resize(std::size_t(code.size) * std::size_t(code.size));
    for (std::size_t i = 0; i < code.dark.size(); ++i)
        code.dark[i] = encoded->data[i] & 1;
    QRcode_free(encoded);
    return code;
}

} // namespace

} // namespace platform

QUILMA_MODULE_ENTRY QString quilma_print_page(const QStringList &lines, int pointSize,
                                              const platform::QrCode &code, bool fromFactory,
                                              QPrinter *printer) {
    // The raw pointer becomes owned here, so the printer is deleted when printPage returns, on
    // every path.
    return platform::printPage(lines, pointSize, code, fromFactory,
                               std::unique_ptr<QPrinter>(printer));
}

QUILMA_MODULE_ENTRY platform::QrCode quilma_encode_qr_code(const QString &text) {
    return platform::encodeText(text);
}
