#include "Readout.h"

#include <QLabel>

int readoutWidth(const QLabel &label, const QString &longest) {
    // A twin of the label measures with QLabel's own rule (margins, indent, bearings).
    QLabel twin(longest);
    twin.setFont(label.font());
    twin.setContentsMargins(label.contentsMargins());
    twin.setMargin(label.margin());
    twin.setIndent(label.indent());
    twin.setAlignment(label.alignment());
    return twin.sizeHint().width();
}

int fitReadout(QLabel &label, const QString &longest) {
    const int width = readoutWidth(label, longest);
    label.setMinimumWidth(width);
    label.adjustSize();
    return width;
}
