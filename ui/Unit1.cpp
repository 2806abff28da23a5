#include "ui/Unit1.h"

#include "core/FileAddress.h"
#include "core/OpenDecision.h"
#include "core/SpeciesTable.h"
#include "core/Texts.h"
#include "files/RomImageFile.h"
#include "ui/ChangedFileQuestion.h"
#include "ui/ErrorGuard.h"
#include "ui/GamePreview.h"
#include "ui/NicknameValidator.h"
#include "ui/OpenByName.h"
#include "ui/Prompts.h"
#include "ui/Unit2.h"
#include "ui_Unit1.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <mutex>

TfrmMain* frmMain = nullptr;

// The banner lives in this library's resources, registered once however many
// windows are made. Outside any namespace, as Q_INIT_RESOURCE wants.
static void loadBanner()
{
    static std::once_flag registered;
    std::call_once(registered, [] { Q_INIT_RESOURCE(Unit1); });
}

namespace {

constexpr int kMenuBarHeight = 20;
constexpr int kStatusBarHeight = 23;
constexpr int kCreditPanelWidth = 260;
constexpr int kItemHeight = 15;

// Rows of 15 pixels: the species lists' item height, and all nine locations
// fit the location list without a scroll bar.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
};

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The window's boxes break their lines as the Windows program they come
// from did, with CR LF.
QString boxText(std::string_view text) { return fromUtf8(text).replace(u'\n', QStringLiteral("\r\n")); }

void warn(QWidget* parent, const rom::Message& message)
{
    ui::prompts().warning(parent, fromUtf8(message.caption), boxText(message.text));
}

void inform(QWidget* parent, const rom::Message& message)
{
    ui::prompts().information(parent, fromUtf8(message.caption), boxText(message.text));
}

// A list's row, with -1 (no selection) for none: a code no species has
// shows no selection, rather than the species of the location viewed before.
int listRow(std::optional<int> row) { return row.value_or(-1); }

std::optional<int> selectedRow(const QComboBox* list)
{
    if (list->currentIndex() < 0) return std::nullopt;
    return list->currentIndex();
}

// The one local file a drag carries, if that is all it carries: its name
// byte for byte, as the address encodes it, also when it is no UTF-8.
std::optional<std::filesystem::path> droppedFile(const QMimeData* data)
{
    const auto urls = data->urls();
    if (urls.size() != 1) return std::nullopt;
    const auto file = rom::localFileOf(urls.constFirst().toEncoded().toStdString());
    if (!file) return std::nullopt;
    return *file;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
    , form(std::make_unique<Ui::TfrmMain>())
{
    loadBanner();
    setObjectName(QStringLiteral("frmMain"));
    form->setupUi(this);

    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(13);
    font.setFixedPitch(false);
    setFont(font);

    // A fixed single border with minimize and close, but no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Fusion's menu bar is a pixel taller than the 20 the window allows it.
    form->MainMenu1->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 6px; }"));
    form->MainMenu1->setFixedHeight(kMenuBarHeight);
    setFixedSize(431, 360);
    move(197, 154);

    setUpMenus();
    setUpStatusBar();
    setUpSpeciesLists();
    form->lstLocation->setItemDelegate(new FixedHeightDelegate(form->lstLocation));
    // A drop anywhere on the window opens the file, also over the nickname
    // box, which would otherwise type the file's name.
    setAcceptDrops(true);
    form->txtNickname->setAcceptDrops(false);
    nicknameRules_ = new ui::NicknameValidator(form->txtNickname);
    form->txtNickname->setValidator(nicknameRules_);
    connectHandlers();
    showNoTrade(fromUtf8(rom::kNoRomText));
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::setUpMenus()
{
    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(fallback));
    };
    form->mnuOpen->setIcon(icon("document-open", QStyle::SP_DialogOpenButton));
    form->mnuSave->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
    form->mnuQuit->setIcon(icon("application-exit", QStyle::SP_DialogCloseButton));
    form->mnuAbout->setIcon(icon("help-about", QStyle::SP_MessageBoxInformation));
}

// Two fixed panels side by side: the window never changes size, so they are
// placed once rather than laid out by the status bar.
void TfrmMain::setUpStatusBar()
{
    form->StatusBar1->setFixedHeight(kStatusBarHeight);
    form->StatusBar1->setSizeGripEnabled(false);
    const int widths[2] = {kCreditPanelWidth, width() - kCreditPanelWidth};
    int left = 0;
    for (int panel = 0; panel < 2; ++panel) {
        auto* label = new QLabel(form->StatusBar1);
        label->setObjectName(QStringLiteral("Panel%1").arg(panel));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setGeometry(left, 0, widths[panel], kStatusBarHeight);
        left += widths[panel];
        panels_[panel] = label;
    }
}

void TfrmMain::setUpSpeciesLists()
{
    QStringList names;
    names.reserve(rom::kSpeciesCount);
    for (const auto& species : rom::speciesTable()) {
        names.append(fromUtf8(species.name));
    }
    for (QComboBox* list : {form->cmbyourpoke, form->cmbtradepoke}) {
        list->setItemDelegate(new FixedHeightDelegate(list));
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
}

void TfrmMain::connectHandlers()
{
    connect(form->mnuOpen, &QAction::triggered, this, [this] { run(&TfrmMain::mnuOpenClick); });
    connect(form->mnuSave, &QAction::triggered, this, [this] { run(&TfrmMain::mnuSaveClick); });
    connect(form->mnuQuit, &QAction::triggered, this, [this] { run(&TfrmMain::mnuQuitClick); });
    connect(form->mnuAbout, &QAction::triggered, this, [this] { run(&TfrmMain::mnuAboutClick); });
    connect(form->mnuGamePreview, &QAction::triggered, this, [this] { run(&TfrmMain::mnuGamePreviewClick); });
    connect(form->lstLocation, &QListWidget::itemDoubleClicked, this, [this] { run(&TfrmMain::mnuGamePreviewClick); });
    // The preview follows the species chosen, saved or not.
    for (QComboBox* list : {form->cmbyourpoke, form->cmbtradepoke}) {
        connect(list, &QComboBox::currentIndexChanged, this, [this] { run(&TfrmMain::updatePreview); });
    }

    // Every selection the user makes runs lstLocationClick; the program's own
    // selections are made with the list's signals blocked. A click on the
    // row that was already selected changes nothing, so it is caught apart.
    connect(form->lstLocation, &QListWidget::currentRowChanged, this, [this] { run(&TfrmMain::lstLocationClick); });
    connect(form->lstLocation, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == rowBeforePress_) run(&TfrmMain::lstLocationClick);
    });
    form->lstLocation->viewport()->installEventFilter(this);
    // One location stays highlighted: Ctrl+click and Ctrl+Space would
    // otherwise clear the single selection.
    connect(form->lstLocation->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto* current = form->lstLocation->currentItem(); current && !current->isSelected()) current->setSelected(true);
    });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form->lstLocation->viewport() && event->type() == QEvent::MouseButtonPress) {
        rowBeforePress_ = form->lstLocation->currentRow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::run(void (TfrmMain::*handler)())
{
    ui::guarded([this, handler] { (this->*handler)(); });
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFile(event->mimeData())) event->acceptProposedAction();
}

// Opened once the drop has finished, so that the program the file came from
// is not kept waiting while a box is shown.
void TfrmMain::dropEvent(QDropEvent* event)
{
    const auto file = droppedFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    QMetaObject::invokeMethod(this, [this, name = *file] { ui::openByName(*this, name); }, Qt::QueuedConnection);
}

void TfrmMain::mnuOpenClick()
{
    const auto chosen = OpenRomDialog1.execute(this);
    if (chosen) openRom(QFile::encodeName(*chosen).toStdString());
}

void TfrmMain::openRom(const std::filesystem::path& file)
{
    // Loaded aside first: a file that cannot be read leaves the image, the
    // release, the save target and the window as they were.
    rom::RomImage loaded;
    const rom::FileIdentity identity = rom::loadImage(loaded, file);

    state_.saveTarget = file;
    state_.targetIdentity = identity;
    state_.targetContent.reset();
    state_.overwriteAgreed = false;
    state_.release = nullptr;
    state_.tables.reset();
    state_.image = std::move(loaded);
    if (preview_) preview_->forgetImage();
    const rom::Release* release = rom::decideOpen(*state_.image).release;
    if (!release) {
        warn(this, rom::kInvalidRomMessage);
        state_.image.reset();
        showNoTrade(fromUtf8(rom::kInvalidRomText));
        return;
    }

    state_.release = release;
    setPanelText(1, QString::fromStdString(rom::releaseName(*release)));
    nicknameRules_->setRelease(*release);
    form->mnuSave->setEnabled(true);
    form->GroupBox1->setEnabled(true);
    form->GroupBox2->setEnabled(true);
    form->GroupBox3->setEnabled(true);
    {
        const QSignalBlocker quiet(form->lstLocation);
        form->lstLocation->clear();
        for (const auto location : rom::locationNames(release->game)) form->lstLocation->addItem(fromUtf8(location));
    }
    selectLocationRow(0);
    lstLocationClick();
}

void TfrmMain::lstLocationClick()
{
    if (!state_.image || !state_.release) return;
    state_.offset = rom::selectLocation(*state_.release, form->lstLocation->currentRow(), state_.offset);
    gettrades();
    setPanelText(0, QString::fromStdString(rom::offsetStatusText(state_.offset)));
}

// Shows the trade as stored and remembers it as shown.
void TfrmMain::gettrades()
{
    const rom::TradeView trade = rom::viewTrade(*state_.image, *state_.release, state_.offset);
    {
        // The preview is shown once, below, for the whole trade.
        const QSignalBlocker quietGiven(form->cmbyourpoke);
        const QSignalBlocker quietOffered(form->cmbtradepoke);
        form->cmbyourpoke->setCurrentIndex(listRow(trade.givenRow));
        form->cmbtradepoke->setCurrentIndex(listRow(trade.offeredRow));
    }
    form->txtNickname->setText(QString::fromStdString(trade.name));
    nicknameRules_->setShownName(trade.name);
    state_.chosenDialog.reset();
    state_.shown = tradeNow();
    state_.shown.dialog = trade.dialog;
    updatePreview();
}

// The trade as the controls now hold it.
rom::TradeView TfrmMain::tradeNow() const
{
    return {selectedRow(form->cmbyourpoke), selectedRow(form->cmbtradepoke),
            form->txtNickname->text().toStdString(), state_.chosenDialog};
}

void TfrmMain::mnuSaveClick()
{
    if (!state_.image || !state_.release) return;
    const rom::TradeEdit edit(*state_.release, *state_.image, state_.offset, state_.shown, tradeNow());
    if (edit.boxText()) form->txtNickname->setText(QString::fromStdString(*edit.boxText()));
    if (edit.refusal()) {
        warn(this, rom::kUnwritableNameMessage);
        return;
    }
    const int row = form->lstLocation->currentRow();
    // The file's bytes as last read or saved, before the image leaves them:
    // a save in place writes only where the image differs from them.
    if (!state_.targetContent) state_.targetContent.emplace(state_.image->bytes().begin(), state_.image->bytes().end());
    edit.apply(*state_.image);
    if (preview_) preview_->forgetImage();
    if (!ui::mayOverwrite(this, state_.saveTarget, state_.targetIdentity, state_.overwriteAgreed)) return;
    rom::ExpectedFile expected;
    if (state_.targetIdentity) {
        expected = state_.overwriteAgreed ? rom::ExpectedFile::asFound(*state_.targetIdentity)
                                          : rom::ExpectedFile::asRead(*state_.targetIdentity, *state_.targetContent);
    }
    // Written before it is reported, so a failed write never shows as saved.
    state_.targetIdentity = rom::saveImage(*state_.image, state_.saveTarget, expected);
    state_.targetContent.reset();
    state_.overwriteAgreed = false;
    inform(this, rom::kSavedMessage);
    selectLocationRow(row);
    lstLocationClick();
}

void TfrmMain::mnuQuitClick() { close(); }

void TfrmMain::mnuAboutClick()
{
    if (frmAbout) ui::prompts().showModal(*frmAbout);
}

void TfrmMain::mnuGamePreviewClick()
{
    if (!preview_) {
        preview_ = new ui::GamePreview(this);
        connect(preview_, &ui::GamePreview::dialogChosen, this,
                [this](std::optional<std::uint8_t> set) { state_.chosenDialog = set; });
    }
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
    updatePreview();
}

void TfrmMain::updatePreview()
{
    if (!preview_ || !preview_->isVisible()) return;
    if (!state_.image || !state_.release || form->lstLocation->currentRow() < 0) {
        preview_->showNoTrade();
        return;
    }
    if (!state_.tables) state_.tables = rom::findGameTables(*state_.image, *state_.release);
    // A list with no row selected shows the stored code, which no row names.
    const rom::TradeSpecies stored = rom::readTradeSpecies(*state_.image, state_.offset);
    const auto codeOf = [](const QComboBox* list, std::optional<std::uint8_t> storedCode) {
        const auto row = selectedRow(list);
        return row ? std::optional(rom::speciesIndexToCode(*row)) : storedCode;
    };
    preview_->showTrade({.image = &*state_.image,
                         .tables = &*state_.tables,
                         .given = codeOf(form->cmbyourpoke, stored.given),
                         .offered = codeOf(form->cmbtradepoke, stored.offered),
                         .storedDialog = state_.shown.dialog,
                         .chosenDialog = state_.chosenDialog});
}

// The state with no trade to show: at start ("No ROM Loaded") and after an
// unsupported file ("Invalid ROM").
void TfrmMain::showNoTrade(const QString& gamePanelText)
{
    setPanelText(1, gamePanelText);
    form->mnuSave->setEnabled(false);
    {
        const QSignalBlocker quiet(form->lstLocation);
        form->lstLocation->clear();
    }
    form->GroupBox1->setEnabled(false);
    form->GroupBox2->setEnabled(false);
    form->GroupBox3->setEnabled(false);
    form->cmbyourpoke->setCurrentIndex(-1);
    form->cmbtradepoke->setCurrentIndex(-1);
    form->txtNickname->clear();
    state_.chosenDialog.reset();
    setPanelText(0, fromUtf8(rom::kCreditText));
    updatePreview();
}

// A selection made by the program, which runs no handler by itself.
void TfrmMain::selectLocationRow(int row)
{
    const QSignalBlocker quiet(form->lstLocation);
    form->lstLocation->setCurrentRow(row);
}

void TfrmMain::setPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }
