#pragma once

#include <QString>

// One row of a DualRoledListModel: two texts to show and an integer value.
// Subclasses override first() and second() to compose what the list shows from
// fields of their own; the stored texts stay what setData writes.
class DualRoleItem {
public:
    DualRoleItem() = default;
    DualRoleItem(QString firstText, QString secondText, int value = 0);
    virtual ~DualRoleItem();

    DualRoleItem(const DualRoleItem&) = default;
    DualRoleItem& operator=(const DualRoleItem&) = default;

    virtual QString first() const;
    virtual QString second() const;

    QString firstText;
    QString secondText;
    int value = 0;
};
