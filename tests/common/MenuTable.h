#pragma once

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <utility>
#include <vector>

// The menus of one window ("Form1", "FormCap") as tests/common/menus.txt lists them: each
// menu's title with its items as "caption|shortcut" lines, separators as "-".
inline std::vector<std::pair<QString, QStringList>> expectedMenus(const QString &window) {
    std::vector<std::pair<QString, QStringList>> menus;
    QFile table(QStringLiteral(QUILMA_TEST_COMMON_DIR "/menus.txt"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return menus;
    for (const QString &line : QString::fromUtf8(table.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'|');
        if (line.startsWith(u'#') || fields.size() != 4 || fields[0] != window)
            continue;
        if (menus.empty() || menus.back().first != fields[1])
            menus.push_back({fields[1], {}});
        menus.back().second << (fields[2] == u'-' ? fields[2] : fields[2] + u'|' + fields[3]);
    }
    return menus;
}

// The visible menus of a menu bar in the same form.
inline std::vector<std::pair<QString, QStringList>> shownMenus(const QMenuBar &bar) {
    std::vector<std::pair<QString, QStringList>> menus;
    for (const QAction *title : bar.actions()) {
        if (!title->isVisible() || !title->menu())
            continue;
        QStringList lines;
        for (const QAction *item : title->menu()->actions())
            lines << (item->isSeparator() ? QStringLiteral("-")
                                          : item->text() + u'|' + item->shortcut().toString());
        menus.push_back({title->menu()->title(), lines});
    }
    return menus;
}
