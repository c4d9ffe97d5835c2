/*
 * Implements the top bar's search button and account button, and the menu that the latter opens.
 * Both buttons turn hover and focus into targets for animated colours, which painting reads.
 * Opening the account menu builds a panel, shows it on the window's overlay layer and starts a
 * detached coroutine that waits for the outcome. A pressed entry closes the overlay with a string
 * value; the coroutine passes that value to ProfileMenu::choose(), which selects a section or
 * signs out. The entries therefore know nothing of the effects, and their strings must match the
 * ones choose() compares with.
 */
#include "shell/top_bar_parts.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "shell/app_gate_host.h"
#include "shell/sidebar_parts.h"
#include "ui/avatar_initials.h"
#include "ui/bordered_box.h"
#include "ui/state_look.h"
#include "ui/fields/glyph.h"
#include "ui/icons/app_icon.h"
#include "ui/kit_tr.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/plain_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_elevation.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace top_bar_detail {

namespace {

constexpr int kLauncherHeight = 34;
constexpr int kLauncherInset = AppSpacing::s10;
constexpr int kLauncherIcon = 16;
constexpr int kLauncherGap = AppSpacing::s8;

constexpr int kMenuWidth = 240;
constexpr int kMenuOffset = 44;  // from the button's top to the menu's top
constexpr int kMenuEntryHeight = 38;
constexpr int kMenuHeaderHeight = 46;

// The key chip "Ctrl K" at the launcher's end.
class KeyChip final : public QWidget {
public:
    KeyChip()
    {
        setObjectName(QStringLiteral("searchLauncherKeys"));
        setFont(AppText::keycap().font());
        // The text is set only in this callback. A translated chip can be wider or narrower, so
        // the layout is told as well as the painting.
        retranslate(this, [this] {
            text_ = trText(QStringLiteral("Ctrl K"));
            setAccessibleName(text_);
            updateGeometry();
            update();
        });
    }

    QString text() const { return text_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Adds 14 px to the width and 4 px to the height around the centred text: a text of 35.4 x
        // 14.5 px gives a chip of 50 x 19.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 12 + 2,
                     int(std::ceil(metrics.height())) + 2 + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::white, AppColors::border, 4);
        painter.setFont(font());
        painter.setPen(AppColors::muted);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

// One choice of the account menu: icon and label, the whole row pressable.
class MenuEntry final : public Interactive {
public:
    // `value` is both the suffix of the object name and the result with which the menu closes;
    // `label` is the text to translate for display and for accessibility.
    MenuEntry(const QString& value, AppIcon icon, const QString& label)
    {
        setObjectName(QStringLiteral("profileMenu.") + value);
        setFixedHeight(kMenuEntryHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(AppSpacing::s14, 0, AppSpacing::s14, 0);
        row->setSpacing(AppSpacing::s10);
        auto* glyph = new Glyph(icon, 17, AppColors::muted);
        // Icon and text ignore the mouse so that the whole row reacts as one control.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        auto* text = new Tr(UiText(label), AppText::body().withColor(AppColors::ink));
        text->setElideMode(Qt::ElideRight);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1, Qt::AlignVCenter);
        retranslate(this, [this, label] { setSemanticLabel(trText(label)); });
        // Runs no action here: the value becomes the overlay's outcome, and runChoice() picks it
        // up. The lambda owns a copy of the string, so it does not depend on the constructor's
        // argument.
        setOnTap([this, value] { closeOverlay(this, value); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintStateLook(painter, *this, rect(), StateLook{.press = AppColors::brandSoft});
    }
};

// The menu's body: who is signed in, then the choices.
class MenuPanel final : public QWidget {
public:
    // Builds the entries in the order in which they are shown, which is also the order that the
    // arrow keys follow through entries_. Whether sign-out is offered is fixed for the life of the
    // panel.
    MenuPanel(const QString& userName, bool withSignOut)
    {
        setObjectName(QStringLiteral("profileMenuPanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
        column->setSpacing(0);

        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("profileMenuHeader"));
        header->setFixedHeight(kMenuHeaderHeight);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(AppSpacing::s14, 0, AppSpacing::s14, 0);
        headerRow->setSpacing(AppSpacing::s10);
        headerRow->addWidget(new AvatarInitials(userName, 30), 0, Qt::AlignVCenter);
        auto* name = new sidebar_detail::NameLabel(AppText::bodyStrong());
        name->setObjectName(QStringLiteral("profileMenuName"));
        name->setText(userName);
        headerRow->addWidget(name, 1, Qt::AlignVCenter);
        column->addWidget(header);
        column->addWidget(overlay_chrome::divider());

        entries_ = {new MenuEntry(QStringLiteral("settings"), AppIcon("settings", IconStyle::outlined),
                                  QStringLiteral("Settings")),
                    new MenuEntry(QStringLiteral("help"), AppIcon("help_outline"), QStringLiteral("Help & support")),
                    new MenuEntry(QStringLiteral("legal"), AppIcon("gavel", IconStyle::outlined),
                                  QStringLiteral("Legal documents"))};
        if (withSignOut) {
            column->addWidget(entries_[0]);
            column->addWidget(entries_[1]);
            column->addWidget(entries_[2]);
            auto* divider = overlay_chrome::divider();
            divider->setObjectName(QStringLiteral("profileMenuSignOutDivider"));
            // The divider goes into the column but not into entries_, so the arrow keys step over
            // it.
            column->addWidget(divider);
            entries_.append(new MenuEntry(QStringLiteral("signout"), AppIcon("logout"), QStringLiteral("Sign out")));
            column->addWidget(entries_.last());
        } else {
            for (QWidget* entry : std::as_const(entries_))
                column->addWidget(entry);
        }
    }

    // Needs no check for an empty list, since the constructor puts three entries in it with or
    // without sign-out.
    QWidget* firstEntry() const { return entries_.first(); }

    // The width is fixed and only the height follows the content, so a long user name is elided
    // instead of widening the menu.
    QSize sizeHint() const override { return QSize(kMenuWidth, layout()->sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::brLg);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Up and Down walk the choices, as in any menu.
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            // Gives -1 when the focus is on none of the entries; either arrow then starts at the
            // first one.
            const int at = int(entries_.indexOf(focusWidget()));
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Wraps at both ends. With four entries, Down from the last gives (3 + 1 + 4) % 4 = 0
            // and Up from the first gives (0 - 1 + 4) % 4 = 3. Adding the size first matters
            // because % keeps a negative sign in C++, and -1 is no valid index.
            const int next = at < 0 ? 0 : (at + step + int(entries_.size())) % int(entries_.size());
            entries_[next]->setFocus(Qt::TabFocusReason);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QList<QWidget*> entries_;
};

// Waits for the menu's outcome and applies it to the button. The parameters are taken by value
// because the coroutine outlives the call that starts it: its frame keeps the outcome alive, and
// the guard tells whether the button still exists after the wait.
QCoro::Task<> runChoice(UiGuard<ProfileMenu> menu, std::shared_ptr<OverlayOutcome> outcome)
{
    const std::any value = co_await waitFor(outcome);
    // Stays empty unless the outcome holds a string, so closing the menu without a choice has no
    // effect.
    const std::optional<QString> choice = overlayValue<QString>(value);
    if (!menu || !choice)
        co_return;  // dismissed, or the bar is gone
    menu->choose(*choice);
}

}  // namespace

SearchLauncher::SearchLauncher(std::function<void()> onTap, QWidget* parent)
    : Interactive(parent),
      hint_(new Tr(u"Search parties, bills, products...", AppText::hint(), this)),
      chip_(new KeyChip),
      fill_(this, AppDurations::control),
      border_(this, AppDurations::control)
{
    setObjectName(QStringLiteral("searchLauncher"));
    chip_->setParent(this);
    hint_->setObjectName(QStringLiteral("searchLauncherHint"));
    hint_->setElideMode(Qt::ElideRight);
    // Without this, hint and chip would take the hover and the clicks meant for the button under
    // them.
    for (QWidget* part : {static_cast<QWidget*>(hint_), chip_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kLauncherHeight);
    setMaximumWidth(kLauncherMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate(this, [this] { setSemanticLabel(trText(QStringLiteral("Search"))); });
    setOnTap(std::move(onTap));
    // Gives both colours their targets for the resting state, as no state change has happened yet.
    onStateChanged();
    place();
}

bool SearchLauncher::showsHint() const
{
    // The limit itself still counts as wide enough: at 140 px the hint and chip show, at 139 only
    // the icon.
    return width() >= kLauncherHintMinWidth;
}

QSize SearchLauncher::sizeHint() const
{
    return QSize(kLauncherMaxWidth, kLauncherHeight);
}

QSize SearchLauncher::minimumSizeHint() const
{
    // Lets a layout shrink the button down to the icon with its inset on either side.
    return QSize(2 * kLauncherInset + kLauncherIcon, kLauncherHeight);
}

void SearchLauncher::onStateChanged()
{
    fill_.setTarget(hovered() ? AppColors::white : AppColors::canvas);
    // Focus wins over hover for the border, while the fill follows hover alone, so both states can
    // show at once.
    border_.setTarget(focused() ? AppColors::brand : hovered() ? AppColors::borderStrong : AppColors::border);
    update();
}

void SearchLauncher::resizeEvent(QResizeEvent* event)
{
    Interactive::resizeEvent(event);
    place();
}

void SearchLauncher::place()
{
    const bool hint = showsHint();
    // Hint and chip appear and vanish together. When they are hidden their old geometry does not
    // matter, so the method can stop there; the next resize past the limit sets it afresh.
    hint_->setVisible(hint);
    chip_->setVisible(hint);
    if (!hint)
        return;
    const QSize chip = chip_->sizeHint();
    // The chip is fixed to the right edge at its own size first, and the hint gets the remainder
    // between icon and chip, down to zero but never negative.
    const int chipLeft = width() - kLauncherInset - chip.width();
    chip_->setGeometry(chipLeft, (height() - chip.height()) / 2, chip.width(), chip.height());
    const int left = kLauncherInset + kLauncherIcon + kLauncherGap;
    const int textHeight = hint_->sizeHint().height();
    hint_->setGeometry(left, (height() - textHeight) / 2, std::max(0, chipLeft - kLauncherGap - left), textHeight);
}

void SearchLauncher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), fill_.current(), border_.current(), AppRadius::br);
    // The icon is painted instead of being a child widget, so it stays in place when the narrow
    // form hides the children.
    icons::paint(painter, QRectF(kLauncherInset, (height() - kLauncherIcon) / 2.0, kLauncherIcon, kLauncherIcon),
                 AppIcon("search"), kLauncherIcon, AppColors::faint);
}

// `onSelect` must hold a callable: choose() calls it without a test, and an empty std::function
// throws when called. A sign-out may be left unset, as offersSignOut() checks for it.
ProfileMenu::ProfileMenu(std::function<void(Section)> onSelect, QWidget* parent)
    : Interactive(parent),
      onSelect_(std::move(onSelect)),
      avatar_(new AvatarInitials(QString(), 30)),
      name_(new sidebar_detail::NameLabel(AppText::bodyStrong())),
      fill_(this, AppDurations::control),
      border_(this, AppDurations::control)
{
    setObjectName(QStringLiteral("profileMenu"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s4, AppSpacing::s4, AppSpacing::s4, AppSpacing::s4);
    row->setSpacing(0);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    row->addSpacing(AppSpacing::s8);
    name_->setObjectName(QStringLiteral("profileMenuButtonName"));
    // A longer name is elided at 130 px, which bounds the width of the whole fixed-size button.
    name_->setMaximumTextWidth(130);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    row->addSpacing(AppSpacing::s2);
    row->addWidget(new Glyph(AppIcon("expand_more"), 16, AppColors::muted), 0, Qt::AlignVCenter);
    // Has to come after the row is filled: adding a widget to the installed layout makes it a
    // child of the button, and only children present now are found. The search covers nested
    // children as well.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate(this, [this] {
        setToolTip(kit::plainToolTip(trText(QStringLiteral("Account"))));
        setSemanticLabel(trText(QStringLiteral("Account")));
    });
    setOnTap([this] { open(); });
    onStateChanged();
}

void ProfileMenu::setUserName(const QString& name)
{
    if (name == userName_)
        return;
    userName_ = name;
    avatar_->setName(name);
    // The label tells the layout about its new size, so the button's width follows the name.
    name_->setText(name);
}

void ProfileMenu::setSignOut(std::function<void()> signOut)
{
    signOut_ = std::move(signOut);
}

bool ProfileMenu::offersSignOut() const
{
    // Asked both when the menu is built and when a choice is carried out, so the two use the same
    // rule.
    return static_cast<bool>(authGateBuilder()) && static_cast<bool>(signOut_);
}

// Builds a new panel each time, so name and sign-out entry match the state at that moment. It
// returns as soon as the menu is up; the choice arrives later through runChoice(). Without an
// overlay layer for the window, nothing opens.
void ProfileMenu::open()
{
    OverlayLayer* layer = OverlayLayer::install(window());
    if (!layer)
        return;
    QWidget* host = layer->window();
    const QPoint topLeft = mapTo(host, QPoint(0, 0));
    const int right = topLeft.x() + width();
    // Lines up the menu's right edge with the button's, but keeps 8 px free at the window's sides.
    // In a window 1200 px wide, a button ending at 1180 gives left = 940; one ending at 1196 would
    // give 956 and is held at 1200 - 8 - 240 = 952. In a window 200 px wide the upper bound would
    // be -48; the inner max raises it to 8, since std::clamp requires that the bounds are in
    // order.
    const int left = std::clamp(right - kMenuWidth, 8, std::max(8, host->width() - 8 - kMenuWidth));
    // The anchor reaches from the button's top to where the menu begins.
    const QRect anchor(left, topLeft.y(), kMenuWidth, kMenuOffset);

    auto* panel = new MenuPanel(userName_, offersSignOut());
    PanelRoute::Frame frame;
    frame.width = kMenuWidth;
    frame.maxHeight = 480;
    frame.margin = 8;
    frame.elevation = AppElevation::accountMenu;
    frame.radius = AppRadius::brLg;
    // A click anywhere outside closes the menu and does nothing else.
    auto* route = new PanelRoute(layer, menuLook(), frame, panel);
    route->setObjectName(QStringLiteral("profileMenuRoute"));
    route->anchorUnder(anchor, 0);
    // Starting on the first entry lets the arrow keys work at once, as MenuPanel handles them from
    // the focused entry.
    route->setFocusTarget(panel->firstEntry());
    route->open();
    // The button is passed as a UiGuard and the outcome as a shared pointer, so the wait relies on
    // neither this object nor the route staying alive.
    runDetached(runChoice(this, route->outcome()), QStringLiteral("Account menu"));
}

// Maps the strings given to the MenuEntry objects to their effects; any other value is ignored. A
// new entry needs a branch here too.
void ProfileMenu::choose(const QString& value)
{
    if (value == QLatin1String("settings"))
        onSelect_(Section::settings);
    else if (value == QLatin1String("help"))
        onSelect_(Section::help);
    else if (value == QLatin1String("legal"))
        onSelect_(Section::legal);
    else if (value == QLatin1String("signout") && offersSignOut()) {
        // A copy: signing out may remove this bar with the whole workspace.
        const auto signOut = signOut_;
        signOut();
    }
}

void ProfileMenu::onStateChanged()
{
    // Pressed wins over hovered, and the resting button is transparent so that the bar shows
    // through.
    fill_.setTarget(pressed() ? AppColors::brandSoft : hovered() ? AppColors::hover : AppColors::transparent);
    border_.setTarget(focused() ? AppColors::brand : AppColors::transparent);
    update();
}

void ProfileMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_.current());
    painter.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
    // Going by the animated alpha keeps the outline visible while it fades after the focus is
    // lost.
    if (border_.current().alpha() > 0) {
        // The button has no focus look of its own: the kit's 2-pixel outline, eased in.
        painter.setPen(QPen(border_.current(), 2));
        painter.setBrush(Qt::NoBrush);
        // Moving the path in by half the 2 px pen keeps the stroke inside the widget, and the
        // radius shrinks by the same 1 px so that the outer edge follows the fill's corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppRadius::br - 1, AppRadius::br - 1);
    }
}

}  // namespace top_bar_detail
