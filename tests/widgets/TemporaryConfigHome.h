/*
 * Sets XDG_CONFIG_HOME to a fresh temporary folder while the object lives. On destruction it
 * restores the earlier value, or unsets the variable if there was none.
 */
#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Points the settings store at an empty folder while it lives.
class TemporaryConfigHome {
public:
    // Whether the variable was set is kept apart from its value, so a set but empty value is
    // restored rather than removed.
    TemporaryConfigHome()
        : m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          m_old(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~TemporaryConfigHome() {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TemporaryConfigHome(const TemporaryConfigHome &) = delete;
    TemporaryConfigHome &operator=(const TemporaryConfigHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_hadOld;
    QByteArray m_old;
};
