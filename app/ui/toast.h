#pragma once

#include "i18n/ui_text.h"
#include "ui/tokens/app_durations.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

enum class ToastTone { info, success, warning, error };

// One visible toast. Immutable once made; ids are never reused.
struct ToastData {
    int id = 0;
    UiText message;
    UiText title;  // empty: no title
    ToastTone tone = ToastTone::info;
    UiText actionLabel;  // empty: no action button
    std::function<void()> onAction;
};

// Transient notices in the top-right corner of the window, above sheets and dialogs. At most
// four are visible (a fifth pushes the oldest out at once); each closes by itself after
// 2800 ms, by its close button or by its action. The toasts are process-wide and shown in the
// overlay layer of the window the context belongs to; without a layer nothing is shown. The
// message and title are texts or data by type and, like the snack bar's, follow a language
// change while the toast is visible.
class AppToast {
public:
    struct Action {
        UiText label;
        std::function<void()> onAction;
    };

    static void show(QWidget* context, const UiText& message, const UiText& title, ToastTone tone, Action action = {});
    static void success(QWidget* context, const UiText& message, const UiText& title = {});
    static void error(QWidget* context, const UiText& message, const UiText& title = {});
    static void warning(QWidget* context, const UiText& message, const UiText& title = {});
    static void info(QWidget* context, const UiText& message, const UiText& title = {});
    // Removes the toast if it is still visible.
    static void dismiss(int id);

    // The visible toasts, oldest first, and the host that draws them (null while none).
    static QList<ToastData> items();
    static QWidget* host();

    static constexpr int maxVisible = 4;
    static constexpr std::chrono::milliseconds defaultLifetime = AppDurations::toast;
    // How long a toast stays; tests shorten it.
    static void setLifetime(std::chrono::milliseconds lifetime);
};

class ToastView;

// The overlay entry that stacks the visible toasts: 68 px below the top and 20 px from the
// right edge, oldest at the top, and follows every change of the list.
class ToastHost : public QWidget {
    Q_OBJECT
public:
    explicit ToastHost(QWidget* window);
    QList<ToastView*> views() const;
    void sync(const QList<ToastData>& items);

private:
    void place();
    QList<QPointer<ToastView>> views_;
};

// One toast card: the tone's icon, the title and message, the optional action, a close button.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(const ToastData& data, QWidget* parent = nullptr);
    int id() const { return id_; }
    ToastTone tone() const { return tone_; }
    // What the message reads in the current language.
    QString message() const { return message_.shown(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int id_;
    ToastTone tone_;
    UiText message_;
};
