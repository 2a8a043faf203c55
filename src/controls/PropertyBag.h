#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The stored settings of one control instance on a form: values by key, the keys matched
// without regard to case. A form keeps one bag per instance and loads the control from it.
class PropertyBag {
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values);

    // The stored value, or defaultValue when the key is missing.
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue = {}) const;
    // Stores a value; one equal to the default is not stored, as it would read back the same.
    void WriteProperty(const QString &key, const QVariant &value,
                       const QVariant &defaultValue = {});
    bool contains(const QString &key) const;
    qsizetype size() const { return m_values.size(); }

private:
    QHash<QString, QVariant> m_values; // by lower-case key
};
