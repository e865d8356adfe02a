#include "TfrmAbout.h"

#include "TLocalizer.h"
#include "TNewVersionCheck.h"
#include "TProductAddresses.h"
#include "TVelmaroWorkValue.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize ClientSize{344, 328};

// The banner: the program's name on the toolbar's blue.
QPixmap Banner()
{
    QPixmap pm(346, 71);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 346, 71);
    g.setColorAt(0, QColor(20, 101, 190));
    g.setColorAt(1, QColor(13, 61, 115));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // A page with a scan line, as on the program's icon.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(20, 12, 36, 47), 3, 3);
    p.setPen(QPen(QColor(255, 120, 110), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 35), QPointF(62, 35));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(76, 0, 270, 71), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VELMARO"));
    return pm;
}

QLabel* LinkLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(9);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

TfrmAbout::TfrmAbout(const TVelmaroWorkValue& wv, QWidget* parent) : QDialog(parent), FWorkValue(wv)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(ClientSize);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(8);
    Image1 = new QLabel(this);
    Image1->setPixmap(Banner());
    Image1->setFixedHeight(71);
    l->addWidget(Image1);

    const QColor highlight = palette().color(QPalette::Highlight);
    auto* versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(16, 12, 16, 0);
    Label5 = new QLabel(QStringLiteral("ver."), this);
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSize(9);
    Label5->setFont(small);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Label2 = new QLabel(this);
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(16);
    big.setBold(true);
    Label2->setFont(big);
    for (QLabel* lab : {Label5, Label2})
        lab->setStyleSheet(QStringLiteral("color: %1;").arg(highlight.name()));
    versionRow->addWidget(Label5, 0, Qt::AlignBottom);
    versionRow->addWidget(Label2, 1, Qt::AlignBottom);
    l->addLayout(versionRow);

    auto* links = new QGridLayout;
    links->setContentsMargins(16, 16, 16, 0);
    links->setVerticalSpacing(10);
    lblSite = LinkLabel(TProductAddresses::Site(wv), this);
    Label3 = new QLabel(QStringLiteral("e-mail :"), this);
    RxLabel1 = LinkLabel(TProductAddresses::SupportMail(wv), this);
    links->addWidget(lblSite, 0, 0, 1, 2);
    links->addWidget(Label3, 1, 0);
    links->addWidget(RxLabel1, 1, 1);
    links->setColumnStretch(1, 1);
    l->addLayout(links);
    l->addStretch(1);

    btnClose = new QPushButton(this);
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    btnClose->setMinimumWidth(90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    l->addLayout(buttons);

    for (QLabel* lab : {lblSite, RxLabel1})
        lab->installEventFilter(this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    if (const QScreen* s = screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    // FormCreate
    Label2->setText(TNewVersionCheck::GetFileVersionText() + QStringLiteral(" (beta)"));
    GoLocalize();
}

void TfrmAbout::GoLocalize()
{
    setWindowTitle(LocalizeText(QStringLiteral("frmAboutCaption")));
    btnClose->setText(LocalizeText(QStringLiteral("btnAboutClose")));
}

void TfrmAbout::lblSiteClick()
{
    OpenUrl(QUrl(TProductAddresses::SitePageFor(FWorkValue, FWorkValue.CurLang())));
}

void TfrmAbout::RxLabel1Click()
{
    OpenUrl(QUrl(TProductAddresses::MailtoAddress(FWorkValue)));
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == lblSite || label == RxLabel1)) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont f = label->font();
            f.setUnderline(event->type() == QEvent::Enter);
            label->setFont(f);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                label == lblSite ? lblSiteClick() : RxLabel1Click();
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
