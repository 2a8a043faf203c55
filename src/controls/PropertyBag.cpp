#include "PropertyBag.h"

// Keys are lower-cased on every insert and lookup, so Caption and caption are one entry; for a key
// given twice, the later value wins.
PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto &[key, value] : values)
        m_values.insert(key.toLower(), value);
}

QVariant PropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const {
    return m_values.value(key.toLower(), defaultValue);
}

void PropertyBag::WriteProperty(const QString &key, const QVariant &value,
                                const QVariant &defaultValue) {
    // An invalid default stores every value; a value equal to a valid default also removes any
    // earlier entry.
    if (defaultValue.isValid() && value == defaultValue)
        m_values.remove(key.toLower());
    else
        m_values.insert(key.toLower(), value);
}

bool PropertyBag::contains(const QString &key) const {
    return m_values.contains(key.toLower());
}
