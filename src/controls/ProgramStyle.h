#pragma once

#include <QProxyStyle>

// The desktop's style, with the menu bar's overflow arrows drawn instead of read from Qt's PNG
// files. Reading the first PNG makes Qt load every image-format plugin (TIFF, WebP, MNG, ...)
// with its libraries, about a megabyte, at start-up, for a button the program's fixed-size
// windows never show.
class ProgramStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
