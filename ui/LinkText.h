#pragma once

#include <QLabel>

namespace ui {

// A text used as a link: reachable with Tab, and used with a click, Space or
// Enter, like a button. Its colour, underline and cursor are the window's.
class LinkText : public QLabel {
    Q_OBJECT
public:
    explicit LinkText(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace ui
