/*
 * Stores a row's two texts and its value; the base first() and second() return the stored texts
 * unchanged.
 */
#include "DualRoleItem.h"

#include <utility>

DualRoleItem::DualRoleItem(QString firstText, QString secondText, int value)
    : firstText(std::move(firstText))
    , secondText(std::move(secondText))
    , value(value)
{
}

DualRoleItem::~DualRoleItem() = default;

QString DualRoleItem::first() const
{
    return firstText;
}

QString DualRoleItem::second() const
{
    return secondText;
}
