#pragma once

#include <QValidator>

namespace ui {

// Keeps a line edit's text to at most `limit` characters, counted as Unicode
// characters (QLineEdit::setMaxLength counts UTF-16 units and can split a
// character in two). What goes over the limit is dropped from what was just
// typed or pasted, just before the cursor.
class CharacterLimitValidator : public QValidator {
public:
    CharacterLimitValidator(qsizetype limit, QObject* parent);

    State validate(QString& input, int& position) const override;

private:
    qsizetype limit_;
};

} // namespace ui
