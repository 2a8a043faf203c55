#include "Printer.h"

#include "Module.h"
#include "PrintModule.h"

#include <QPrinter>

namespace platform {

namespace {

PrinterFactory &factory() {
    static PrinterFactory f;
    return f;
}

} // namespace

void setPrinterFactory(PrinterFactory f) {
    factory() = std::move(f);
}

QString printPage(const QStringList &lines, int pointSize, const QrCode &code) {
    QString reason;
    auto *print =
        reinterpret_cast<PrintPageEntry *>(moduleEntry(PrintModule, PrintPageSymbol, &reason));
    if (!print)
        return QStringLiteral("Das Druck-Modul fehlt.\n") + reason;
    // Handed over as a plain pointer: the module deletes it, so the program itself needs no
    // symbol of Qt's print support.
    const bool fromFactory = bool(factory());
    return print(lines, pointSize, code, fromFactory,
                 fromFactory ? factory()().release() : nullptr);
}

} // namespace platform
