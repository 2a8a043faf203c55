#pragma once

// The key combination of the settings that starts a capture from anywhere.

#include <QString>

class Form1;
namespace platform {
class GlobalHotkey;
}

// Takes the combination for `form`'s capture; when another program holds it, a box says so
// once the program stands. A text that names no combination gives the default one.
void listenForCaptureKey(platform::GlobalHotkey &hotkey, Form1 &form);

// What the box says when another program holds the combination named `keyName`.
QString captureKeyTakenText(const QString &keyName);
