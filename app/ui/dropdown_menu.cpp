/*
 * Provides the two lists a choice field opens: a menu under the field and a centred picker with a
 * search box. Both show a ChoiceList, whose rows carry their position in the full label list, and
 * both close their overlay with the position it emits. Searching replaces the rows through
 * showItems but leaves these positions as they are, so the receiver can use the result as an index
 * into the labels it passed in.
 */
#include "ui/dropdown_menu.h"

#include "i18n/i18n.h"
#include "ui/bordered_box.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/field_style.h"
#include "ui/icons/app_icon.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_elevation.h"
#include "ui/tokens/app_radius.h"
#include "ui/tr.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The row's position in the full label list, which differs from the row number once a search has
// narrowed the list.
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kCurrentRole = Qt::UserRole + 2;
constexpr int kMenuRow = 38;
constexpr int kPickerRow = 34;
constexpr int kMenuPadding = 6;
constexpr int kMenuMaxHeight = 320;

// Paints a row as one cut line of text. The pointer's row and the keyboard's row get the same
// fill, while the current value is told apart by a check mark and, in the menu, by bold text.
class ChoiceDelegate final : public QStyledItemDelegate {
public:
    ChoiceDelegate(int rowHeight, bool boldCurrent, QObject* parent)
        : QStyledItemDelegate(parent), rowHeight_(rowHeight), boldCurrent_(boldCurrent)
    {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, rowHeight_}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view uses one painter for its rows, so the font and pen set here must not leak into
        // the next row.
        painter->save();
        const bool current = index.data(kCurrentRole).toBool();
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected))
            painter->fillRect(option.rect, AppColors::hover);
        const QRect box = option.rect.adjusted(12, 0, -12, 0);
        QRect textBox = box;
        if (current) {
            // Leaves room for the 16 pixel check and a gap of 8. In a row 300 wide starting at 0,
            // the box runs from 12 to 287, the check starts at 272 and the text ends at 263.
            textBox.setRight(box.right() - 16 - 8);
            const QRectF check(box.right() - 15, box.center().y() - 8, 16, 16);
            icons::paint(*painter, check, AppIcon("check"), 16, AppColors::brand);
        }
        TextStyle style = AppText::body().withSize(FieldMetrics::entryTextSize).withColor(AppColors::ink);
        if (current && boldCurrent_)
            style = style.withWeight(600);
        painter->setFont(style.font());
        painter->setPen(style.color);
        const QString text =
            painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textBox.width());
        painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    int rowHeight_;
    bool boldCurrent_;
};

// The white frame of the menu with a thin border.
class MenuPanel final : public QWidget {
public:
    explicit MenuPanel(ChoiceList* list) : list_(list)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(1, kMenuPadding, 1, kMenuPadding);
        column->addWidget(list);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        // Rows have one fixed height, so the width does not matter. Five rows give 5 * 38 + 12 =
        // 202; nine would give 354 and are held at 320, where the list scrolls.
        return qMin(kMenuMaxHeight, int(list_->shownItems().size()) * list_->rowHeight() + 2 * kMenuPadding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::br);
    }

private:
    ChoiceList* list_;
};

}  // namespace

ChoiceList::ChoiceList(const QStringList& labels, std::optional<int> current, int rowHeight, bool boldCurrent,
                       QWidget* parent)
    : QListView(parent), labels_(labels), current_(current), rowHeight_(rowHeight), model_(new QStandardItemModel(this))
{
    setModel(model_);
    setItemDelegate(new ChoiceDelegate(rowHeight, boldCurrent, this));
    setFrameShape(QFrame::NoFrame);
    // Holds because the delegate returns the same size for every row. Rows of differing height
    // would need this turned off.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The viewport and the list stay unfilled, so the surface painted by the surrounding panel
    // shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit picked(index.data(kItemRole).toInt()); });
    // Activation is how the keyboard picks a row. Like a click, it reports the stored position and
    // not the row number.
    connect(this, &QListView::activated, this,
            [this](const QModelIndex& index) { emit picked(index.data(kItemRole).toInt()); });
    QList<int> all;
    for (int i = 0; i < labels.size(); ++i)
        all.append(i);
    showItems(all);
}

// Rebuilds the rows from positions in the full label list, in the order given. Each must be a
// valid index into labels_.
void ChoiceList::showItems(const QList<int>& positions)
{
    model_->clear();
    for (int position : positions) {
        auto* item = new QStandardItem(labels_.at(position));
        item->setData(position, kItemRole);
        // With no current value the comparison is false for each row, so none is marked.
        item->setData(current_ == position, kCurrentRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // The row of the current value among those shown: for positions 2, 5, 7 and a current 5 it is
    // 1. When the value is absent or filtered out it is -1 and the first row takes the keyboard
    // position instead. An empty list gets none.
    const int at = current_ ? int(positions.indexOf(*current_)) : -1;
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(at >= 0 ? at : 0, 0));
    if (at >= 0)
        scrollTo(model_->index(at, 0), QAbstractItemView::PositionAtCenter);
}

// Returns positions in the full label list, in row order. MenuPanel also uses their number to work
// out its height.
QList<int> ChoiceList::shownItems() const
{
    QList<int> shown;
    for (int row = 0; row < model_->rowCount(); ++row)
        shown.append(model_->item(row)->data(kItemRole).toInt());
    return shown;
}

QStringList ChoiceList::shownLabels() const
{
    QStringList shown;
    for (int row = 0; row < model_->rowCount(); ++row)
        shown.append(model_->item(row)->text());
    return shown;
}

std::shared_ptr<OverlayOutcome> openChoiceMenu(OverlayLayer* layer, const QRect& anchor, const QStringList& labels,
                                               std::optional<int> current)
{
    auto* list = new ChoiceList(labels, current, kMenuRow, true);
    auto* panel = new MenuPanel(list);
    // The position has to travel as an int, because the field reads the result with
    // overlayValue<int>.
    QObject::connect(list, &ChoiceList::picked, panel, [panel](int position) { closeOverlay(panel, position); });
    PanelRoute::Frame frame;
    // The same limit as in MenuPanel::heightForWidth, so that the route and the panel agree.
    frame.maxHeight = kMenuMaxHeight;
    frame.margin = 8;
    frame.elevation = AppElevation::menu;
    frame.radius = AppRadius::br;
    auto* route = new PanelRoute(layer, menuLook(), frame, panel);
    route->anchorUnder(anchor, 4);
    // With the focus on the list, the arrow keys and Enter work as soon as the menu is open.
    route->setFocusTarget(list);
    route->open();
    return route->outcome();
}

QList<int> matchingItems(const QStringList& labels, const QString& query)
{
    // The query is compared without outer spaces and without regard to case, anywhere in a label:
    // " Ren " finds both "Rent" and "Current". A query of spaces alone becomes empty and matches
    // all labels. The matches keep the list's order.
    const QString needle = query.trimmed().toLower();
    QList<int> matches;
    for (int i = 0; i < labels.size(); ++i) {
        if (needle.isEmpty() || labels.at(i).toLower().contains(needle))
            matches.append(i);
    }
    return matches;
}

SearchPickerPanel::SearchPickerPanel(const UiText& title, const QStringList& labels, std::optional<int> current,
                                     QWidget* parent)
    : QWidget(parent),
      labels_(labels),
      search_(new AppSearchField),
      list_(new ChoiceList(labels, current, kPickerRow, false)),
      noMatch_(new Tr(u"No match", AppText::caption()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* heading = new Tr(title, AppText::sectionTitle());
    column->addWidget(heading);
    column->addSpacing(10);
    search_->setHint(u"Search categories...");
    column->addWidget(search_);
    column->addSpacing(8);
    column->addWidget(list_, 1);
    noMatch_->setAlignment(Qt::AlignCenter);
    // The message and the list share the same stretch and take turns being visible. A hidden
    // widget takes no room in the layout, so the message fills the list's place.
    column->addWidget(noMatch_, 1);
    noMatch_->hide();

    connect(search_, &AppSearchField::changed, this, [this](const QString& query) {
        // Each search starts from the full labels and not from the rows on show, so deleting a
        // letter brings items back.
        const QList<int> matches = matchingItems(labels_, query);
        list_->showItems(matches);
        list_->setVisible(!matches.isEmpty());
        noMatch_->setVisible(matches.isEmpty());
    });
}

void SearchPickerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::brLg);
}

std::shared_ptr<OverlayOutcome> openSearchPicker(OverlayLayer* layer, const UiText& title, const QStringList& labels,
                                                 std::optional<int> current)
{
    auto* panel = new SearchPickerPanel(title, labels, current);
    QObject::connect(panel->list(), &ChoiceList::picked, panel,
                     [panel](int position) { closeOverlay(panel, position); });
    PanelRoute::Frame frame;
    frame.width = 420;
    frame.maxHeight = 460;
    auto look = dialogLook(QStringLiteral("Dismiss"));
    // Only the barrier differs from the look of other dialogs; it is changed on a local copy
    // before the route gets it.
    look.barrier = AppScrim::pickerDimming;
    auto* route = new PanelRoute(layer, look, frame, panel);
    // The line edit itself gets the focus, so typing filters the list at once.
    route->setFocusTarget(panel->searchField()->editor());
    route->open();
    return route->outcome();
}
