#pragma once

#include "state/records.h"
#include "ui/dropdown.h"
#include "ui/overlay_outcome.h"
#include "ui/overlay_panel.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppTextField;
class ChangeIntent;
class DemoStore;
class FormField;
class FormScope;

// The "Add reminder" dialog behind reminderForm (shared_forms.h), which alone opens it: a party,
// an amount, a note and a day, saved through the store as a new reminder. The accessors are for
// tests.
class ReminderForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 420;
    // The width of the form's fields in a window `windowWidth` wide.
    static int contentWidth(int windowWidth);

    // Opens the dialog over the window of `context`; null when there is no such window.
    static std::shared_ptr<OverlayOutcome> open(QWidget* context, std::shared_ptr<DemoStore> store);

    explicit ReminderForm(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    std::optional<QString> partyId() const { return parties_->value(); }
    // Starts as the moment the dialog opened; a picked day is that day at midnight.
    QDateTime chosenDate() const { return chosen_; }

    AppDropdown<QString>* partyField() const { return parties_; }
    std::optional<QString> partyError() const;
    AppTextField* amountField() const { return amount_; }
    AppTextField* noteField() const { return note_; }
    AppButton* dateButton() const { return dateButton_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }
    // The column of fields, `contentWidth` wide.
    QWidget* content() const { return content_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRoute(PanelRoute* route) { route_ = route; }
    bool stillShown() const;
    void setChosenDate(const QDateTime& date);
    void fillParties();
    void onSave();
    static QCoro::Task<> pickDate(UiGuard<ReminderForm> form);

    std::shared_ptr<DemoStore> store_;
    // The reminder of the last press: pressed again after its answer was lost, it goes under the
    // same key.
    std::shared_ptr<ChangeIntent> change_;
    QDateTime chosen_;
    QPointer<PanelRoute> route_;
    QWidget* title_;
    QWidget* padded_;
    QWidget* content_;
    QWidget* buttons_;
    FormScope* form_;
    AppDropdown<QString>* parties_;
    FormField* partyChoice_;
    AppTextField* amount_;
    AppTextField* note_;
    AppButton* dateButton_;
    AppButton* cancel_;
    AppButton* save_;
};
