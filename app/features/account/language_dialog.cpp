/*
 * Offers the app's languages as radio rows in a dialog and saves the one that is tapped. A tap
 * reaches LanguageList::choose, which saves through the account store as a UI action: success
 * closes the dialog and reports on the opener, failure reports there and leaves the dialog open.
 * The rows hold no live state; the list throws them away and builds new ones when the store or the
 * interface language changes. The opener is held weakly, because it may be gone by the time a save
 * ends.
 */
#include "features/account/language_dialog.h"

#include "core/state_error.h"
#include "features/account/account.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/dialog.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/ui_action.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace account {

// One of the three languages, the current one chosen; read as painted, its native name and then its
// English name (once where the two are one), in every language.
LanguageRow::LanguageRow(AppLanguageOption option, bool current, std::function<void()> onTap, QWidget* parent)
    : Interactive(parent, accessibility::Role::radio), option_(std::move(option)), current_(current)
{
    setObjectName(QStringLiteral("language-") + option_.code);
    accessibility::setChecked(this, current_);
    setOnTap(std::move(onTap));
    setSemanticLabel(option_.nativeName == option_.englishName
                         ? option_.englishName
                         : option_.nativeName + QStringLiteral(", ") + option_.englishName);
    setFixedHeight(52);
}

void LanguageRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The current choice already has a brand border: the focus is the kit's thicker outline.
    paintStateLook(painter, *this, rect(),
                   StateLook{.rest = current_ ? AppColors::brandSoft : AppColors::transparent,
                             .hover = current_ ? AppColors::brandSoft : AppColors::hover,
                             .border = current_ ? AppColors::brand : AppColors::border,
                             .radius = AppRadius::br});

    QRect area = rect().adjusted(14, 0, -14, 0);
    // In a row 400 px wide area.right() is 385, so the tick starts at 365 and the text area then
    // ends at 357, which leaves about 8 px between the English name and the tick.
    if (current_) {
        icons::paint(painter, QRectF(area.right() - 20, area.top(), 20, area.height()), AppIcon("check"), 20,
                     AppColors::brand);
        area.setRight(area.right() - 28);
    }
    const TextStyle caption = AppText::caption();
    painter.setFont(caption.font());
    painter.setPen(caption.color);
    const int englishWidth = QFontMetrics(caption.font()).horizontalAdvance(option_.englishName);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, option_.englishName);
    // The English name is measured and drawn first; the native name gets what remains, less a 12
    // px gap.
    area.setRight(area.right() - englishWidth - 12);
    const TextStyle title = AppText::sectionTitle();
    painter.setFont(title.font());
    painter.setPen(title.color);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, option_.nativeName);
}

LanguageList::LanguageList(QWidget* opener, QWidget* parent) : QWidget(parent), opener_(opener)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s6);
    // One choice may raise both signals. rebuild() starts from an empty column each time, so
    // running twice ends in the same list.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &LanguageList::rebuild);
    connect(&I18n::instance(), &I18n::codeChanged, this, &LanguageList::rebuild);
    rebuild();
}

void LanguageList::rebuild()
{
    // The cast relies on the constructor installing a QVBoxLayout before the first rebuild.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt hands over the layout item but not its widget, so both need disposing of. The widget
    // goes through deleteLater because a row's own tap can lead here while its handler is still
    // running.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The tick follows the language the interface is using now, not the one a running save has
    // asked for.
    const QString current = I18n::instance().code();
    for (const AppLanguageOption& option : appLanguageOptions()) {
        // The handler runs long after this loop, so it captures its own copy of the code.
        const QString code = option.code;
        column->addWidget(new LanguageRow(
            option, option.code == current, [this, code] { choose(code); }, this));
    }
}

bool LanguageList::choosing() const
{
    // No flag of its own to set and reset: choose() starts its action under this same widget, and
    // that is what is looked up here.
    return uiActionRunning(this);
}

void LanguageList::choose(const QString& code)
{
    // The request's closure copies this shared handle, so the store cannot be destroyed while that
    // closure exists.
    std::shared_ptr<AccountStore> store = AccountStore::instanceHandle();
    // Signed out, the choice only changes this computer and cannot fail; an error text left by
    // an earlier restore says nothing about it.
    const bool local = !store->phone().has_value();
    runUiAction(this,
                [store, code, local]() -> QCoro::Task<> {
                    AccountStore::Prefs prefs;
                    prefs.languageCode = code;
                    // A failed save is read from the store's error() after the await. Throwing it
                    // turns it into a failed action, so onFailure runs instead of onSuccess.
                    co_await store->setPrefs(prefs);
                    if (!local && store->error())
                        throw StateError(*store->error());
                },
                {.onFailure =
                     [this](const std::exception& failure) {
                         if (opener_)
                             AppToast::error(opener_, UiText(failureText(failure)));
                     },
                 .onSuccess =
                     [this, code] {
                         // Copied out before the overlay closes, since closing may take this list
                         // and its members with it; the toast then needs only the local pointer.
                         QWidget* opener = opener_;
                         if (!opener)
                             return;
                         closeOverlay(this);
                         AppToast::success(
                             opener,
                             UiText(u"%1 saved as your language").arg(UiText(appLanguageOption(code).englishName)));
                     }});
}

}  // namespace account

QCoro::Task<> showLanguageDialog(QWidget* context)
{
    // `context` has two roles: the dialog opens over it, and the list keeps it as the opener that
    // shows the toasts after a choice.
    auto* body = new account::LanguageList(context);
    AppDialogOptions options;
    options.subtitle = u"Choose your preferred language";
    auto shown = showAppDialog<int>(context, body, u"Language", 440, options);
    co_await std::move(shown);
}
