// Resamples a 24-bit bitmap file the way the zoom does, or renders a push button:
//   quilma-bmp resample IN.bmp OUT.bmp WIDTH HEIGHT
//   quilma-bmp button OUT.png W H LOOK STATE SCHEME [CAPTION]
#include "BmpFile.h"
#include "PictureLimit.h"
#include "cDIBSection.h"
#include "render_button.h"

#include <QString>

#include <cstdio>

namespace {

int failWith(const QString &message) {
    std::fprintf(stderr, "quilma-bmp: %s\n", qPrintable(message));
    return 1;
}

int usage() {
    return failWith(
        QStringLiteral("usage: quilma-bmp resample IN.bmp OUT.bmp WIDTH HEIGHT\n"
                       "       quilma-bmp button OUT.png W H LOOK STATE SCHEME [CAPTION]"));
}

} // namespace

int main(int argc, char **argv) {
    // The button command gets the arguments from "button" on, so its argv[0] is "button".
    if (argc >= 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("button"))
        return renderButton(argc - 1, argv + 1);
    // resample needs exactly the command and four values.
    if (argc != 6 || QString::fromLocal8Bit(argv[1]) != QStringLiteral("resample"))
        return usage();
    const QString in = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    bool widthOk = false, heightOk = false;
    // toInt reports failure through the flag on any text that is not a whole number.
    const int width = QString::fromLocal8Bit(argv[4]).toInt(&widthOk);
    const int height = QString::fromLocal8Bit(argv[5]).toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0)
        return failWith(QStringLiteral("WIDTH and HEIGHT must be whole numbers above 0"));
    // The size limit is checked before the input file is read.
    if (!isWithinPictureLimit(width, height))
        return failWith(QStringLiteral("%1 x %2 pixels is larger than the program's pictures "
                                       "can be (sides up to %3, at most %4 MB)")
                            .arg(width)
                            .arg(height)
                            .arg(MaxPictureSide)
                            .arg(MaxPictureBytes >> 20));

    cDIBSection source;
    QString error;
    if (!readBmpFile(in, source, &error))
        return failWith(error);
    // Resample takes the height before the width.
    const auto result = source.Resample(height, width);
    // An empty result means the picture could not be made at that size.
    if (!result)
        return failWith(
            QStringLiteral("cannot make a picture of %1 x %2 pixels").arg(width).arg(height));
    if (!writeBmpFile(out, *result, &error))
        return failWith(error);
    return 0;
}
