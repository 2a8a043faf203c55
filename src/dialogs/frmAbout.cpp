/*
 * Builds the about dialog entirely in code. Every widget gets a twip geometry that is converted to
 * pixels, the three links receive their caption, address and font from a property bag, and
 * Form_Load fills in the title and version once the labels exist. The system info button asks
 * SysInfo for a tool and starts it through the platform layer.
 */
#include "frmAbout.h"

#include "Hyperlink.h"
#include "MessageBox.h"
#include "PropertyBag.h"
#include "Screen.h"
#include "Shell.h"
#include "SysInfo.h"
#include "WindowStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

struct LinkDesign {
    const char16_t *caption;
    const char16_t *url;
};

// The product's addresses, as the links were placed on the form.
constexpr LinkDesign HomepageLink{u"quilma.example.org", u"https://quilma.example.org/"};
constexpr LinkDesign MailLink{u"autor@quilma.example.org", u"mailto:autor@quilma.example.org"};
constexpr LinkDesign SponsorLink{u"shop.example.com", u"https://shop.example.com/"};

// Collects one link's font, caption, address, underline and size as named properties for
// Hyperlink::ReadProperties.
PropertyBag designOf(const LinkDesign &link, const QFont &font) {
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Font"), font);
    bag.WriteProperty(QStringLiteral("Caption"), QString::fromUtf16(link.caption));
    bag.WriteProperty(QStringLiteral("Url"), QString::fromUtf16(link.url));
    bag.WriteProperty(QStringLiteral("FontUnderline"), true);
    bag.WriteProperty(QStringLiteral("FontSize"), 8.25);
    return bag;
}

// Creates a label whose geometry is given in twips and converted to pixels by the platform layer.
QLabel *label(const QString &text, QWidget *parent, int left, int top, int width, int height) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(platform::twipsToPixels(left, top, width, height));
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, FixedToolWindow) {
    setObjectName(QStringLiteral("frmAbout"));
    // WA_DeleteOnClose lets a box made by showModal free itself once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    picIcon = label({}, this, 240, 240, 540, 540);
    // label() has already sized picIcon, so the application icon is rendered at the label's own
    // pixel size.
    picIcon->setPixmap(QApplication::windowIcon().pixmap(picIcon->size()));
    lblTitle = label({}, this, 1050, 240, 3885, 480);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = label({}, this, 1050, 780, 3885, 225);
    lblDescription = label(QStringLiteral("Freeware: Bildschirmausschnitte pixelgenau in "
                                          "Handy-Displaygröße"),
                           this, 1050, 1125, 3885, 450);
    lblDescription->setWordWrap(true);
    lblDisclaimer = label({}, this, 255, 3000, 3870, 225);

    Label1 = label(QStringLiteral("Homepage:"), this, 255, 1800, 1200, 255);
    Label2 = label(QStringLiteral("eMail:"), this, 255, 2115, 1200, 255);
    Label3 = label(QStringLiteral("Sponsorpage:"), this, 255, 2430, 1200, 255);
    const std::pair<Hyperlink **, const LinkDesign *> links[] = {
        {&Hyperlink1, &HomepageLink}, {&Hyperlink2, &MailLink}, {&Hyperlink3, &SponsorLink}};
    // Each link starts level with its caption label: 1800, 2115 and 2430 twips, 315 apart, like
    // Label1 to Label3.
    int top = 1800;
    for (auto [link, design] : links) {
        *link = new Hyperlink(this);
        (*link)->setGeometry(platform::twipsToPixels(1500, top, 3435, 255));
        (*link)->ReadProperties(designOf(*design, font()));
        top += 315;
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(platform::twipsToPixels(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    cmdSysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
    cmdSysInfo->setGeometry(platform::twipsToPixels(4260, 3075, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    setFixedSize(platform::twipsToPixels(0, 0, 5730, 3615).size());
    // Called last, after lblTitle and lblVersion exist, because it writes their text.
    Form_Load();
}

void frmAbout::Form_Load() {
    setWindowTitle(QStringLiteral("Info zu ") + QStringLiteral("Quilma"));
    // The three version numbers come from build macros.
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(QUILMA_VERSION_MAJOR)
                            .arg(QUILMA_VERSION_MINOR)
                            .arg(QUILMA_VERSION_PATCH));
    lblTitle->setText(QStringLiteral("Quilma"));
}

void frmAbout::showModal(QWidget *parent) {
    // The box deletes itself on close, so it is not touched after exec returns.
    auto *box = new frmAbout(parent);
    box->exec();
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    const QString tool = findSystemInformationTool();
    // An empty search result and a failed start both lead to the same message.
    if (!tool.isEmpty() && platform::StartProgram(tool))
        return;
    platform::MsgBox(QStringLiteral("Systeminformationen sind momentan nicht verfügbar"),
                     platform::vbOKOnly, {}, this);
}
