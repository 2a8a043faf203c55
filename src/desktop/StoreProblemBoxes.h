#pragma once

namespace platform {

// Shows each problem of the settings store in a German message box that does not block the
// program; the boxes are made on the thread of the application object.
void showStoreProblemsInBoxes();

} // namespace platform
