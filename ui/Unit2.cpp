#include "ui/Unit2.h"

#include "core/Texts.h"
#include "core/Version.h"
#include "ui/BrowserLauncher.h"
#include "ui/ErrorGuard.h"
#include "ui_Unit2.h"

#include <QKeyEvent>

TfrmAbout* frmAbout = nullptr;

// The about picture lives in this library's resources, which a static library
// must register itself, once. Outside any namespace, as Q_INIT_RESOURCE wants.
static void loadPictures()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(Unit2);
        return true;
    }();
    (void)loaded;
}

namespace {

// Three lines kept apart by CR LF; a label breaks the line there. The last
// one is our thanks.
const char kDescription[] = "A tool to edit the in-game trades in\r\n"
                            "Pokémon Red, Blue and Yellow ROMs.\r\n"
                            "Thanks to everyone who charts these games.";

QFont calibri(int pixels)
{
    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(pixels);
    return font;
}

void paint(QWidget* widget, QPalette::ColorRole role, Qt::GlobalColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
    , form(std::make_unique<Ui::TfrmAbout>())
{
    loadPictures();
    form->setupUi(this);

    // A fixed dialog whose title bar has the window menu and close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(388, 210);
    move(269, 239);

    setFont(calibri(11));
    for (QWidget* text : std::initializer_list<QWidget*>{form->Label1, form->Label2, form->Label3, form->btnOK})
        text->setFont(calibri(13));
    QFont link = calibri(13);
    link.setUnderline(true);
    form->txtURL->setFont(link);
    paint(form->txtURL, QPalette::WindowText, Qt::blue);
    paint(form->Shape1, QPalette::Window, Qt::black);

    form->Label1->setText(QStringLiteral("Kelvane v") + QString::fromLatin1(kelvane::kVersion));
    form->Label2->setText(QString::fromUtf8(rom::kCreditText.data(), qsizetype(rom::kCreditText.size())));
    form->Label3->setText(QString::fromUtf8(kDescription));
    // The labels size themselves to their text from their top-left corner.
    for (QLabel* label : {form->Label1, form->Label2, form->Label3}) label->adjustSize();

    connect(form->btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
    connect(form->txtURL, &ui::LinkText::clicked, this, &TfrmAbout::txtURLClick);
}

TfrmAbout::~TfrmAbout() = default;

// OK is not the cancel button: Escape leaves the window open.
void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing only hides the window; the next About shows it again.
void TfrmAbout::btnOKClick()
{
    ui::guarded([this] { close(); });
}

// A browser that cannot be started is reported by the general error handler;
// the window stays open.
void TfrmAbout::txtURLClick()
{
    ui::guarded([] { ui::openInBrowser(QString::fromUtf8(kelvane::kHomepageUrl)); });
}
