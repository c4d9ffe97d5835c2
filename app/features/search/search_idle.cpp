/*
 * Shows the recent searches as chips beside a fixed list of shortcuts, for the time when no search
 * is running. The chips mirror the SearchRecents singleton: its changed signal and the owner's
 * calls both end in refresh(), which rebuilds the chips if needed and then chooses between them
 * and an empty state. Taps are reported through onRecent and onBrowse, which the owner sets.
 */
#include "features/search/search_idle.h"

#include "features/search/search_recents.h"
#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/app_button.h"
#include "ui/app_chip.h"
#include "ui/app_panel.h"
#include "ui/empty_state.h"
#include "ui/fields/glyph.h"
#include "ui/flow_layout.h"
#include "ui/interactive.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace search {
namespace {

constexpr int kBrowseRowHeight = 40;
constexpr qreal kBrowseIcon = 18;

struct Shortcut {
    // Distinguishes the row in its object name, which the slug could not do: customers and
    // suppliers both lead to "ledger".
    const char* name;
    const char* label;
    AppIcon icon;
    const char* slug;
};

constexpr Shortcut kShortcuts[] = {
    {"customers", "Customers", AppIcon("people", IconStyle::outlined), "ledger"},
    {"suppliers", "Suppliers", AppIcon("storefront", IconStyle::outlined), "ledger"},
    {"bills", "Bills & Invoices", AppIcon("receipt_long", IconStyle::outlined), "bills"},
    {"defaulters", "Defaulter Search", AppIcon("shield", IconStyle::outlined), "defaulters"},
    {"payments", "Payments", AppIcon("payments", IconStyle::outlined), "payments"},
    {"reminders", "Reminders", AppIcon("notifications_active", IconStyle::outlined), "reminders"},
    {"products", "Products", AppIcon("inventory_2", IconStyle::outlined), "products"},
    {"transactions", "Transactions", AppIcon("swap_horiz"), "transactions"},
};

// One shortcut: icon, label, chevron; tinted under the pointer.
class BrowseRow final : public Interactive {
public:
    BrowseRow(const Shortcut& shortcut, QWidget* parent) : Interactive(parent)
    {
        setObjectName(QStringLiteral("searchBrowse.") + QLatin1String(shortcut.name));
        // Given as a function so that the name is translated when it is asked for, not fixed in
        // the language of construction.
        accessibility::setNameSource(this, [label = QString::fromUtf8(shortcut.label)] { return trText(label); });
        setFixedHeight(kBrowseRowHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(AppSpacing::s10, 0, AppSpacing::s10, 0);
        row->setSpacing(AppSpacing::s12);
        row->addWidget(new Glyph(shortcut.icon, kBrowseIcon, AppColors::brand, this));
        auto* label =
            new Tr(UiText(QString::fromUtf8(shortcut.label)), AppText::body().withColor(AppColors::ink), this);
        label->setElideMode(Qt::ElideRight);
        row->addWidget(label, 1);
        row->addWidget(new Glyph(AppIcon("chevron_right"), kBrowseIcon, AppColors::faint, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintStateLook(painter, *this, rect(), StateLook{.radius = AppRadius::br});
    }
};

}  // namespace

IdleView::IdleView(QWidget* parent)
    : QWidget(parent),
      chipWrap_(new QWidget),
      clear_(new AppButton(u"Clear", AppButtonVariant::ghost, AppButtonSize::sm)),
      empty_(new EmptyState(UiText(), AppIcon("history")))
{
    setObjectName(QStringLiteral("searchIdle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s16);

    auto* recentBody = new QWidget;
    auto* recentColumn = new QVBoxLayout(recentBody);
    recentColumn->setContentsMargins(0, 0, 0, 0);
    // Constructed with chipWrap_ as its parent, the layout installs itself there, which is why it
    // is reached through chipWrap_->layout() from here on.
    new FlowLayout(AppSpacing::s8, AppSpacing::s8, chipWrap_);
    chipWrap_->layout()->setContentsMargins(0, 0, 0, 0);
    recentColumn->addWidget(chipWrap_);
    empty_->setObjectName(QStringLiteral("searchRecentEmpty"));
    empty_->setCompact(true);
    recentColumn->addWidget(empty_);
    recentColumn->addStretch(1);
    auto* recent = new AppPanel(u"Recent searches", recentBody);
    recent->setObjectName(QStringLiteral("searchRecent"));
    clear_->setObjectName(QStringLiteral("searchRecentClear"));
    clear_->setOnPressed([] { SearchRecents::instance().clear(); });
    recent->setTrailing(clear_);
    row->addWidget(recent, 1);

    auto* browseBody = new QWidget;
    auto* browseColumn = new QVBoxLayout(browseBody);
    browseColumn->setContentsMargins(0, 0, 0, 0);
    browseColumn->setSpacing(AppSpacing::s2);
    for (const Shortcut& shortcut : kShortcuts) {
        auto* browse = new BrowseRow(shortcut, browseBody);
        // The slug is copied into the handler, while onBrowse is looked up at each tap, so it may
        // be set after construction and an unset one does nothing.
        browse->setOnTap([this, slug = QString::fromLatin1(shortcut.slug)] {
            if (onBrowse)
                onBrowse(slug);
        });
        browseColumn->addWidget(browse);
        rows_.append(browse);
    }
    auto* browse = new AppPanel(u"Browse by category", browseBody);
    browse->setObjectName(QStringLiteral("searchBrowse"));
    row->addWidget(browse, 1);

    // The signal says nothing about the query, so the last value given to refresh() is reused.
    // Naming this view as the context ends the connection when the view is destroyed.
    connect(&SearchRecents::instance(), &SearchRecents::changed, this, [this] { refresh(typedOne_); });
    refresh(false);
}

void IdleView::refresh(bool typedOne)
{
    typedOne_ = typedOne;
    // Has to come before the check below, which reads the rebuilt chips_.
    rebuildChips();
    const bool any = !chips_.isEmpty();
    chipWrap_->setVisible(any);
    clear_->setVisible(any);
    empty_->setVisible(!any);
    if (any)
        return;
    // The hint to type more appears only without recent searches; with some, the chips stay
    // whatever is typed.
    if (typedOne) {
        empty_->setTitle(u"Type at least 2 characters");
        empty_->setMessage(u"Keep typing to see matches.");
        empty_->setIcon(AppIcon("keyboard"));
    } else {
        empty_->setTitle(u"No recent searches");
        empty_->setMessage(u"Your latest searches will appear here.");
        empty_->setIcon(AppIcon("history"));
    }
}

void IdleView::rebuildChips()
{
    const QStringList& items = SearchRecents::instance().items();
    QStringList shown;
    // Each chip keeps its text in a property, and comparing those with the current list leaves the
    // chips alone when nothing changed. Otherwise each call of refresh() while the user types
    // would recreate them.
    for (const AppChip* chip : chips_)
        shown.append(chip->property("recent").toString());
    if (shown == items)
        return;
    // Deleting a widget also takes it out of its layout, so only the list of pointers remains to
    // be cleared.
    qDeleteAll(chips_);
    chips_.clear();
    for (const QString& text : items) {
        auto* chip = new AppChip(UiText(), chipWrap_);
        chip->setObjectName(QStringLiteral("searchRecentChip"));
        chip->setProperty("recent", text);
        chip->setIcon(AppIcon("history"));
        // A search typed by the user is shown unchanged, not looked up as a translatable text.
        chip->setLabel(UiText::asIs(text));
        // Captures its own copy of the text, as the list it comes from may change while the chip
        // exists.
        chip->setOnTapped([this, text] {
            if (onRecent)
                onRecent(text);
        });
        chipWrap_->layout()->addWidget(chip);
        chips_.append(chip);
    }
}

}  // namespace search
