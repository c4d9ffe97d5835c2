/*
 * Runs a transaction form from opening to closing, in a side sheet. showTransactionForm() makes
 * one controller and shares it between the sheet's content and its buttons, and both follow the
 * controller's changed signal. A save goes through saveFromSheet() to the controller's submit();
 * once the controller counts as saved, the content switches from the fields to the saved panel and
 * the buttons from Cancel and Save to Add another and Done. "Add another" resets the same
 * controller. When the sheet closes, the controller is disposed, which a save still under way
 * checks before it shows a toast.
 */
#include "features/transactions/tx_form_sheet.h"

#include "features/transactions/transactions.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/icons/app_icon.h"
#include "ui/money_text.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace transactions {
namespace {

constexpr int kCheckSize = 64;
constexpr int kCheckGlyph = 36;

// The big check of the saved panel: a green glyph on a round tint.
class SavedCheck : public QWidget {
public:
    SavedCheck() { setFixedSize(kCheckSize, kCheckSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::successSoft);
        painter.drawEllipse(rect());
        icons::paint(painter, QRectF(rect()), AppIcon("check"), kCheckGlyph, AppColors::success);
    }
};

}  // namespace

// Lays out the fixed texts only. The total, its colour and the GST note are filled in by show(),
// which TxFormBody calls before it brings the panel to the front.
SavedPanel::SavedPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("txSavedPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::s40, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new SavedCheck, 0, Qt::AlignHCenter);
    column->addWidget(new Tr(u"Transaction saved", AppText::sectionTitle()), 0, Qt::AlignHCenter);
    column->addWidget(new Tr(u"Your ledger has been updated successfully", AppText::body().withColor(AppColors::muted)),
                      0, Qt::AlignHCenter);
    total_ = new MoneyText(0);
    total_->setObjectName(QStringLiteral("txSavedTotal"));
    column->addWidget(total_, 0, Qt::AlignHCenter);
    inclGst_ = new Tr(u"incl. GST", AppText::caption().withColor(AppColors::muted));
    inclGst_->setObjectName(QStringLiteral("txSavedInclGst"));
    column->addWidget(inclGst_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Takes the figures from the model; it is not QWidget's show() and does not make the panel
// visible. Fixed paise are asked for with GST only, where the tax easily leaves a fraction: 99
// plus 18% is 116.82.
void SavedPanel::show(const TxFormController& model)
{
    const bool gst = model.category() == TxCategory::gst;
    MoneyTextOptions options;
    options.style = AppText::display();
    options.color = model.got() ? AppColors::success : AppColors::danger;
    options.fixedPaise = gst;
    total_->setOptions(options);
    total_->setValue(model.savedTotal());
    inclGst_->setVisible(gst);
}

TxFormBody::TxFormBody(std::shared_ptr<TxFormController> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
    setObjectName(QStringLiteral("txFormBody"));
    stack_ = new QStackedWidget;
    fields_ = new TxFormFields(model_);
    saved_ = new SavedPanel;
    // The stack takes ownership of both pages. They stay alive side by side, so switching between
    // them builds nothing anew.
    stack_->addWidget(fields_);
    stack_->addWidget(saved_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack_);
    // The model can outlive this widget, for instance while a save is running. The weak pointer
    // makes the check fail, rather than reach into deleted fields, once they are gone.
    const QPointer<TxFormFields> fields(fields_);
    model_->setFieldValidator([fields] { return fields && fields->validateFields(); });
    // With this as context, the connection ends together with the body.
    connect(model_.get(), &TxFormController::changed, this, [this] { refresh(); });
    refresh();
}

bool TxFormBody::showsSavedPanel() const
{
    return stack_->currentWidget() == saved_;
}

// Picks the page by the model's saved state, in both directions: a reset for another entry leads
// back to the fields. The page is filled before it is shown.
void TxFormBody::refresh()
{
    if (model_->saved()) {
        saved_->show(*model_);
        // Only the switch itself moves the focus; further changes while the panel is already shown
        // leave it where it is.
        if (stack_->currentWidget() != saved_) {
            stack_->setCurrentWidget(saved_);
            // The saved panel's primary button ("Done") takes the focus, so Enter and Esc work.
            refocusOverlay(this);
        }
    } else {
        fields_->refresh();
        stack_->setCurrentWidget(fields_);
    }
}

// Saves and then reports success. The parameters are taken by value because the coroutine is
// suspended during submit(), when references to the caller's variables could dangle.
QCoro::Task<> saveFromSheet(std::shared_ptr<TxFormController> model, bool editing, QPointer<QWidget> sheet)
{
    const bool saved = co_await model->submit();
    // The toast needs a sheet to appear on, so it is left out when the sheet was closed during the
    // save. A failed save shows nothing here; the form has its own error text.
    if (saved && sheet && !model->disposed())
        AppToast::success(sheet.data(), editing ? UiText(u"Transaction updated") : UiText(u"Transaction saved"));
}

}  // namespace transactions

// Finishes only when the sheet has closed. An existing entry makes it an edit, which changes the
// title, the save button and the toast; without a store nothing opens.
QCoro::Task<> showTransactionForm(QWidget* context, std::shared_ptr<DemoStore> store, TxCategory category,
                                  EntryPtr existing, std::optional<QString> partyId)
{
    if (!store)
        co_return;
    auto model = std::make_shared<transactions::TxFormController>(store, category, existing, partyId);
    const bool editing = static_cast<bool>(existing);
    SideSheetOptions options;
    options.subtitle = UiText(u"Saved securely to your account");
    options.actionsBuilder = [model, editing](QWidget* sheet) -> QList<QWidget*> {
        // Made in the sheet, which is not shown yet: follow() below shows some of them, and a
        // button shown without a parent would flash up as a window of its own.
        auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md, sheet);
        cancel->setObjectName(QStringLiteral("txCancel"));
        cancel->setOnPressed([cancel] { closeOverlay(cancel); });
        auto* save = new AppButton(UiText(), AppButtonVariant::primary, AppButtonSize::md, sheet);
        save->setObjectName(QStringLiteral("txSave"));
        save->setIcon(AppIcon("check"));
        auto* another = new AppButton(u"Add another", AppButtonVariant::secondary, AppButtonSize::md, sheet);
        another->setObjectName(QStringLiteral("txAnother"));
        another->setIcon(AppIcon("add"));
        another->setOnPressed([model] { model->resetForAnother(); });
        auto* done = new AppButton(u"Done", AppButtonVariant::primary, AppButtonSize::md, sheet);
        done->setObjectName(QStringLiteral("txDone"));
        done->setOnPressed([done] { closeOverlay(done); });
        const QPointer<QWidget> sheetGuard(sheet);
        // Each press starts a new save, tied to the sheet as its context.
        const auto submit = [model, editing, sheetGuard]() {
            if (sheetGuard)
                QCoro::connect(transactions::saveFromSheet(model, editing, sheetGuard), sheetGuard.data(), [] {});
        };
        // Sets all four buttons from the model's state, so it can run at any time: one pair is
        // visible before the save, the other after it. The captures are copies, as the function
        // lives on in the connection.
        const auto follow = [=] {
            const bool saved = model->saved();
            cancel->setVisible(!saved);
            save->setVisible(!saved);
            another->setVisible(saved);
            done->setVisible(saved);
            if (model->saving()) {
                save->setLabel(u"Saving...");
                // Without a handler, a second press during the save cannot submit the entry twice.
                save->setOnPressed({});
            } else {
                save->setLabel(editing ? UiText(u"Update transaction") : UiText(u"Save transaction"));
                save->setOnPressed(submit);
            }
        };
        // The button is the context, so the updates stop when it is destroyed.
        QObject::connect(model.get(), &transactions::TxFormController::changed, save, follow);
        // The signal reports only later changes, so the first state is set by hand.
        follow();
        // All four are handed over, including the two that are hidden at the moment.
        return {cancel, another, save, done};
    };
    auto builder = [model](QWidget*) -> QWidget* { return new transactions::TxFormBody(model); };
    const UiText title = editing ? UiText(u"Edit transaction") : UiText(u"Add transaction");
    co_await showSideSheet<bool>(context, std::move(builder), title, AppSizes::sheet620, std::move(options));
    // Closed: a save still running ends quietly on the dead model.
    model->dispose();
}

// Opens the form for a new itemized entry with the party already given; passing no existing entry
// keeps the kind open to change.
QCoro::Task<> itemizedTransactionForm(QWidget* context, std::shared_ptr<DemoStore> store, QString partyId)
{
    co_await showTransactionForm(context, std::move(store), TxCategory::itemized, nullptr, std::move(partyId));
}
