#pragma once

#include "GameIdentity.h"
#include "NicknameCodec.h"
#include "OpenRomDialog.h"
#include "RomImage.h"
#include "TradeRecords.h"
#include "ui_Unit1.h"

#include <QMainWindow>

#include <filesystem>
#include <optional>
#include <string>

class QComboBox;
class QLabel;

// What the main window is editing. One window, so one of these per process.
struct EditorState {
    std::optional<rom::RomImage> image; // from the first open until an unsupported file
    std::optional<rom::Game> game;
    rom::Offset offset = 0;             // the trade record being edited
    std::string nickname;               // the padded nickname of the last save
    rom::NicknamePieces pieces;         // ... split into ten one-byte pieces
    rom::NicknameCodes codes{};         // ... and their codes
    std::filesystem::path saveTarget;   // the file of the last open that chose one
    std::optional<rom::FileIdentity> targetIdentity; // what saveTarget led to when last read or saved
};

// The main window: the trade locations, the two species lists and the
// nickname of the chosen trade. Its controls are named as the form names
// them (lstLocation, cmbyourpoke, txtNickname, mnuSave...).
class TfrmMain : public QMainWindow, private Ui::TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mnuOpenClick();
    void lstLocationClick();
    void gettrades();
    void mnuSaveClick();
    void encodename();
    void mnuQuitClick();
    void mnuAboutClick();

    void setUpMenus();
    void setUpStatusBar();
    void setUpSpeciesLists();
    void connectHandlers();

    // Runs a handler through the general error handler's guard.
    void run(void (TfrmMain::*handler)());
    void showNoTrade(const QString& gamePanelText);
    void selectLocationRow(int row);
    void showNickname(const std::string& text);
    void setPanelText(int panel, const QString& text);

    EditorState state_;
    ui::OpenRomDialog OpenRomDialog1;
    QLabel* panels_[2] = {};
    int rowBeforePress_ = -1;
};

extern TfrmMain* frmMain;
