/*
 * Runs the declaration of a defaulter in a side sheet: opening it, moving through its steps,
 * attaching evidence and submitting. showDeclareDefaulterSheet makes one DeclareDraft that the
 * body and the footer buttons share; a press changes the draft, and its changed signal brings
 * pages, stepper and buttons into line, so the draft alone decides the step. Picking and
 * submitting are coroutines that can finish after the sheet has closed, which is why they own the
 * draft and check the body after each wait. The finished report leaves through onDeclared.
 */
#include "features/defaulters/declare_sheet.h"

#include "core/state_error.h"
#include "features/common/closing_button.h"
#include "features/defaulters/defaulters.h"
#include "features/defaulters/report_banner.h"
#include "i18n/i18n.h"
#include "platform/file_picker.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_stepper.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace defaulters {

DeclareSheetBody::DeclareSheetBody(std::shared_ptr<DeclareDraft> draft, QPointer<QWidget> opener,
                                   std::function<void(DefaulterPtr)> onDeclared, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), opener_(std::move(opener)), onDeclared_(std::move(onDeclared))
{
    setObjectName(QStringLiteral("declareDefaulter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    stepper_ = new AppStepper({u"Customer", u"Report details", u"Evidence & confirm"}, draft_->step(),
                              [draft = draft_](int step) { draft->goTo(step); });
    column->addWidget(stepper_);
    column->addWidget(new ReportBanner(
        AppIcon("warning_amber"), BadgeTone::danger, QStringLiteral("Defaulter report"),
        QStringLiteral("This adds a defaulter report against this customer for your own records. This action is "
                       "serious. Please make sure you have sufficient grounds.")));
    pages_ = new QStackedWidget;
    // Added in the order of DeclareDraft::Step, because refresh() uses the step as the page index:
    // customer 0, details 1, confirm 2.
    pages_->addWidget(buildCustomerStep());
    pages_->addWidget(buildDetailsStep());
    pages_->addWidget(buildConfirmStep());
    column->addWidget(pages_);
    column->addStretch(1);
    amount_->setText(draft_->amountText());
    // Connected only now, because refresh() reaches into widgets that the three build methods
    // create. The signal reports later changes only, so the first state needs the direct call
    // below.
    connect(draft_.get(), &DeclareDraft::changed, this, [this] { refresh(); });
    refresh();
}

void DeclareSheetBody::refresh()
{
    stepper_->setCurrent(draft_->step());
    pages_->setCurrentIndex(draft_->step());
    // The page shown follows its own height, not the tallest page's.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == draft_->step() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Hidden pages are refreshed too: an amount typed on the second page is already in the review
    // when the third one opens.
    refreshCustomers();
    refreshDetails();
    refreshConfirm();
}

void DeclareSheetBody::next()
{
    // The fields show their own messages; the draft says whether the step may move on.
    if (draft_->step() == DeclareDraft::detailsStep)
        detailsForm_->validate();
    // A step that moves on turns the page through the draft's changed signal, so only a refusal
    // needs handling here.
    if (const std::optional<UiText> message = draft_->next())
        AppToast::warning(this, *message);
}

void DeclareSheetBody::attachEvidence()
{
    // Checked before the picker opens: with 4 files held a fifth can be picked, with 5 the press
    // ends in the warning.
    if (draft_->evidence().size() >= kEvidenceMaxFiles) {
        AppToast::warning(this, u"You can attach up to 5 files.", u"Limit reached");
        return;
    }
    const UiGuard<DeclareSheetBody> self(this);
    // A coroutine lambda reads its captures from the function object, not from its own frame, so
    // runUiAction is given the function itself, which has to live as long as the run.
    std::function<QCoro::Task<>()> work = [self, draft = draft_]() -> QCoro::Task<> {
        auto picking = platform::filePicker().pick(evidencePickRequest());
        const QList<platform::PickedFile> files = co_await std::move(picking);
        if (files.isEmpty() || !self)
            co_return;
        const platform::PickedFile& file = files.first();
        // A file that is too large or reads back empty throws before addEvidence is reached, so
        // the draft's list stays as it was.
        draft->addEvidence(readEvidenceFile(file));
    };
    runUiAction(this, std::move(work), UiActionOptions{.key = QStringLiteral("pick")});
}

void DeclareSheetBody::declare(AppButton* button)
{
    if (!draft_->confirmed())
        return;
    const UiGuard<DeclareSheetBody> self(this);
    // Everything used after closeOverlay is copied in, since the body and its members may be gone
    // by then.
    std::function<QCoro::Task<>()> work = [self, draft = draft_, opener = opener_,
                                           onDeclared = onDeclared_]() -> QCoro::Task<> {
        auto submitting = draft->submit();
        // When this throws, nothing below runs: the sheet stays open with its draft, and the next
        // press goes on from there.
        const DefaulterPtr report = co_await std::move(submitting);
        // A sheet closed during the submission gets no toast and no callback, although the report
        // has been saved by then.
        if (!self || !inOpenOverlay(self.get()))
            co_return;
        closeOverlay(self.get());
        if (opener)
            AppToast::success(opener, u"Defaulter report created successfully.", u"Report filed");
        if (onDeclared)
            onDeclared(report);
    };
    runUiAction(this, std::move(work), UiActionOptions{.key = QStringLiteral("declare"), .button = button});
}

QCoro::Task<> showDeclareDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store,
                                        std::optional<QString> partyId, std::function<void(DefaulterPtr)> onDeclared)
{
    bool anyCustomer = false;
    for (const PartyPtr& party : store->parties())
        anyCustomer = anyCustomer || party->kind == PartyKind::customer;
    if (!anyCustomer) {
        AppToast::warning(context, u"Add a customer before declaring a defaulter.", u"No customers");
        co_return;
    }
    auto draft = std::make_shared<DeclareDraft>(store, partyId);
    const QPointer<QWidget> opener(context);
    // Body and footer come from two separate callbacks, so the buttons find the body through this
    // shared cell. The QPointer in it turns null when the body is destroyed, hence the check at
    // each press.
    auto body = std::make_shared<QPointer<DeclareSheetBody>>();
    SideSheetOptions options{
        .subtitle = UiText(u"Record overdue dues and supporting evidence"),
        .actionsBuilder =
            [draft, body](QWidget* sheet) {
                // Made in the sheet, which is not shown yet: follow() below shows some of them, and
                // a button shown without a parent would flash up as a window of its own.
                AppButton* cancel = common::closingButton(sheet, u"Cancel", QStringLiteral("declareCancel"));
                cancel->setParent(sheet);
                auto* back = new AppButton(u"Back", AppButtonVariant::secondary, AppButtonSize::md, sheet);
                back->setObjectName(QStringLiteral("declareBack"));
                back->setIcon(AppIcon("arrow_back"));
                // Back needs no widget and goes straight to the draft; Next goes through the body,
                // which makes the fields show their messages first.
                back->setOnPressed([draft] { draft->back(); });
                auto* next = new AppButton(u"Next", AppButtonVariant::primary, AppButtonSize::md, sheet);
                next->setObjectName(QStringLiteral("declareNext"));
                next->setTrailingIcon(AppIcon("arrow_forward"));
                next->setOnPressed([body] {
                    if (*body)
                        (*body)->next();
                });
                auto* declare = new AppButton(u"Declare defaulter", AppButtonVariant::danger, AppButtonSize::md, sheet);
                declare->setObjectName(QStringLiteral("declareSubmit"));
                declare->setIcon(AppIcon("report", IconStyle::outlined));
                // Enabled (an action set) only while the box is ticked.
                const std::function<void()> press = [body, declare] {
                    if (*body)
                        (*body)->declare(declare);
                };
                const auto follow = [draft, cancel, back, next, declare, press] {
                    const int step = draft->step();
                    // First step: Cancel and Next. Second: Back and Next. Third: Back and Declare.
                    cancel->setVisible(step == DeclareDraft::customerStep);
                    back->setVisible(step != DeclareDraft::customerStep);
                    next->setVisible(step != DeclareDraft::confirmStep);
                    declare->setVisible(step == DeclareDraft::confirmStep);
                    // The action is replaced only when tick and button disagree, not at every
                    // change of the draft, such as each letter typed.
                    if (draft->confirmed() != declare->isInteractive())
                        declare->setOnPressed(draft->confirmed() ? press : std::function<void()>());
                };
                // The declare button is the connection's context, so the draft stops calling
                // follow once that button is destroyed.
                QObject::connect(draft.get(), &DeclareDraft::changed, declare, follow);
                follow();
                return QList<QWidget*>{cancel, back, next, declare};
            },
    };
    auto shown = showSideSheet<bool>(
        context,
        [draft, opener, body, onDeclared](QWidget*) {
            auto* form = new DeclareSheetBody(draft, opener, onDeclared);
            *body = form;
            return form;
        },
        UiText(u"Declare defaulter"), AppSizes::sheet640, std::move(options));
    // Resumes when the sheet has closed. Its bool result is not used, as the report travels
    // through onDeclared.
    co_await std::move(shown);
    // Nothing of the input survives the sheet; a declaration still running keeps its draft.
    draft->dispose();
}

}  // namespace defaulters
