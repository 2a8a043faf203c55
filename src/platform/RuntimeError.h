#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A run-time error with its number, as the program's error handlers report it.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number) {}
    int number() const { return m_number; }
    QString description() const { return QString::fromStdString(what()); }

private:
    int m_number;
};

} // namespace platform
