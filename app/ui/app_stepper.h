#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QWidget>

#include <functional>

class Interactive;

// The progress header of a form in steps: completed steps carry a check mark and can be pressed
// to go back; the current step and those ahead do not react.
class AppStepper : public QWidget {
    Q_OBJECT
public:
    enum class StepState { completed, current, ahead };

    AppStepper(QList<UiText> steps, int current, std::function<void(int)> onStepTap, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }
    StepState stateOf(int index) const;
    Interactive* stepWidget(int index) const { return entries_.value(index); }
    // Whether the line after step `index` is drawn in the brand colour.
    bool lineAfterIsBrand(int index) const { return stateOf(index) == StepState::completed; }

private:
    void rebuild();

    QList<UiText> steps_;
    int current_;
    std::function<void(int)> onStepTap_;
    QList<Interactive*> entries_;
    QList<QWidget*> lines_;
};
