/*
 * Builds a captioned row of chips and tracks the selection by position. A tap only calls
 * chipTapped with the chip's index; the selection changes solely through setSelectedIndex.
 */
#include "ui/choice_chips.h"

#include "ui/app_chip.h"
#include "ui/fields/field_label.h"
#include "ui/flow_layout.h"
#include "ui/focus_rule.h"
#include "ui/tokens/app_spacing.h"

#include <QVBoxLayout>

ChoiceChipsBase::ChoiceChipsBase(const UiText& label, QWidget* parent)
    : QWidget(parent), field_(new FieldLabel(this)), wrap_(new QWidget)
{
    new FlowLayout(AppSpacing::s8, AppSpacing::s8, wrap_);
    wrap_->layout()->setContentsMargins(0, 0, 0, 0);
    field_->setChild(wrap_);
    field_->setLabel(label);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field_);
}

void ChoiceChipsBase::setChips(const QList<Chip>& chips, int selected)
{
    qDeleteAll(chips_);
    chips_.clear();
    for (int i = 0; i < chips.size(); ++i) {
        auto* chip = new AppChip(chips[i].label, wrap_);
        chip->setObjectName(QStringLiteral("choiceChip%1").arg(i));
        chip->setIcon(chips[i].icon);
        // The index is captured by value and stays right because setChips replaces the whole row
        // instead of inserting chips.
        chip->setOnTapped([this, i] { chipTapped(i); });
        wrap_->layout()->addWidget(chip);
        chips_.append(chip);
    }
    focus_rule::keepInPlace(wrap_);
    setSelectedIndex(selected);
}

void ChoiceChipsBase::setSelectedIndex(int selected)
{
    // An index that matches no chip, such as -1, is stored as given and deselects them all.
    selected_ = selected;
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(i == selected);
}
