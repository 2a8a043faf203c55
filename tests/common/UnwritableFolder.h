#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A new folder holding one file, in which nothing can be written for the time of a test.
// Permissions alone do not stop root, so root makes it immutable. `ok()` is false where
// neither works.
class UnwritableFolder {
public:
    UnwritableFolder(const QString &path, const QString &fileName, const QByteArray &content)
        : m_path(path) {
        QDir().mkpath(path);
        QFile file(path + QLatin1Char('/') + fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        file.close();
        QFile(path).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        if (writable() && QProcess::execute(QStringLiteral("chattr"), {"+i", path}) == 0)
            m_immutable = true;
        m_ok = !writable();
    }
    ~UnwritableFolder() {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {"-i", m_path});
        QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    bool writable() const {
        QFile probe(m_path + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.remove();
        return true;
    }

    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};
