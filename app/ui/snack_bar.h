#pragma once

#include "i18n/ui_text.h"
#include "ui/tokens/app_durations.h"

#include <QString>
#include <QWidget>

#include <chrono>

// A short message floating at the bottom of the window (420 px wide, dark), above sheets and
// dialogs so that a failure told from inside a dialog can be read. A new message replaces the
// one showing. Nothing is shown when the context is in no window with an overlay layer.
void showSnackBar(QWidget* context, const UiText& text, std::chrono::milliseconds duration = AppDurations::snackBar);

class SnackBar : public QWidget {
    Q_OBJECT
public:
    SnackBar(const UiText& text, QWidget* window);
    QString text() const { return text_.shown(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    UiText text_;
};
