#pragma once

// Typing into a kit text field as a user does, for the screen tests.
#include "ui/fields/app_text_field.h"

#include <QTest>

namespace testing_support {

// Selects what the field holds (one line or several) and types `text` over it, key by key, so
// the field's filters and change reports run as they do for a user.
inline void typeOver(AppTextField* field, const QString& text)
{
    QWidget* editor = field ? field->editor() : nullptr;
    if (!editor)
        return;
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

}  // namespace testing_support
