#include "ui/toggle_row.h"

#include "ui/accessibility.h"
#include "ui/app_switch.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ToggleRow::ToggleRow(const UiText& title, const UiText& subtitle, bool value, std::function<void(bool)> onChanged,
                     QWidget* parent)
    : QWidget(parent),
      title_(new Tr(title, AppText::bodyStrong())),
      subtitle_(new Tr(subtitle, AppText::caption())),
      switch_(new AppSwitch(value, std::move(onChanged)))
{
    title_->setWordWrap(true);
    subtitle_->setWordWrap(true);
    // Only hidden here: shown before it is placed, a label would flash up as a window of its own.
    if (subtitle.isEmpty())
        subtitle_->hide();
    // Named by its row's title as shown (in the current language).
    accessibility::setNameSource(switch_, [title = title_] { return title->text(); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(AppSpacing::s2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::s8, 0, AppSpacing::s8);
    row->setSpacing(AppSpacing::s16);
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void ToggleRow::setValue(bool value)
{
    switch_->setValue(value);
}

bool ToggleRow::value() const
{
    return switch_->value();
}
