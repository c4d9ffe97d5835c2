/*
 * Lets the user switch rounding off on or off and choose between the automatic amount and a typed
 * one. The switch and the tabs write their choice into two flags and then call refresh(), which
 * brings the controls in line with those flags. "Apply" hands the flags and the typed text to
 * applyRoundOff, which yields either an error to show under the field or the result the dialog
 * closes with. Until then no choice leaves the widget.
 */
#include "features/billing/round_off_dialog.h"

#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_switch.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/segmented_tabs.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace billing {

// A given manual amount also selects the manual mode at the start.
RoundOffDialog::RoundOffDialog(Money automatic, bool enabled, std::optional<double> manual, QWidget* parent)
    : QWidget(parent), enabled_(enabled), manual_(manual.has_value())
{
    setObjectName(QStringLiteral("roundOffDialog"));
    switch_ = new AppSwitch(
        enabled_,
        [this](bool on) {
            enabled_ = on;
            refresh();
        },
        this);
    switch_->setObjectName(QStringLiteral("roundOffApply"));
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(new Tr(u"Apply round off", AppText::bodyStrong(), this), 1);
    applyRow->addWidget(switch_);

    // The sign is written by hand and the amount made absolute so that it stands before the
    // currency: minus 0.4 starts with "-₹", and zero counts as "+".
    const QString sign = automatic >= Money() ? QStringLiteral("+") : QStringLiteral("-");
    const UiText automaticLabel =
        UiText(u"Automatic (%1)").arg(sign + QStringLiteral("₹") + automatic.abs().fixedText());
    modes_ = new SegmentedTabs<bool>(
        {{false, automaticLabel}, {true, u"Manual"}}, manual_,
        [this](bool manualMode) {
            manual_ = manualMode;
            refresh();
        },
        this);
    modes_->setObjectName(QStringLiteral("roundOffMode"));

    amount_ = new AppTextField(this);
    amount_->setObjectName(QStringLiteral("roundOffAmount"));
    amount_->setLabel(u"Round-off amount");
    amount_->setHelper(u"Use a negative value to round down");
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::signedDecimal);
    // Without an earlier manual amount the field starts from the automatic one, so switching to
    // manual begins at the same figure.
    amount_->setText(manual ? Money::fromRupees(*manual).fixedText() : automatic.fixedText());

    error_ = new Tr(UiText(), AppText::caption().withColor(AppColors::danger), this);
    error_->setObjectName(QStringLiteral("roundOffError"));
    error_->hide();

    cancel_ = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel_->setObjectName(QStringLiteral("roundOffCancel"));
    cancel_->setOnPressed([this] { closeOverlay(cancel_); });
    apply_ = new AppButton(u"Apply", AppButtonVariant::primary, AppButtonSize::md);
    apply_->setObjectName(QStringLiteral("roundOffSubmit"));
    apply_->setOnPressed([this] { apply(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addLayout(applyRow);
    column->addWidget(modes_, 0, Qt::AlignLeft);
    column->addWidget(amount_);
    column->addWidget(error_);
    refresh();
}

QList<QWidget*> RoundOffDialog::takeActions()
{
    // The buttons have no parent and are in no layout here, so the caller must place them in the
    // footer.
    return {cancel_, apply_};
}

void RoundOffDialog::apply()
{
    const RoundOffApply result = applyRoundOff(enabled_, manual_, amount_->text());
    if (result.error) {
        error_->setText(UiText(result.error->text));
        error_->show();
        return;
    }
    // Reached only without an error, and relies on applyRoundOff having filled the result in that
    // case.
    closeOverlay(this, *result.result);
}

void RoundOffDialog::refresh()
{
    switch_->setValue(enabled_);
    modes_->setVisible(enabled_);
    modes_->setValue(manual_);
    // Hiding the field keeps its text, so a typed amount is there again when manual mode returns.
    amount_->setVisible(enabled_ && manual_);
}

}  // namespace billing
