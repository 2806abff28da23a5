#include "Unit1.h"

#include "ChangedFileQuestion.h"
#include "CharacterLimitValidator.h"
#include "Credits.h"
#include "ErrorGuard.h"
#include "Prompts.h"
#include "SpeciesTable.h"
#include "Unit2.h"

#include <QFile>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

TfrmMain* frmMain = nullptr;

namespace {

const QString kNoRom = QStringLiteral("No ROM Loaded");
const QString kInvalidRom = QStringLiteral("Invalid ROM");
const QString kInvalidRomWarning =
    QStringLiteral("Invalid ROM.\r\nPlease select a Pok\u00e9mon Red, Blue or Yellow ROM.");
const QString kSaved = QStringLiteral("Trade Data saved successfully!");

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

// The list row that shows `code`. A code no species has shows no selection,
// rather than the species of the location viewed before.
int speciesRow(std::optional<std::uint8_t> code)
{
    if (!code) return -1;
    return rom::codeToSpeciesIndex(*code, std::nullopt).value_or(-1);
}

// The code of the list's selection; none when nothing is selected, so that
// the stored byte stays as it is.
std::optional<std::uint8_t> selectedSpeciesCode(const QComboBox* list)
{
    if (list->currentIndex() < 0) return std::nullopt;
    return rom::speciesIndexToCode(list->currentIndex());
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    Q_INIT_RESOURCE(Unit1);
    setObjectName(QStringLiteral("frmMain"));
    setupUi(this);

    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(13);
    font.setFixedPitch(false);
    setFont(font);

    // A fixed single border with minimize and close, but no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Fusion's menu bar is a pixel taller than the 20 the window allows it.
    MainMenu1->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 6px; }"));
    MainMenu1->setFixedHeight(kMenuBarHeight);
    setFixedSize(431, 360);
    move(197, 154);

    setUpMenus();
    setUpStatusBar();
    setUpSpeciesLists();
    lstLocation->setItemDelegate(new FixedHeightDelegate(lstLocation));
    txtNickname->setValidator(new ui::CharacterLimitValidator(rom::kNicknameBoxCharacters, txtNickname));
    connectHandlers();
    showNoTrade(kNoRom);
}

void TfrmMain::setUpMenus()
{
    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(fallback));
    };
    mnuOpen->setIcon(icon("document-open", QStyle::SP_DialogOpenButton));
    mnuSave->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
    mnuQuit->setIcon(icon("application-exit", QStyle::SP_DialogCloseButton));
    mnuAbout->setIcon(icon("help-about", QStyle::SP_MessageBoxInformation));
}

// Two fixed panels side by side: the window never changes size, so they are
// placed once rather than laid out by the status bar.
void TfrmMain::setUpStatusBar()
{
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->setSizeGripEnabled(false);
    const int widths[2] = {kCreditPanelWidth, width() - kCreditPanelWidth};
    int left = 0;
    for (int panel = 0; panel < 2; ++panel) {
        auto* label = new QLabel(StatusBar1);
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
        names.append(QString::fromUtf8(species.name.data(), static_cast<qsizetype>(species.name.size())));
    }
    for (QComboBox* list : {cmbyourpoke, cmbtradepoke}) {
        list->setItemDelegate(new FixedHeightDelegate(list));
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
}

void TfrmMain::connectHandlers()
{
    connect(mnuOpen, &QAction::triggered, this, [this] { run(&TfrmMain::mnuOpenClick); });
    connect(mnuSave, &QAction::triggered, this, [this] { run(&TfrmMain::mnuSaveClick); });
    connect(mnuQuit, &QAction::triggered, this, [this] { run(&TfrmMain::mnuQuitClick); });
    connect(mnuAbout, &QAction::triggered, this, [this] { run(&TfrmMain::mnuAboutClick); });

    // Every selection the user makes runs lstLocationClick; the program's own
    // selections are made with the list's signals blocked. A click on the
    // row that was already selected changes nothing, so it is caught apart.
    connect(lstLocation, &QListWidget::currentRowChanged, this, [this] { run(&TfrmMain::lstLocationClick); });
    connect(lstLocation, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == rowBeforePress_) run(&TfrmMain::lstLocationClick);
    });
    lstLocation->viewport()->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstLocation->viewport() && event->type() == QEvent::MouseButtonPress) {
        rowBeforePress_ = lstLocation->currentRow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::run(void (TfrmMain::*handler)())
{
    ui::guarded([this, handler] { (this->*handler)(); });
}

void TfrmMain::mnuOpenClick()
{
    const auto chosen = OpenRomDialog1.execute(this);
    if (!chosen) return;

    // Loaded aside first: a file that cannot be read leaves the image, the
    // game, the save target and the window as they were.
    const std::filesystem::path file = QFile::encodeName(*chosen).toStdString();
    rom::RomImage loaded;
    const rom::FileIdentity identity = loaded.load(file);

    state_.saveTarget = file;
    state_.targetIdentity = identity;
    state_.game.reset();
    state_.image = std::move(loaded);
    const auto game = rom::identifyGame(*state_.image);

    // A ROM cut short before one of its trade records is no ROM we can edit.
    if (!game || !rom::holdsEveryTradeRecord(*state_.image, *game)) {
        ui::prompts().warning(this, QStringLiteral("Warning"), kInvalidRomWarning);
        state_.image.reset();
        showNoTrade(kInvalidRom);
        return;
    }

    state_.game = game;
    const auto name = rom::gameName(*game);
    setPanelText(1, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    mnuSave->setEnabled(true);
    GroupBox1->setEnabled(true);
    GroupBox2->setEnabled(true);
    GroupBox3->setEnabled(true);
    {
        const QSignalBlocker quiet(lstLocation);
        lstLocation->clear();
        for (const auto location : rom::locationNames(*game)) {
            lstLocation->addItem(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
        }
    }
    selectLocationRow(0);
    lstLocationClick();
}

void TfrmMain::lstLocationClick()
{
    if (!state_.image || !state_.game) return;
    state_.offset = rom::selectLocation(*state_.game, lstLocation->currentRow(), state_.offset);
    gettrades();
    showNickname(rom::readNickname(*state_.image, state_.offset));
    setPanelText(0, QString::fromStdString(rom::offsetStatusText(state_.offset)));
}

void TfrmMain::gettrades()
{
    const auto species = rom::readTradeSpecies(*state_.image, state_.offset);
    cmbyourpoke->setCurrentIndex(speciesRow(species.given));
    cmbtradepoke->setCurrentIndex(speciesRow(species.offered));
}

void TfrmMain::mnuSaveClick()
{
    if (!state_.image) return;
    encodename();
    const int row = lstLocation->currentRow();
    rom::writeTrade(*state_.image, state_.offset, selectedSpeciesCode(cmbyourpoke),
                    selectedSpeciesCode(cmbtradepoke), state_.codes);
    if (!ui::mayOverwrite(this, state_.saveTarget, state_.targetIdentity)) return;
    // Written before it is reported, so a failed write never shows as saved.
    state_.targetIdentity = state_.image->save(state_.saveTarget, state_.targetIdentity);
    ui::prompts().information(this, QStringLiteral("Information"), kSaved);
    selectLocationRow(row);
    lstLocationClick();
}

void TfrmMain::encodename()
{
    const std::string trimmed = rom::trimNickname(txtNickname->text().toStdString());
    txtNickname->setText(QString::fromStdString(trimmed));
    state_.nickname = rom::padNickname(trimmed);
    state_.pieces = rom::splitNickname(trimmed);
    state_.codes = rom::nicknameToCodes(state_.pieces);
}

void TfrmMain::mnuQuitClick() { close(); }

void TfrmMain::mnuAboutClick()
{
    if (frmAbout) frmAbout->exec();
}

// The state with no trade to show: at start ("No ROM Loaded") and after an
// unsupported file ("Invalid ROM").
void TfrmMain::showNoTrade(const QString& gamePanelText)
{
    setPanelText(1, gamePanelText);
    mnuSave->setEnabled(false);
    {
        const QSignalBlocker quiet(lstLocation);
        lstLocation->clear();
    }
    GroupBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    GroupBox3->setEnabled(false);
    cmbyourpoke->setCurrentIndex(-1);
    cmbtradepoke->setCurrentIndex(-1);
    txtNickname->clear();
    setPanelText(0, QString::fromUtf8(ui::kCreditText));
}

// A selection made by the program, which runs no handler by itself.
void TfrmMain::selectLocationRow(int row)
{
    const QSignalBlocker quiet(lstLocation);
    lstLocation->setCurrentRow(row);
}

void TfrmMain::showNickname(const std::string& text)
{
    txtNickname->setText(QString::fromStdString(rom::firstCharacters(text, rom::kNicknameBoxCharacters)));
}

void TfrmMain::setPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }
