#include "SingleInstance.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::SingleInstance instance(QStringLiteral("quilma"));
    if (!instance.isPrimary())
        return instance.notifyPrimary() ? 0 : 1;
    return 0;
}
