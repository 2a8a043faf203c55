#pragma once
// What printing and QR codes need of Qt's print support and libqrencode, in the "print" module
// (modules/PrintQt.cpp).

#include "QrCode.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

// printPage on the printer a factory made (taken over by the module; null: there is none), or
// on the default printer when no factory is set.
using PrintPageEntry = QString(const QStringList &lines, int pointSize, const QrCode &code,
                               bool fromFactory, QPrinter *printer);
using EncodeQrCodeEntry = QrCode(const QString &text);
constexpr const char *PrintModule = "print";
constexpr const char *PrintPageSymbol = "quilma_print_page";
constexpr const char *EncodeQrCodeSymbol = "quilma_encode_qr_code";

} // namespace platform
