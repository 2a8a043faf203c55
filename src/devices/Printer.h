#pragma once

// The printer: one page of text lines, optionally with a QR code below them, on the default
// printer. Tests print to PDF through their own printer. Qt's print support is in the "print"
// module, loaded by the first page.

#include "QrCode.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace platform {

// Makes the printer for the next page; nothing means there is none.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
// An empty function restores the default printer.
void setPrinterFactory(PrinterFactory factory);

// Prints the lines in the printer's default font at `pointSize`, an empty line keeping its
// height, then the code, and ends the job. Empty on success, otherwise why it failed.
QString printPage(const QStringList &lines, int pointSize, const QrCode &code = {});

} // namespace platform
