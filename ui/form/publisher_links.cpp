// The publisher's sites, each address carrying the product tag and the version text.
#include <QDesktopServices>
#include <QUrl>

#include "orvanta_settings.h"
#include "ui/form/unit1.h"

// Each clickable place, the site it opens and the product tag it sends.
void TForm1::ConnectPublisherLinks() {
    const struct {
        QWidget* control;
        const char* rootAddress;
        const char* tag;
    } links[] = {
        {Image1, ORVANTA_OFFICIAL_SITE_URL, "Orvanta"},       {Label3, ORVANTA_OFFICIAL_SITE_URL, "Orvanta"},
        {Label9, ORVANTA_OFFICIAL_SITE_URL, "Orvanta"},       {Label5, ORVANTA_SUPPORT_SITE_URL, "Orvanta"},
        {Label8, ORVANTA_SUPPORT_SITE_URL, "Marrowby"},       {Button_Updata, ORVANTA_SUPPORT_SITE_URL, "Pelquin"},
        {Label6, ORVANTA_THIRD_SITE_URL, "Orvanta"},          {Label7, ORVANTA_FOURTH_SITE_URL, "Orvanta"},
    };
    for (const auto& link : links) {
        // Named by what it shows; where it leads is said after.
        link.control->setAccessibleDescription(QString::fromUtf8(link.rootAddress));
        auto open = [this, root = QString::fromUtf8(link.rootAddress), tag = QString::fromUtf8(link.tag)] { OpenSite(root, tag); };
        if (auto* label = qobject_cast<ClickLabel*>(link.control)) connect(label, &ClickLabel::clicked, this, open);
        else if (auto* button = qobject_cast<QAbstractButton*>(link.control)) connect(button, &QAbstractButton::clicked, this, open);
    }
}

// root + "?qq=" + tag + version. The value is percent-encoded as one query item, so whatever
// the version field holds stays inside it. The shell's answer is not looked at.
void TForm1::OpenSite(const QString& rootAddress, const QString& tag) {
    QUrl url(rootAddress);
    url.setQuery("qq=" + QString::fromLatin1(QUrl::toPercentEncoding(tag + Edit_SoftVer->text())), QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}
