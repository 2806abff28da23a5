#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

// The about window: name, version, credits and the homepage link. It is
// created once, hidden, and shown modally by the main window's About command;
// closing it only hides it.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnOKClick();
    void txtURLClick();

    std::unique_ptr<Ui::TfrmAbout> form;
};

extern TfrmAbout* frmAbout;
