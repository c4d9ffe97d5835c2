/*
 * Builds the form that edits an existing report, and the side sheet that holds it. The sheet's
 * builder creates the form over the record it was given and leaves a guarded pointer to it where
 * the Save button can find it. Saving validates the fields, writes the typed values into the
 * record and then sends them; a failure puts the record back and is thrown on, so the sheet stays
 * open. A chosen severity or status is held in the form and does not touch the record until a save
 * begins.
 */
#include "features/defaulters/edit_sheet.h"

#include "features/common/closing_button.h"
#include "features/defaulters/defaulters.h"
#include "features/defaulters/severity_picker.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/defaulter_actions.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace defaulters {
namespace {

// Raw values, compared with the record's status and passed to setStatus; statusLabel turns them
// into the text shown.
const QStringList kStatuses{QStringLiteral("Active"), QStringLiteral("Settled"), QStringLiteral("Legal")};

}  // namespace

std::optional<UiText> editDaysValid(const QString& text)
{
    bool ok = false;
    const qint64 days = text.trimmed().toLongLong(&ok);
    // toLongLong clears ok for empty text and for numbers beyond 64 bits, so both are refused. "0"
    // passes, and " 12 " reads as 12 after the trim.
    if (ok && days >= 0)
        return std::nullopt;
    return UiText(u"Enter zero or more days");
}

// The report must not be null, as its severity and status are read at once. They are read through
// report_, because the parameter has been moved from; this relies on report_ being declared before
// the two chosen fields.
EditDefaulterBody::EditDefaulterBody(std::shared_ptr<DemoStore> store, DefaulterPtr report, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      report_(std::move(report)),
      chosenSeverity_(report_->severity),
      chosenStatus_(report_->status)
{
    setObjectName(QStringLiteral("editDefaulter"));
    form_ = new FormScope(this);
    const UiGuard<EditDefaulterBody> self(this);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("editAmount"));
    amount_->setPrefixIcon(AppIcon("currency_rupee"));
    amount_->setKeyboardType(KeyboardType::decimal);
    // The pattern allows digits and dots in any order, so 1.2.3 can still be typed;
    // amountAboveZero refuses it because it does not parse as a number.
    amount_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    amount_->setValidator([](const QString& text) { return amountAboveZero(text); });
    amount_->setText(Money::fromRupees(report_->dueAmount).fixedText());

    days_ = new AppTextField;
    days_->setObjectName(QStringLiteral("editDays"));
    days_->setPrefixIcon(AppIcon("schedule"));
    days_->setKeyboardType(KeyboardType::number);
    days_->setInputFilters({InputFilters::digitsOnly()});
    days_->setValidator([](const QString& text) { return editDaysValid(text); });
    days_->setText(QString::number(report_->daysOverdue));

    // The picker only reports a tap, so the handler must both remember the severity and show it.
    // The second argument is empty because this sheet offers no suggestion line.
    severity_ = new SeverityPicker(self.bind([](EditDefaulterBody& body, const QString& severity) {
        body.chosenSeverity_ = severity;
        body.severity_->setChoice(severity, std::nullopt);
    }));
    severity_->setChoice(chosenSeverity_, std::nullopt);

    status_ = new AppDropdown<QString>;
    status_->setObjectName(QStringLiteral("editStatus"));
    std::vector<std::optional<QString>> items(kStatuses.begin(), kStatuses.end());
    status_->setItems(std::move(items), [](const std::optional<QString>& status) {
        return status ? UiText(statusLabel(*status)) : UiText();
    });
    // Set before the handler is attached, so showing the record's own status cannot run
    // chooseStatus.
    status_->setValue(chosenStatus_);
    status_->setOnChanged(self.bind([](EditDefaulterBody& body, const std::optional<QString>& status) {
        if (status)
            body.chooseStatus(*status);
    }));

    notes_ = new AppTextField;
    notes_->setObjectName(QStringLiteral("editNotes"));
    notes_->setLines(3, 3);
    notes_->setText(report_->notes);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Amount and days share the first of the two-column rows; each spanned field takes the full
    // width.
    column->addWidget(
        new FormGrid({amount_, days_, new FormSpan(severity_), new FormSpan(status_), new FormSpan(notes_)}, 2));
    column->addStretch(1);

    amount_->setLabel(u"Outstanding amount (₹)");
    days_->setLabel(u"Days overdue");
    status_->setLabel(u"Status");
    notes_->setLabel(u"Notes");
}

// Keeps the remembered choice and the dropdown in step, also when the call does not come from the
// dropdown.
void EditDefaulterBody::chooseStatus(const QString& status)
{
    chosenStatus_ = status;
    status_->setValue(status);
}

QCoro::Task<bool> EditDefaulterBody::save()
{
    if (!form_->validate())
        co_return false;
    // Local copies live in the coroutine, so the body may be destroyed during the wait: nothing
    // after an await reads a member.
    const std::shared_ptr<DemoStore> store = store_;
    const DefaulterPtr report = report_;
    // A copy of the record itself, not of the pointer, taken before the first assignment so that a
    // failure can restore the old values.
    const DemoDefaulter before = *report;
    const QString status = chosenStatus_;
    // The parse results need no check here, since validation has accepted the same trimmed texts.
    report->dueAmount = amount_->text().trimmed().toDouble();
    report->daysOverdue = days_->text().trimmed().toLongLong();
    report->severity = chosenSeverity_;
    report->notes = notes_->text().trimmed();

    std::exception_ptr failure;
    try {
        // The chosen status was not written above, so this still compares it with the old one:
        // Active to Active is a plain save, Active to Settled goes through setStatus.
        if (status == report->status) {
            // A report's edit names no version and sets the values typed: sent again under a new
            // key it leaves the report as the first one did.
            auto saving = store->saveDefaulter(report, std::make_shared<ChangeIntent>());
            co_await std::move(saving);
        } else {
            // Stays alive in the coroutine until the awaited call has ended.
            DefaulterActions actions(store);
            auto saving = actions.setStatus(report, status);
            co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Status is restored too, in case setStatus changed it before failing.
        report->dueAmount = before.dueAmount;
        report->daysOverdue = before.daysOverdue;
        report->severity = before.severity;
        report->notes = before.notes;
        report->status = before.status;
        // Passing the failure on keeps the caller from closing the sheet and reporting success.
        std::rethrow_exception(failure);
    }
    co_return true;
}

QCoro::Task<> showEditDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report)
{
    if (!report)
        co_return;
    const PartyPtr party = store->partyFor(report->partyId);
    const QPointer<QWidget> opener(context);
    // Shared by the two builders below: one fills it, and the Save press reads it only when
    // pressed, so either builder may run first.
    auto body = std::make_shared<QPointer<EditDefaulterBody>>();
    SideSheetOptions options{
        .subtitle = party ? UiText::asIs(party->name) : UiText(u"Removed customer"),
        .actionsBuilder =
            [body, opener](QWidget* sheet) {
                AppButton* cancel = common::closingButton(sheet, u"Cancel", QStringLiteral("editCancel"));
                auto* save = new AppButton(u"Save changes", AppButtonVariant::primary, AppButtonSize::md);
                save->setObjectName(QStringLiteral("editSave"));
                save->setIcon(AppIcon("check"));
                save->setOnPressed([body, opener, sheet = QPointer<QWidget>(sheet), save] {
                    const QPointer<EditDefaulterBody> form = *body;
                    if (!form)
                        return;
                    // The coroutine reads form, opener and sheet from the lambda's captures, so
                    // the function object must live until the work ends.
                    std::function<QCoro::Task<>()> work = [form, opener, sheet]() -> QCoro::Task<> {
                        auto saving = form->save();
                        const bool saved = co_await std::move(saving);
                        // False means an invalid field, and the sheet stays open for correcting
                        // it.
                        if (!saved || !sheet)
                            co_return;
                        // The user may have dismissed the sheet while the save ran; then there is
                        // nothing to close, but the toast still appears on the opener.
                        if (inOpenOverlay(sheet))
                            closeOverlay(sheet);
                        if (opener)
                            AppToast::success(opener, u"Report updated.", u"Saved");
                    };
                    runUiAction(form, std::move(work), UiActionOptions{.key = QStringLiteral("save"), .button = save});
                });
                return QList<QWidget*>{cancel, save};
            },
    };
    auto shown = showSideSheet<bool>(
        context,
        [store, report, body](QWidget*) {
            auto* form = new EditDefaulterBody(store, report);
            *body = form;
            return form;
        },
        UiText(u"Edit report"), AppSizes::sheet520, std::move(options));
    co_await std::move(shown);
}

}  // namespace defaulters
