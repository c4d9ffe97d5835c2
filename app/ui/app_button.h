#pragma once

#include "i18n/ui_text.h"
#include "ui/animated_color.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <QTimer>

#include <functional>
#include <optional>

enum class AppButtonVariant { primary, secondary, ghost, danger };
enum class AppButtonSize { sm, md, lg };

// The kit's text button: four variants, three sizes, an optional leading and trailing icon, and a
// busy state in which a spinner replaces the leading icon and the button takes no action. Its
// label is a text (translated, following a language change) or data shown as it is (a date, a
// file's name):
//
//   new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md);
class AppButton : public Interactive {
    Q_OBJECT
public:
    struct Metrics {
        int height;
        int inset;
        qreal captionSize;
        int iconSize;
    };
    static Metrics metricsFor(AppButtonSize size);

    // The colours for a state; `enabled` means an action is set and the button is not loading.
    struct Look {
        QColor fill;
        QColor border;
        QColor content;
        qreal borderWidth;
    };
    struct State {
        bool hasAction = false;
        bool loading = false;
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
    };
    static Look lookFor(AppButtonVariant variant, const State& state);

    AppButton(const UiText& label, AppButtonVariant variant, AppButtonSize size, QWidget* parent = nullptr);

    void setLabel(const UiText& label);
    // What the button says, in the current language.
    QString label() const { return shownLabel_; }
    UiText labelText() const { return label_; }
    void setOnPressed(std::function<void()> onPressed);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    void setVariant(AppButtonVariant variant);
    AppButtonVariant variant() const { return variant_; }
    void setButtonSize(AppButtonSize size);
    void setIcon(std::optional<AppIcon> icon);
    void setTrailingIcon(std::optional<AppIcon> icon);
    void setFullWidth(bool fullWidth);
    void setTooltip(const UiText& tooltip);

    // Enabled: an action and not loading.
    bool isActionable() const { return onPressed_ && !loading_; }
    // The settled colours of the current state.
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged() override;

private:
    void sync();
    void refreshTexts();
    QFont captionFont() const;

    UiText label_;
    QString shownLabel_;
    UiText tooltip_;
    AppButtonVariant variant_;
    AppButtonSize size_;
    std::function<void()> onPressed_;
    bool loading_ = false;
    bool fullWidth_ = false;
    std::optional<AppIcon> icon_;
    std::optional<AppIcon> trailingIcon_;
    AnimatedColor fill_;
    AnimatedColor border_;
    AnimatedColor content_;
    QTimer spinnerTimer_;
    int spinnerAngle_ = 0;
};
