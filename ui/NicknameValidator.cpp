#include "ui/NicknameValidator.h"

namespace ui {

namespace {

// The UTF-16 length of the character that starts at `at`.
qsizetype characterLengthAt(const QString& text, qsizetype at)
{
    return at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += characterLengthAt(text, i)) ++count;
    return count;
}

// The UTF-16 length of the last character before `end`.
qsizetype lastCharacterLength(const QString& text, qsizetype end)
{
    return end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2 : 1;
}

} // namespace

NicknameValidator::NicknameValidator(QObject* parent)
    : QValidator(parent)
{
}

void NicknameValidator::setRules(qsizetype limit, CanWrite canWrite)
{
    limit_ = limit;
    canWrite_ = std::move(canWrite);
    shownUnwritable_ = 0;
}

void NicknameValidator::setShownName(const QString& shown) { shownUnwritable_ = unwritableCount(shown); }

qsizetype NicknameValidator::unwritableCount(const QString& text) const
{
    if (!canWrite_) return 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLengthAt(text, i);
        if (!canWrite_(QStringView(text).mid(i, length))) ++count;
        i += length;
    }
    return count;
}

QValidator::State NicknameValidator::validate(QString& input, int& position) const
{
    if (unwritableCount(input) > shownUnwritable_) return Invalid;

    qsizetype excess = characterCount(input) - limit_;
    while (excess > 0 && position > 0) {
        const qsizetype length = lastCharacterLength(input, position);
        input.remove(position - length, length);
        position -= static_cast<int>(length);
        --excess;
    }
    while (excess > 0) {
        input.chop(lastCharacterLength(input, input.size()));
        --excess;
    }
    if (position > input.size()) position = static_cast<int>(input.size());
    return Acceptable;
}

} // namespace ui
