#pragma once

#include "features/billing/invoice_editor_state.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppButton;
class AppSwitch;
class AppTextField;
class Tr;
template <typename T>
class SegmentedTabs;

namespace billing {

// The round-off dialog's body: apply or not, automatic or a manual amount from -1 to 1. "Apply"
// closes the dialog with a RoundOffResult; "Cancel" with nothing.
class RoundOffDialog : public QWidget {
    Q_OBJECT
public:
    RoundOffDialog(Money automatic, bool enabled, std::optional<double> manual, QWidget* parent = nullptr);

    // The footer's "Cancel" and "Apply", once, for the dialog to hold.
    QList<QWidget*> takeActions();
    void apply();

    AppSwitch* enabledSwitch() const { return switch_; }
    SegmentedTabs<bool>* modeTabs() const { return modes_; }
    AppTextField* amountField() const { return amount_; }
    Tr* errorLabel() const { return error_; }

private:
    void refresh();

    bool enabled_;
    bool manual_;
    AppSwitch* switch_;
    SegmentedTabs<bool>* modes_;
    AppTextField* amount_;
    Tr* error_;
    AppButton* cancel_;
    AppButton* apply_;
};

}  // namespace billing
