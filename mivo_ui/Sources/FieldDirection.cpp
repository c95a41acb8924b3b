#include "FieldDirection.h"

#include <QtQuick/private/qquicktextinput_p.h>
#include <QtQuick/private/qquicktextinput_p_p.h>

namespace mivo::ui {

void FieldDirection::leftToRight(QQuickItem* field) const
{
    auto* input = qobject_cast<QQuickTextInput*>(field);
    if (input == nullptr) {
        return;
    }
    QQuickTextInputPrivate* text = QQuickTextInputPrivate::get(input);
    // An alignment left to the field follows its text's direction, not the
    // layout's: the right side for those digits.
    if (text->hAlignImplicit) {
        input->setHAlign(QQuickTextInput::AlignLeft);
    }
    text->setLayoutDirection(Qt::LeftToRight);
    // The text already shown is laid out again at once, not at its next change.
    text->updateLayout();
}

} // namespace mivo::ui
