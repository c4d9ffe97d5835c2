/*
 * Lets the user pick a party from a searchable dialog. Each search edit or store change runs
 * refresh, which filters the store's parties into two groups, has the model flatten them into
 * rows, and shows the empty state when no row is left. The delegate paints the rows from the
 * model's roles alone. A click or a key goes through choose, which closes the overlay with the
 * party's id, and choosePartyFromList hands that id to its awaiting caller.
 */
#include "features/transactions/party_choice_list.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/avatar_initials.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/icons/app_icon.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"

#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace transactions {
namespace {

constexpr int kListHeight = 360;
constexpr int kHeadingHeight = 30;
constexpr int kRowHeight = 52;
constexpr int kAvatar = 30;
constexpr int kIcon = 18;

// Drops the plain space character only; dashes, tabs and other separators stay and have to match.
// The text is taken by value, so the caller's string is untouched.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Paints headings and party rows; the list keeps no widget per row.
class ChoiceDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Headings and party rows differ in height, so the view must not be switched to uniform item
    // sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool heading = index.data(PartyChoiceModel::HeadingRole).toBool();
        return {option.rect.width(), heading ? kHeadingHeight : kRowHeight};
    }

    // There are two ways out, the early return for a heading and the end for a party row, and each
    // needs its own restore() to match the save() here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(AppSpacing::s4, 0, -AppSpacing::s4, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(PartyChoiceModel::HeadingRole).toBool()) {
            const TextStyle style = AppText::overline().withColor(AppColors::muted);
            QFont font = style.font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            p->setFont(font);
            p->setPen(style.color);
            p->drawText(r.adjusted(AppSpacing::s8, 0, 0, -AppSpacing::s4), Qt::AlignLeft | Qt::AlignBottom, text);
            p->restore();
            return;
        }
        // Hover, selection and keyboard focus share one background, so a row reached with the
        // arrow keys looks like one under the mouse.
        const bool lit = option.state & (QStyle::State_MouseOver | QStyle::State_Selected | QStyle::State_HasFocus);
        if (lit) {
            p->setPen(Qt::NoPen);
            p->setBrush(AppColors::hover);
            p->drawRoundedRect(r, 8, 8);
        }
        // Centred on the row: for a 52-high row starting at 0, center().y() is 25, so the 30-high
        // avatar runs from 10 to 40.
        const QRectF avatar(r.left() + AppSpacing::s8, r.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
        AvatarInitials::paintInitials(*p, avatar, text, AvatarInitials::tintFor(text));

        const bool chosen = index.data(PartyChoiceModel::ChosenRole).toBool();
        const QRect icon(r.right() - AppSpacing::s8 - kIcon, r.center().y() - kIcon / 2, kIcon, kIcon);
        icons::paint(*p, QRectF(icon), chosen ? AppIcon("check_circle") : AppIcon("chevron_right"), kIcon,
                     chosen ? AppColors::brand : AppColors::faint);

        const int left = int(avatar.right()) + AppSpacing::s12;
        // The text gets the width left between avatar and icon, which is why both are placed
        // first.
        const QRect textBox(left, r.top(), icon.left() - AppSpacing::s8 - left, r.height());
        const QString phone = index.data(PartyChoiceModel::PhoneRole).toString();
        const TextStyle name = AppText::bodyStrong().withColor(AppColors::ink);
        const TextStyle small = AppText::caption().withColor(AppColors::muted);
        const QFontMetrics nameMetrics(name.font());
        const int nameHeight = nameMetrics.height();
        const int phoneHeight = phone.isEmpty() ? 0 : QFontMetrics(small.font()).height();
        // Name and phone are centred as one block: with heights of 20 and 16 in a 52-high row the
        // name starts at 8. Without a phone its height counts as 0 and the name alone starts at
        // 16.
        int top = textBox.top() + (textBox.height() - nameHeight - phoneHeight) / 2;
        p->setFont(name.font());
        p->setPen(name.color);
        p->drawText(QRect(textBox.left(), top, textBox.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(text, Qt::ElideRight, textBox.width()));
        if (!phone.isEmpty()) {
            top += nameHeight;
            p->setFont(small.font());
            p->setPen(small.color);
            p->drawText(QRect(textBox.left(), top, textBox.width(), phoneHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        phone);
        }
        p->restore();
    }
};

}  // namespace

// A single pass that keeps the incoming order within each group. An empty or blank search matches
// each party.
PartyChoices partyChoices(const QList<PartyPtr>& parties, const QString& search)
{
    const QString query = search.trimmed().toLower();
    // This is the whole query without spaces, not just its digits. "98 765" becomes "98765" and is
    // found in a phone stored as "9876 5432", which is compared as "98765432".
    const QString digits = withoutBlanks(query);
    PartyChoices choices;
    for (const PartyPtr& party : parties) {
        const bool match = query.isEmpty() || party->name.toLower().contains(query) ||
            (!digits.isEmpty() && withoutBlanks(party->phone).contains(digits));
        if (match)
            (party->kind == PartyKind::customer ? choices.customers : choices.suppliers).append(party);
    }
    return choices;
}

// ---- PartyChoiceModel ----

PartyChoiceModel::PartyChoiceModel(QObject* parent) : QAbstractListModel(parent) {}

// Replaces the rows in a model reset, so attached views drop their current index and selection.
// After a refresh no row is current until the user picks one again.
void PartyChoiceModel::setChoices(const PartyChoices& choices, const std::optional<QString>& chosen)
{
    beginResetModel();
    rows_.clear();
    chosen_ = chosen;
    // The pairs hold pointers because an initializer list copies its elements, and the lists
    // themselves would be copied with them. Their order here puts customers above suppliers.
    for (const auto& [kind, group] :
         {std::pair{PartyKind::customer, &choices.customers}, std::pair{PartyKind::supplier, &choices.suppliers}}) {
        if (group->isEmpty())
            continue;
        rows_.reserve(rows_.size() + group->size() + 1);
        // A row has either a heading or a party, and data() relies on this when it dereferences
        // the party. Three customers and two suppliers make seven rows: headings at 0 and 4,
        // customers at 1 to 3, suppliers at 5 and 6.
        rows_.append({kind, nullptr});
        for (const PartyPtr& party : *group)
            rows_.append({std::nullopt, party});
    }
    endResetModel();
}

int PartyChoiceModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PartyChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    if (row.heading) {
        if (role == HeadingRole)
            return true;
        // Translated on each request, so a repaint after a language change picks up the new
        // caption. Upper-casing comes after translation.
        if (role == Qt::DisplayRole)
            return trText(*row.heading == PartyKind::customer ? QStringLiteral("Customers")
                                                              : QStringLiteral("Suppliers"))
                .toUpper();
        return {};
    }
    switch (role) {
    case HeadingRole: return false;
    case Qt::DisplayRole: return row.party->name;
    case PartyIdRole: return row.party->id;
    case PhoneRole: return row.party->phone;
    // False throughout when no party was chosen beforehand.
    case ChosenRole: return chosen_ && *chosen_ == row.party->id;
    default: return {};
    }
}

// Headings get no flags, so they cannot be selected and the arrow keys pass over them.
Qt::ItemFlags PartyChoiceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || isHeading(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool PartyChoiceModel::isHeading(int row) const
{
    return row >= 0 && row < rows_.size() && rows_.at(row).heading.has_value();
}

// Out-of-range rows give null too, including the -1 of an invalid index; choose() depends on that.
PartyPtr PartyChoiceModel::partyAt(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row).party : nullptr;
}

// ---- PartyChoiceList ----

PartyChoiceList::PartyChoiceList(std::shared_ptr<DemoStore> store, std::optional<QString> chosen, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), chosen_(std::move(chosen))
{
    search_ = new AppSearchField(this);
    search_->setObjectName(QStringLiteral("partyChoiceSearch"));
    search_->setHint(u"Search customers or suppliers...");
    search_->setAutofocus(true);
    connect(search_, &AppSearchField::changed, this, [this] { refresh(); });

    model_ = new PartyChoiceModel(this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("partyChoiceList"));
    view_->setModel(model_);
    // The view does not take ownership of a delegate, so the view is also passed as its parent.
    view_->setItemDelegate(new ChoiceDelegate(view_));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A heading and six party rows fit before scrolling starts: 30 + 6 × 52 = 342.
    view_->setMaximumHeight(kListHeight);
    // Rows are laid out a screenful at a time, so a long list opens at once.
    view_->setLayoutMode(QListView::Batched);
    // Key presses go to the view, which holds the focus, not to its viewport, so the filter sits
    // on the view.
    view_->installEventFilter(this);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });

    empty_ = new EmptyState(u"No matches found", AppIcon("search_off"), this);
    empty_->setObjectName(QStringLiteral("partyChoiceEmpty"));
    empty_->setCompact(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(search_);
    column->addWidget(view_);
    column->addWidget(empty_);

    // With `this` as context the connection ends with the widget, and store_ keeps the store alive
    // until then.
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    // Has to follow the creation of model, view and empty state, since refresh() uses all three.
    refresh();
}

void PartyChoiceList::refresh()
{
    model_->setChoices(partyChoices(store_->parties(), search_->text()), chosen_);
    const bool none = model_->rowCount() == 0;
    view_->setVisible(!none);
    empty_->setVisible(none);
}

// Does nothing when the row has no party, be it a heading or -1 for no current row. The id is the
// result that showAppDialog<QString> waits for.
void PartyChoiceList::choose(int row)
{
    if (const PartyPtr party = model_->partyAt(row))
        closeOverlay(this, party->id);
}

bool PartyChoiceList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            choose(view_->currentIndex().row());
            // The key is consumed even when no row is current, so the view's own handling of Enter
            // and Space does not run as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> choosePartyFromList(QWidget* context, std::shared_ptr<DemoStore> store,
                                                        std::optional<QString> chosen)
{
    auto* body = new PartyChoiceList(std::move(store), std::move(chosen));
    // Named, not a braced temporary inside the co_await (g++ 12 destroys those twice).
    AppDialogOptions options{.scrollable = false};
    // The list scrolls by itself, hence the dialog's own scrolling is off.
    co_return co_await showAppDialog<QString>(context, body, UiText(u"Select customer or supplier"),
                                              AppSizes::dialog480, std::move(options));
}

}  // namespace transactions
