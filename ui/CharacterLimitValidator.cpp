/*
 * Holds a text field to a number of characters by trimming the input instead of rejecting it. A
 * surrogate pair counts, and is removed, as one character.
 */
#include "CharacterLimitValidator.h"

namespace ui {

namespace {

qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++count;
    }
    return count;
}

// The UTF-16 length of the last character before `end`.
qsizetype lastCharacterLength(const QString& text, qsizetype end)
{
    return end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2 : 1;
}

} // namespace

CharacterLimitValidator::CharacterLimitValidator(qsizetype limit, QObject* parent)
    : QValidator(parent)
    , limit_(limit)
{
}

QValidator::State CharacterLimitValidator::validate(QString& input, int& position) const
{
    qsizetype excess = characterCount(input) - limit_;
    // Cuts before the cursor, where new text has just gone in. With a limit of 5, "abXcde" with
    // the cursor after X becomes "abcde" with the cursor after b.
    while (excess > 0 && position > 0) {
        const qsizetype length = lastCharacterLength(input, position);
        input.remove(position - length, length);
        position -= static_cast<int>(length);
        --excess;
    }
    // Any excess left once the cursor has reached the start is cut from the end.
    while (excess > 0) {
        input.chop(lastCharacterLength(input, input.size()));
        --excess;
    }
    if (position > input.size()) position = static_cast<int>(input.size());
    return Acceptable;
}

} // namespace ui
