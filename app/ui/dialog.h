#pragma once

#include "i18n/ui_text.h"
#include "ui/overlay_outcome.h"
#include "ui/overlay_route.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;

// A dialog's title and subtitle are texts to translate or data (a party's name) shown as it is.
struct AppDialogOptions {
    UiText subtitle;
    QList<QWidget*> actions;  // footer buttons, right-aligned in this order; none: no footer
    bool scrollable = true;  // false: the body scrolls its own content
};

// The common frame of centred dialogs: header with title, subtitle and a close button, the
// body, and a footer bar with the actions.
class AppDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 720;

    AppDialog(const UiText& title, QWidget* body, AppDialogOptions options, QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QWidget* footer() const { return footer_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* closeButton() const { return closeButton_; }
    // Replaces the subtitle given at the opening (a figure it names has changed).
    void setSubtitle(const UiText& subtitle);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header_;
    QWidget* body_;
    QWidget* bodyFrame_;
    QScrollArea* scroll_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* closeButton_;
};

// Opens a centred dialog of `width` over the window of `context`; the body and the actions
// belong to it from now on. The outcome is null when `context` is in no window.
std::shared_ptr<OverlayOutcome> openAppDialog(QWidget* context, QWidget* body, const UiText& title, double width,
                                              AppDialogOptions options);

// Completes with the value the dialog was closed with (see closeOverlay); none after its close
// button, Esc or a click outside it.
template <typename T>
QCoro::Task<std::optional<T>> showAppDialog(QWidget* context, QWidget* body, UiText title, double width,
                                            AppDialogOptions options = {})
{
    auto outcome = openAppDialog(context, body, title, width, std::move(options));
    if (!outcome)
        co_return std::nullopt;
    co_return overlayValue<T>(co_await waitFor(outcome));
}

// Named fields, so that title, message and button label cannot be passed in the wrong order.
struct ConfirmDialogRequest {
    UiText title;
    UiText message;
    UiText confirmLabel;
    bool danger = false;
};

// Asks first: true when the confirming button was pressed (it has the focus, so Enter
// confirms); false after "Cancel", Esc or a click outside.
QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialogRequest request);
