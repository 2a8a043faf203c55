#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace platform {

// A run-time error as the commands raise and trap it: a number and a description. Callers
// that only care whether something failed catch std::exception.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::int32_t number, const QString &description, const QString &details = {})
        : std::runtime_error(description.toStdString()), Number(number), Description(description),
          Details(details) {}

    std::int32_t Number;
    QString Description;
    // What the user needs to mend it (file, line, the library's own words); shown apart.
    QString Details;
};

} // namespace platform
