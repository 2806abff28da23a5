#pragma once

#include "core/GameTables.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeEdit.h"
#include "core/TradeRecords.h"
#include "files/FileIdentity.h"
#include "ui/OpenRomDialog.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace ui {
class GamePreview;
class NicknameValidator;
}

// What the main window is editing. One window, so one of these per process.
struct EditorState {
    std::optional<rom::RomImage> image;  // from the first open until an unsupported file
    const rom::Release* release = nullptr;
    rom::Offset offset = 0;              // the trade record being edited
    rom::TradeView shown;                // the trade as last shown, so a save writes only what changed since
    // The dialog set the user chose for the trade since it was shown; none
    // while the stored byte stands.
    std::optional<std::uint8_t> chosenDialog;
    // Where the image keeps the game's tables, found when the preview first
    // needs them; none until then and after every open.
    std::optional<rom::GameTables> tables;
    std::filesystem::path saveTarget;    // the file of the last open that chose one
    std::optional<rom::FileIdentity> targetIdentity; // what saveTarget led to when last read or saved
    // What saveTarget held then, kept once the image holds edits not saved
    // yet; none while the image holds just that.
    std::optional<std::vector<std::uint8_t>> targetContent;
    // The user agreed to write over saveTarget as another program left it
    // (targetIdentity), whatever it holds.
    bool overwriteAgreed = false;
};

// The main window: the trade locations, the two species lists and the
// nickname of the chosen trade. Its controls are named as the form names
// them (lstLocation, cmbyourpoke, txtNickname, mnuSave...).
namespace Ui {
class TfrmMain;
}

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Loads and identifies `file` as "Open ROM..." does once the dialog has
    // chosen it. Failures are thrown for the caller's error guard.
    void openRom(const std::filesystem::path& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void mnuOpenClick();
    void lstLocationClick();
    void gettrades();
    void mnuSaveClick();
    void mnuQuitClick();
    void mnuAboutClick();
    void mnuGamePreviewClick();

    void setUpMenus();
    void setUpStatusBar();
    void setUpSpeciesLists();
    void connectHandlers();

    // Runs a handler through the general error handler's guard.
    void run(void (TfrmMain::*handler)());
    void showNoTrade(const QString& gamePanelText);
    void selectLocationRow(int row);
    rom::TradeView tradeNow() const;
    void setPanelText(int panel, const QString& text);
    // Shows the trade as the controls now have it in the preview, when open.
    void updatePreview();

    std::unique_ptr<Ui::TfrmMain> form; // the controls, named as the form names them
    EditorState state_;
    ui::OpenRomDialog OpenRomDialog1;
    ui::NicknameValidator* nicknameRules_ = nullptr;
    ui::GamePreview* preview_ = nullptr; // made when first opened
    QLabel* panels_[2] = {};
    int rowBeforePress_ = -1;
};

extern TfrmMain* frmMain;
