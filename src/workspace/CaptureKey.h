#pragma once

// The key combination of the settings that starts a capture from anywhere.

#include <QString>

class Form1;

// Takes the combination for `form`'s capture: on X11 itself, with a box once the program
// stands when another program holds it; on Wayland through the desktop portal, where the
// desktop offers one. A text that names no combination gives the default one. Called again
// after the setting changed, it gives up the combination taken before.
void listenForCaptureKey(Form1 &form);

// What the box says when another program holds the combination named `keyName`.
QString captureKeyTakenText(const QString &keyName);
