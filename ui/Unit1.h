#pragma once

#include <QMainWindow>

// The main window: the trade locations, the two species lists and the
// nickname of the chosen trade.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
};

extern TfrmMain* frmMain;
