/*
 * Keeps one process-wide list of toasts and a host widget that mirrors it as a column of cards.
 * Showing and dismissing both build a changed copy of the list and pass it to setItems, which
 * stores it and lets the host add or drop cards to match. The timer, the close button and the
 * action button all end in dismiss with the toast's id, so whichever comes first wins and the
 * others find nothing to remove. The host is created when a toast finds none mounted and goes with
 * the last toast.
 */
#include "ui/toast.h"

#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/bordered_box.h"
#include "ui/count_badge.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_layer.h"
#include "ui/toast_lifetime.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tr.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct ToastState {
    QList<ToastData> items;
    // Becomes null by itself when the host is destroyed, for example along with its parent window.
    QPointer<ToastHost> host;
    int lastId = 0;
    std::chrono::milliseconds lifetime = AppToast::defaultLifetime;
    ToastLifetimeStarter starter;
};

// Created on first use and guarded by no lock; as changes reach widgets directly, callers must be
// on the GUI thread.
ToastState& state()
{
    static ToastState s;
    return s;
}

AppIcon toneIcon(ToastTone tone)
{
    switch (tone) {
    case ToastTone::success: return AppIcon("check_circle");
    case ToastTone::warning: return AppIcon("warning");
    case ToastTone::error: return AppIcon("error");
    case ToastTone::info: break;
    }
    return AppIcon("info");
}

QColor toneColor(ToastTone tone)
{
    switch (tone) {
    case ToastTone::success: return AppColors::success;
    case ToastTone::warning: return AppColors::warning;
    case ToastTone::error: return AppColors::danger;
    case ToastTone::info: break;
    }
    return AppColors::info;
}

// The list is stored before the host is synced, and it is stored even when there is no host.
void setItems(QList<ToastData> items)
{
    ToastState& s = state();
    s.items = std::move(items);
    if (s.host)
        s.host->sync(s.items);
}

// The host counts as present only while it is still an entry of some window's overlay layer.
bool hostMounted()
{
    ToastHost* host = state().host;
    if (!host)
        return false;
    OverlayLayer* layer = OverlayLayer::of(host);
    return layer && layer->contains(host);
}

constexpr int kTopOffset = 68;
constexpr int kRightOffset = 20;
constexpr int kToastWidth = 360;
constexpr int kGap = 8;

}  // namespace

void AppToast::show(QWidget* context, const UiText& message, const UiText& title, ToastTone tone, Action action)
{
    OverlayLayer* layer = OverlayLayer::of(context);
    if (!layer)
        return;
    ToastState& s = state();
    if (!hostMounted()) {
        // Toasts left from a host that is gone would otherwise reappear in the new one.
        s.items.clear();
        s.host = new ToastHost(layer->window());
        layer->addTopEntry(s.host);
        s.host->show();
    }
    // The counter keeps running when the list is cleared, so a timer left from an old toast can
    // never hit a newer one.
    const int id = ++s.lastId;
    QList<ToastData> next = s.items;
    next.append(ToastData{id, message, title, tone, action.label, std::move(action.onAction)});
    // With four toasts listed, the append makes five and one pass drops the first, which is the
    // oldest.
    while (next.size() > maxVisible)
        next.removeFirst();
    setItems(std::move(next));
    // Never cancelled: when the toast is gone by then, the dismissal changes nothing.
    auto expire = [id] { AppToast::dismiss(id); };
    // The callback holds only the id, and the application is the timer's context object, so
    // neither depends on a widget that may be gone by then.
    if (s.starter)
        s.starter(s.lifetime, std::move(expire));
    else
        QTimer::singleShot(s.lifetime, QCoreApplication::instance(), std::move(expire));
}

void AppToast::success(QWidget* context, const UiText& message, const UiText& title)
{
    show(context, message, title, ToastTone::success);
}

void AppToast::error(QWidget* context, const UiText& message, const UiText& title)
{
    show(context, message, title, ToastTone::error);
}

void AppToast::warning(QWidget* context, const UiText& message, const UiText& title)
{
    show(context, message, title, ToastTone::warning);
}

void AppToast::info(QWidget* context, const UiText& message, const UiText& title)
{
    show(context, message, title, ToastTone::info);
}

// Filters a copy and compares sizes: an unknown or already removed id leaves the list alone and
// causes no sync.
void AppToast::dismiss(int id)
{
    ToastState& s = state();
    QList<ToastData> next = s.items;
    next.removeIf([id](const ToastData& t) { return t.id == id; });
    if (next.size() != s.items.size())
        setItems(std::move(next));
    if (s.items.isEmpty() && s.host) {
        ToastHost* host = s.host;
        // Cleared before the deferred deletion, so a toast shown in the meantime gets a new host
        // instead of one about to be deleted.
        s.host = nullptr;
        // Later: the last toast may be dismissing itself from its own close button.
        host->hide();
        host->deleteLater();
    }
}

QList<ToastData> AppToast::items()
{
    return state().items;
}

QWidget* AppToast::host()
{
    return hostMounted() ? state().host.data() : nullptr;
}

// Read when a toast is shown, so toasts already on screen keep the lifetime they started with.
void AppToast::setLifetime(std::chrono::milliseconds lifetime)
{
    state().lifetime = lifetime;
}

// An empty starter brings back the built-in single-shot timer.
void setToastLifetimeStarter(ToastLifetimeStarter starter)
{
    state().starter = std::move(starter);
}

ToastHost::ToastHost(QWidget* window) : QWidget(window)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ties the host's size to the layout's size hint, so it grows and shrinks with its cards.
    column->setSizeConstraint(QLayout::SetFixedSize);
    if (OverlayLayer* layer = OverlayLayer::of(window))
        connect(layer, &OverlayLayer::windowResized, this, [this] { place(); });
}

QList<ToastView*> ToastHost::views() const
{
    QList<ToastView*> shown;
    for (const auto& v : views_) {
        if (v)
            shown.append(v);
    }
    return shown;
}

// New toasts are only ever appended to the list, so keeping the old cards in order and adding the
// rest below gives the list's own order.
void ToastHost::sync(const QList<ToastData>& items)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Keep the cards of toasts still listed; drop the others; add the new ones at the bottom.
    QList<QPointer<ToastView>> kept;
    for (const auto& view : views_) {
        if (!view)
            continue;
        const bool listed =
            std::any_of(items.begin(), items.end(), [&](const ToastData& t) { return t.id == view->id(); });
        if (listed) {
            kept.append(view);
        } else {
            // The card's parent is its slot, so the gap goes with it. Deletion is deferred because
            // the call may come from a button inside this very card.
            column->removeWidget(view->parentWidget());
            view->parentWidget()->hide();
            view->parentWidget()->deleteLater();
        }
    }
    for (const ToastData& item : items) {
        const bool shown = std::any_of(kept.begin(), kept.end(), [&](const auto& v) { return v->id() == item.id; });
        if (shown)
            continue;
        auto* slot = new QWidget(this);
        auto* slotLayout = new QVBoxLayout(slot);
        // The gap sits above every card, the first included, so that one starts at 68 + 8 = 76 px.
        slotLayout->setContentsMargins(0, kGap, 0, 0);
        auto* view = new ToastView(item, slot);
        slotLayout->addWidget(view);
        column->addWidget(slot);
        // Layouts skip hidden widgets, so the slot must be shown before adjustSize below can count
        // it.
        slot->show();
        kept.append(view);
    }
    views_ = kept;
    adjustSize();
    place();
}

void ToastHost::place()
{
    if (!parentWidget())
        return;
    adjustSize();
    const QRect area = parentWidget()->rect();
    // QRect::right() is one less than the width here, hence the + 1. In a window 1280 wide a 360
    // wide host lands at 1279 + 1 - 20 - 360 = 900.
    move(area.right() + 1 - kRightOffset - width(), kTopOffset);
}

ToastView::ToastView(const ToastData& data, QWidget* parent)
    : QWidget(parent), id_(data.id), tone_(data.tone), message_(data.message)
{
    // Spoken as it appears (an error as an alert), named by its title and message.
    accessibility::setRole(
        this, data.tone == ToastTone::error ? accessibility::Role::alert : accessibility::Role::notification);
    setFixedWidth(kToastWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(10);

    auto* icon = new Glyph(toneIcon(data.tone), 18, toneColor(data.tone));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!data.title.isEmpty()) {
        auto* title = new Tr(data.title, AppText::bodyStrong());
        title->setWordWrap(true);
        texts->addWidget(title);
    }
    auto* message = new Tr(data.message, AppText::body());
    message->setWordWrap(true);
    texts->addWidget(message);
    // The label alone decides: a handler given without one gets no button and is never called.
    if (!data.actionLabel.isEmpty()) {
        texts->addSpacing(6);
        auto* action = new AppButton(data.actionLabel, AppButtonVariant::ghost, AppButtonSize::sm);
        const int id = data.id;
        // Copies the id and handler, as data is only a reference to the caller's entry. The
        // handler runs first; if it shows another toast, dismissing by id still removes just this
        // one.
        action->setOnPressed([id, onAction = data.onAction] {
            if (onAction)
                onAction();
            AppToast::dismiss(id);
        });
        // A toast comes and goes by itself: never a Tab stop, so it never shifts a walk through
        // the page or takes the focus with it when it goes.
        action->setFocusPolicy(Qt::NoFocus);
        texts->addWidget(action, 0, Qt::AlignLeft);
    }
    // The stretch gives the texts all the width that the icon and close button leave, and long
    // lines wrap within it.
    row->addLayout(texts, 1);

    auto* close = new AppIconButton(AppIcon("close"), 24);
    const int id = data.id;
    close->setOnPressed([id] { AppToast::dismiss(id); });
    close->setFocusPolicy(Qt::NoFocus);
    retranslate(close, [close] { close->setAccessibleName(trText(QStringLiteral("Close"))); });
    row->addWidget(close, 0, Qt::AlignTop);
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::br);
}
