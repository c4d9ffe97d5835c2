#pragma once

#include "i18n/ui_text.h"
#include "ui/animated_color.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <functional>
#include <optional>

// A pill that can be selected, pressed and, with a remove action, removed by its own cross. Its
// label is a text to translate or data (a file name, a search typed earlier) shown as it is.
class AppChip : public Interactive {
    Q_OBJECT
public:
    explicit AppChip(const UiText& label, QWidget* parent = nullptr);

    void setLabel(const UiText& label);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setIcon(std::optional<AppIcon> icon);
    // The chip's own action (tap, Enter, Space).
    void setOnTapped(std::function<void()> onTap) { setOnTap(std::move(onTap)); }
    // With an action, a cross after the caption runs it, and only it.
    void setOnRemove(std::function<void()> onRemove);
    Interactive* removeCross() const { return cross_; }

    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void onStateChanged() override;

private:
    void refresh();
    QFont labelFont() const;

    UiText label_;
    QString shown_;
    bool selected_ = false;
    std::optional<AppIcon> icon_;
    Interactive* cross_;
    AnimatedColor fill_;
    AnimatedColor border_;
};
