// The publisher's sites, each address carrying the product tag and the version text.
#include <QDesktopServices>
#include <QUrl>

#include "ui/unit1.h"

// root + "?qq=" + tag + version. The value is percent-encoded as one query item, so whatever
// the version field holds stays inside it. The shell's answer is not looked at.
void TForm1::OpenSite(const QString& rootAddress, const QString& tag) {
    QUrl url(rootAddress);
    url.setQuery("qq=" + QString::fromLatin1(QUrl::toPercentEncoding(tag + Edit_SoftVer->text())), QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}
