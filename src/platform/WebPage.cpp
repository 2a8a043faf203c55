#include "WebPage.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

// Opens a trimmed address in the browser only when it parses strictly as http or https with a
// host.
bool openWebPage(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
