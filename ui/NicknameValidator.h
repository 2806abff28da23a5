#pragma once

#include <QString>
#include <QValidator>

#include <functional>

namespace ui {

// The nickname box's rules while typing or pasting: at most `limit`
// characters, counted as Unicode characters (QLineEdit::setMaxLength counts
// UTF-16 units and can split a character in two), and only characters the
// game can write. What goes over the limit is dropped from what was just
// typed, just before the cursor; an edit that brings in a character the game
// cannot write is refused whole.
class NicknameValidator : public QValidator {
public:
    using CanWrite = std::function<bool(QStringView character)>;

    explicit NicknameValidator(QObject* parent);

    // The rules of the loaded release.
    void setRules(qsizetype limit, CanWrite canWrite);
    // The stored name as shown: the characters it holds that the game cannot
    // write (codes shown as "#") may stay in the box.
    void setShownName(const QString& shown);

    State validate(QString& input, int& position) const override;

private:
    qsizetype unwritableCount(const QString& text) const;

    qsizetype limit_ = 0;
    qsizetype shownUnwritable_ = 0;
    CanWrite canWrite_;
};

} // namespace ui
