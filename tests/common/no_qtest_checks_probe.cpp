// Must not compile: proves that the force-included guard catches a Qt Test check.
#include <QTest>

void probe() {
    QUILMA_PROBE;
}
