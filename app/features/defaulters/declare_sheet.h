#pragma once

#include "features/defaulters/declare_draft.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppSearchField;
class AppStepper;
class AppTextField;
class EmptyState;
class FormScope;
class Interactive;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class Tr;

namespace defaulters {

class ReportBanner;
class SeverityPicker;

// The body of the declaration sheet over one DeclareDraft: the stepper, the warning and the page
// of the current step. The widgets are made once; every change of the draft refreshes them in
// place, so typing, focus and scroll positions survive.
class DeclareSheetBody : public QWidget {
    Q_OBJECT
public:
    DeclareSheetBody(std::shared_ptr<DeclareDraft> draft, QPointer<QWidget> opener,
                     std::function<void(DefaulterPtr)> onDeclared, QWidget* parent = nullptr);

    const std::shared_ptr<DeclareDraft>& draft() const { return draft_; }

    // What the footer's buttons run.
    void next();
    void attachEvidence();
    void declare(AppButton* button);

    AppStepper* stepper() const { return stepper_; }
    AppSearchField* searchField() const { return search_; }
    // The rows of the customers that match the search, in the store's order.
    QList<Interactive*> customerRows() const { return customerRows_; }
    QWidget* noMatches() const { return noMatches_; }
    ReportBanner* activeReportNotice() const { return activeNotice_; }
    AppTextField* amountField() const { return amount_; }
    AppTextField* daysField() const { return days_; }
    AppTextField* detailsField() const { return details_; }
    SeverityPicker* severityPicker() const { return severity_; }
    QList<Interactive*> reasonRows() const { return reasonRows_; }
    QList<QWidget*> evidenceRows() const { return evidenceRows_; }
    // The review's values by their label (English), in order.
    QList<QPair<QString, QString>> reviewRows() const { return review_; }
    Interactive* confirmBox() const { return confirm_; }

private:
    QWidget* buildCustomerStep();
    QWidget* buildDetailsStep();
    QWidget* buildConfirmStep();
    void refresh();
    void refreshCustomers();
    void refreshDetails();
    void refreshConfirm();

    std::shared_ptr<DeclareDraft> draft_;
    QPointer<QWidget> opener_;
    std::function<void(DefaulterPtr)> onDeclared_;
    AppStepper* stepper_;
    QStackedWidget* pages_;

    AppSearchField* search_;
    QWidget* customerBox_;
    QVBoxLayout* customerColumn_;
    QList<Interactive*> customerRows_;
    QStringList customersShown_;  // what the rows show, one text each
    QWidget* noMatches_;
    ReportBanner* activeNotice_;

    FormScope* detailsForm_;
    QWidget* partyCard_;
    QLabel* partyName_;
    QLabel* partyPhone_;
    QLabel* partyBalance_;
    AppTextField* amount_;
    AppTextField* days_;
    SeverityPicker* severity_;
    QList<Interactive*> reasonRows_;
    AppTextField* details_;

    QVBoxLayout* evidenceColumn_;
    QList<QWidget*> evidenceRows_;
    QVBoxLayout* reviewColumn_;
    QList<QPair<QString, QString>> review_;
    Interactive* confirm_;
};

}  // namespace defaulters
