#pragma once

#include <QString>

namespace platform {

// A system error number as a short German phrase for the user ("keine Berechtigung").
QString errorText(int error);

} // namespace platform
