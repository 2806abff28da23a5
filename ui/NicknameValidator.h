#pragma once

#include "core/Release.h"

#include <QValidator>

#include <string>

namespace ui {

// The nickname box's rules while typing or pasting, as the core states them
// (rom::editNameBox): the release's number of characters, only characters
// it can write. An edit the core refuses is Invalid, so the box takes it
// back whole.
class NicknameValidator : public QValidator {
public:
    explicit NicknameValidator(QObject* parent);

    // The rules of the loaded release. Until a ROM is loaded, the English
    // games'.
    void setRelease(const rom::Release& release);
    // The stored name as shown (UTF-8): the characters it holds that the
    // game cannot write (codes shown as "#") may stay in the box.
    void setShownName(std::string shown);

    State validate(QString& input, int& position) const override;

private:
    const rom::Release* release_;
    std::string shown_;
};

} // namespace ui
