#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The program's own help window "Quilma-Hilfe": the German HTML help shipped with the
// program, shown without a browser. Links between its pages stay in the window; only
// outside web and mail addresses go to the desktop.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    // Shows the help at the topic ("quilma.htm", optionally with "#anchor"), in the help
    // window that `owner` already has or in a new one. Without a help file nothing happens
    // and no window is returned.
    static HelpWindow *showTopic(const QString &topic, QWidget *owner);

    QTextBrowser *txtHelp = nullptr;

    // Follows a link of the page shown.
    void followLink(const QUrl &link);

private:
    explicit HelpWindow(QWidget *owner);

    QString m_folder; // of the help's pages
};
