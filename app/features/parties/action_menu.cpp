/*
 * Builds a drop-down list of actions and runs it as an overlay whose result is the chosen entry's
 * value. showActionMenu places the panel in the overlay layer of the anchor's window and suspends
 * on the route's outcome; tapping a row closes the overlay with that row's value, which lets the
 * coroutine finish. A row keeps its value in its object name, and both the lookup by value and the
 * list of values rely on that name, so its prefix must stay the same in all three places.
 */
#include "features/parties/action_menu.h"

#include "i18n/i18n.h"
#include "ui/bordered_box.h"
#include "ui/state_look.h"
#include "ui/fields/glyph.h"
#include "ui/interactive.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_elevation.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace parties {
namespace {

constexpr int kMenuWidth = 240;
constexpr int kEntryHeight = 38;
constexpr int kIconSize = 17;
constexpr int kGap = 4;  // between the button and the menu

class MenuEntryRow final : public Interactive {
public:
    explicit MenuEntryRow(const LedgerMenuEntry& entry)
    {
        setObjectName(QStringLiteral("menu.") + entry.value);
        setFixedHeight(kEntryHeight);
        const QColor color = entry.danger ? AppColors::danger : AppColors::ink;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(AppSpacing::s14, 0, AppSpacing::s14, 0);
        row->setSpacing(AppSpacing::s10);
        auto* glyph = new Glyph(entry.icon, kIconSize, entry.danger ? AppColors::danger : AppColors::muted);
        // Icon and label let the mouse through, so a click anywhere on the line lands on the row
        // itself.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        auto* text = new Tr(UiText(entry.label), AppText::body().withColor(color));
        text->setElideMode(Qt::ElideRight);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1, Qt::AlignVCenter);
        // Both callbacks copy what they need from the entry, because they outlive the reference
        // passed to the constructor.
        retranslate(this, [this, label = entry.label] { setSemanticLabel(trText(label)); });
        setOnTap([this, value = entry.value] { closeOverlay(this, value); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintStateLook(painter, *this, rect(), StateLook{.press = AppColors::brandSoft});
    }
};

}  // namespace

ActionMenuPanel::ActionMenuPanel(const QList<LedgerMenuEntry>& entries, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionMenu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
    column->setSpacing(0);
    for (const LedgerMenuEntry& entry : entries) {
        // A divider asked for on the first entry is dropped, so the menu never starts with a line.
        // Dividers stay out of entries_, which keeps the arrow keys on real entries.
        if (entry.dividerBefore && !entries_.isEmpty())
            column->addWidget(overlay_chrome::divider());
        auto* row = new MenuEntryRow(entry);
        entries_.append(row);
        column->addWidget(row);
    }
}

QWidget* ActionMenuPanel::entry(const QString& value) const
{
    return findChild<QWidget*>(QStringLiteral("menu.") + value);
}

QStringList ActionMenuPanel::values() const
{
    QStringList values;
    for (QWidget* entry : entries_)
        values.append(entry->objectName().mid(5));
    return values;
}

QSize ActionMenuPanel::sizeHint() const
{
    return QSize(kMenuWidth, layout()->sizeHint().height());
}

void ActionMenuPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::brLg);
}

void ActionMenuPanel::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !entries_.isEmpty()) {
        const int at = int(entries_.indexOf(focusWidget()));
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int count = int(entries_.size());
        // Without a focused entry the index is -1 and either key goes to the first one. Adding
        // count keeps the sum from going negative: with 5 entries, Up from 0 gives (0 - 1 + 5) % 5
        // = 4, and Down from 4 gives 0.
        const int next = at < 0 ? 0 : (at + step + count) % count;
        entries_[next]->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QString>> showActionMenu(QWidget* anchor, QList<LedgerMenuEntry> entries)
{
    // A null anchor leaves the layer null too, so the check below returns before the anchor is
    // used.
    OverlayLayer* layer = anchor ? OverlayLayer::install(anchor->window()) : nullptr;
    if (!layer || entries.isEmpty())
        co_return std::nullopt;
    QWidget* host = layer->window();
    const QPoint topLeft = anchor->mapTo(host, QPoint(0, 0));
    const int right = topLeft.x() + anchor->width();
    // Aligns the right edges, then keeps the menu inside the window: an anchor ending at x = 900
    // puts the left edge at 660 if there is room. The inner max matters in a narrow window, where
    // the upper bound would drop below the lower one and std::clamp would be undefined.
    const int left = std::clamp(right - kMenuWidth, AppSpacing::s8,
                                std::max(AppSpacing::s8, host->width() - AppSpacing::s8 - kMenuWidth));
    // Takes the anchor's vertical extent but the menu's own left edge and width, so the clamped
    // position is what the route hangs the menu from.
    const QRect below(left, topLeft.y(), kMenuWidth, anchor->height());

    auto* panel = new ActionMenuPanel(entries);
    PanelRoute::Frame frame;
    frame.width = kMenuWidth;
    frame.maxHeight = 480;
    frame.margin = AppSpacing::s8;
    frame.elevation = AppElevation::accountMenu;
    frame.radius = AppRadius::brLg;
    auto* route = new PanelRoute(layer, menuLook(), frame, panel);
    route->setObjectName(QStringLiteral("actionMenuRoute"));
    route->anchorUnder(below, kGap);
    // The early return for an empty list guarantees that there is a first entry here.
    route->setFocusTarget(panel->firstEntry());
    route->open();
    const std::any value = co_await waitFor(route->outcome());
    co_return overlayValue<QString>(value);
}

}  // namespace parties
