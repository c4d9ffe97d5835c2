#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppChip;
class FieldLabel;

// The chips by position; ChoiceChips<T> maps values onto them.
class ChoiceChipsBase : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        UiText label;
        std::optional<AppIcon> icon;
    };

    explicit ChoiceChipsBase(const UiText& label, QWidget* parent = nullptr);

    int chipCount() const { return int(chips_.size()); }
    AppChip* chip(int index) const { return chips_.value(index); }
    // -1: no chip is selected.
    int selectedIndex() const { return selected_; }
    FieldLabel* fieldLabel() const { return field_; }

protected:
    void setChips(const QList<Chip>& chips, int selected);
    void setSelectedIndex(int selected);
    virtual void chipTapped(int index) = 0;

private:
    FieldLabel* field_;
    QWidget* wrap_;
    QList<AppChip*> chips_;
    int selected_ = -1;
};

// One choice out of a few, as a field: `label` as the field's caption (never marked required)
// above a wrapping row of chips 8 pixels apart, one per value in list order, each with the
// text or data `labelOf` gives and the icon `iconOf` gives (no icons without it). The chip of
// `value` is selected; a value outside the list selects none. A tap reports the chip's value,
// also when it is already selected; the chips show a new value once their owner calls setValue.
//
//   auto* channel = new ChoiceChips<ReminderChannel>(
//       u"Channel", reminderChannels(), draft.channel,
//       [](const ReminderChannel& c) { return UiText(reminderChannelLabel(c)); },
//       [this](ReminderChannel c) { draft.channel = c; channel_->setValue(c); });
template <typename T>
class ChoiceChips : public ChoiceChipsBase {
public:
    using LabelOf = std::function<UiText(const T&)>;
    using IconOf = std::function<std::optional<AppIcon>(const T&)>;

    ChoiceChips(const UiText& label, QList<T> values, T value, LabelOf labelOf, std::function<void(T)> onChanged,
                IconOf iconOf = {}, QWidget* parent = nullptr)
        : ChoiceChipsBase(label, parent),
          values_(std::move(values)),
          value_(std::move(value)),
          labelOf_(std::move(labelOf)),
          iconOf_(std::move(iconOf)),
          onChanged_(std::move(onChanged))
    {
        QList<Chip> chips;
        for (const T& v : values_)
            chips.append({labelOf_ ? labelOf_(v) : UiText(), iconOf_ ? iconOf_(v) : std::nullopt});
        setChips(chips, indexOf(value_));
    }

    void setValue(T value)
    {
        value_ = std::move(value);
        setSelectedIndex(indexOf(value_));
    }
    const T& value() const { return value_; }
    const QList<T>& values() const { return values_; }

protected:
    void chipTapped(int index) override
    {
        if (onChanged_ && index >= 0 && index < values_.size()) {
            auto report = onChanged_;  // the owner may rebuild us
            report(values_[index]);
        }
    }

private:
    int indexOf(const T& value) const
    {
        for (int i = 0; i < values_.size(); ++i)
            if (values_[i] == value)
                return i;
        return -1;
    }

    QList<T> values_;
    T value_;
    LabelOf labelOf_;
    IconOf iconOf_;
    std::function<void(T)> onChanged_;
};
