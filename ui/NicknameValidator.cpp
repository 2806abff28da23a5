/*
 * Splits the text at the cursor, lets rom::editNameBox judge the halves, and writes back what it
 * accepts.
 */
#include "ui/NicknameValidator.h"

#include "core/NameBox.h"

namespace ui {

NicknameValidator::NicknameValidator(QObject* parent)
    : QValidator(parent)
    , release_(&rom::knownReleases().front())
{
}

void NicknameValidator::setRelease(const rom::Release& release)
{
    // Only the address is kept, so the release must outlive this object.
    release_ = &release;
    shown_.clear();
}

void NicknameValidator::setShownName(std::string shown) { shown_ = std::move(shown); }

QValidator::State NicknameValidator::validate(QString& input, int& position) const
{
    const rom::NameBox edited{input.left(position).toStdString(), input.mid(position).toStdString()};
    const auto edit = rom::editNameBox(*release_, shown_, edited);
    if (!edit.accepted) return Invalid;
    const QString head = QString::fromStdString(edit.accepted->head);
    input = head + QString::fromStdString(edit.accepted->tail);
    // Counted in UTF-16 units, not UTF-8 bytes: after a head of "é" it is 1, not 2.
    position = static_cast<int>(head.size());
    return Acceptable;
}

} // namespace ui
