/*
 * Collects a name, price and opening stock and judges them with the quickAdd rules. Each field
 * gets its rule as a validator through check(), which turns the rule's Message into the text a
 * field shows, and validate() runs them together through the FormScope. The fields hold plain
 * text, so the owner must see validate() return true before reading them.
 */
#include "features/billing/pickers.h"

#include "i18n/i18n.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/tokens/app_spacing.h"

#include <QVBoxLayout>

namespace billing {
namespace {

AppTextField::Validator check(std::optional<Message> (*rule)(const QString&))
{
    return [rule](const QString& text) { return shownMessage(rule(text)); };
}

}  // namespace

QuickAddForm::QuickAddForm(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickAddForm"));
    // Owned by the form as its child; validate() finds it again from a field, so no member keeps
    // it.
    new FormScope(this);
    name_ = new AppTextField(this);
    name_->setObjectName(QStringLiteral("quickAddName"));
    name_->setLabel(u"Product name");
    name_->setRequired(true);
    name_->setText(name);
    name_->setAutofocus(true);
    name_->setValidator(check(quickAddNameError));

    price_ = new AppTextField(this);
    price_->setObjectName(QStringLiteral("quickAddPrice"));
    price_->setLabel(u"Selling price");
    price_->setRequired(true);
    price_->setKeyboardType(KeyboardType::decimal);
    price_->setPrefixText(QStringLiteral("₹ "));
    price_->setValidator(check(quickAddPriceError));

    stock_ = new AppTextField(this);
    stock_->setObjectName(QStringLiteral("quickAddStock"));
    stock_->setLabel(u"Opening stock");
    stock_->setKeyboardType(KeyboardType::number);
    // Starting at 0 lets an untouched stock pass; a cleared field fails, as the rule needs a
    // digit.
    stock_->setText(QStringLiteral("0"));
    stock_->setValidator(check(quickAddStockError));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addWidget(name_);
    column->addWidget(price_);
    column->addWidget(stock_);
}

bool QuickAddForm::validate()
{
    FormScope* form = FormScope::of(name_);
    // With no scope found the form counts as invalid, so nothing is submitted unchecked.
    return form && form->validate();
}

}  // namespace billing
