#pragma once

#include <Qt>

// The program's own windows: a small caption bar with a close box, no minimise or
// maximise button; the size is fixed by each window.
inline constexpr Qt::WindowFlags FixedToolWindow = Qt::Tool | Qt::CustomizeWindowHint |
                                                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                   Qt::WindowCloseButtonHint;
