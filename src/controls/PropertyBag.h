#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The saved properties of a control: values by key. A key that is missing reads as the
// default the reader passes; a value equal to its default is not stored.
class PropertyBag {
public:
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue = {}) const {
        return m_values.value(key, defaultValue);
    }
    void WriteProperty(const QString &key, const QVariant &value,
                       const QVariant &defaultValue = {}) {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(key);
        else
            m_values.insert(key, value);
    }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

private:
    QMap<QString, QVariant> m_values;
};
