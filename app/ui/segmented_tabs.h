#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

// One choice of a segmented switch.
template <typename T>
struct SegmentOption {
    T value;
    UiText label;
    std::optional<AppIcon> icon;
    std::optional<int> count;
};

// The segmented switch by position; `SegmentedTabs<T>` maps values onto it.
class SegmentedTabsBase : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        UiText label;
        std::optional<AppIcon> icon;
        std::optional<int> count;
    };

    explicit SegmentedTabsBase(QWidget* parent = nullptr);

    // -1: no segment is chosen.
    int chosenIndex() const { return chosen_; }
    int segmentCount() const { return int(segments_.size()); }
    Interactive* segmentWidget(int index) const;
    // The count as shown ("" without a count).
    QString countText(int index) const;

protected:
    void setSegments(const QList<Segment>& segments, int chosen);
    void setChosenIndex(int chosen);
    virtual void segmentTapped(int index) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Segment> segments_;
    QList<Interactive*> widgets_;
    QHBoxLayout* row_;
    int chosen_ = -1;
};

// Tabs and quick filters over any value with ==: tapping a segment reports its value, also when
// it is already the chosen one; a value that matches no option chooses none.
template <typename T>
class SegmentedTabs : public SegmentedTabsBase {
public:
    SegmentedTabs(QList<SegmentOption<T>> options, T value, std::function<void(T)> onChanged, QWidget* parent = nullptr)
        : SegmentedTabsBase(parent), onChanged_(std::move(onChanged))
    {
        setOptions(std::move(options), std::move(value));
    }

    void setOptions(QList<SegmentOption<T>> options, T value)
    {
        options_ = std::move(options);
        value_ = std::move(value);
        QList<Segment> segments;
        for (const auto& o : options_)
            segments.append({o.label, o.icon, o.count});
        setSegments(segments, indexOf(value_));
    }

    void setValue(T value)
    {
        value_ = std::move(value);
        setChosenIndex(indexOf(value_));
    }
    const T& value() const { return value_; }
    void setOnChanged(std::function<void(T)> onChanged) { onChanged_ = std::move(onChanged); }

protected:
    void segmentTapped(int index) override
    {
        if (onChanged_ && index >= 0 && index < options_.size())
            onChanged_(options_[index].value);
    }

private:
    int indexOf(const T& value) const
    {
        for (int i = 0; i < options_.size(); ++i)
            if (options_[i].value == value)
                return i;
        return -1;
    }

    QList<SegmentOption<T>> options_;
    T value_;
    std::function<void(T)> onChanged_;
};
