#pragma once

#include <QDialog>

// The about window: name, version, credits and the homepage link.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

extern TfrmAbout* frmAbout;
