/*
 * Lets a span of days be chosen with two linked calendars and returns it from a coroutine. The
 * start calendar's selection is the end calendar's minimum, which keeps the pair read by `chosen`
 * in order. A change in either calendar rewrites the headline. "Apply" hands `chosen` to
 * `closeOverlay`, and the waiting coroutine unpacks it for the caller.
 */
#include "ui/fields/date_range_dialog.h"

#include "platform/services.h"
#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/fields/calendar_language.h"
#include "ui/fields/field_style.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 660;
constexpr int kMinHeight = 420;

// The bounds must already be valid and in order, as `qBound` requires. A selection outside them
// moves to the nearest one.
QCalendarWidget* calendar(const QDate& first, const QDate& last, const QDate& selected)
{
    auto* c = new QCalendarWidget;
    c->setDateRange(first, last);
    c->setSelectedDate(qBound(first, selected, last));
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setGridVisible(false);
    followLanguage(c);
    return c;
}

}  // namespace

DateRangePickerPanel::DateRangePickerPanel(const DateRangePickerRequest& request, QWidget* parent)
    : QWidget(parent), headline_(new QLabel)
{
    QDate first = request.first.isValid() ? request.first : QDate(1900, 1, 1);
    QDate last = request.last.isValid() ? request.last : QDate(2999, 12, 31);
    if (last < first)
        last = first;
    const QDate today = platform::clock().today();
    // Repairs the range before the bounds are applied. A missing or invalid start becomes today,
    // and an end that is invalid or earlier than the start becomes the start: 8 June to 3 June
    // turns into 8 June to 8 June.
    DateRange initial = request.initial.value_or(DateRange{today, today});
    if (!initial.start.isValid())
        initial.start = today;
    if (!initial.end.isValid() || initial.end < initial.start)
        initial.end = initial.start;

    start_ = calendar(first, last, initial.start);
    // The minimum is the date the start calendar really holds, which may differ from
    // `initial.start`. With `first` at 10 May and an initial range of 2 to 6 May, the start opens
    // at 10 May and the end is raised to 10 May too.
    end_ = calendar(start_->selectedDate(), last, initial.end);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::s20, AppSpacing::s18, AppSpacing::s20, AppSpacing::s16);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new Tr(request.title, AppText::overline()));
    headline_->setTextFormat(Qt::PlainText);
    applyTextStyle(headline_, AppText::panelTitle());
    column->addWidget(headline_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(AppSpacing::s16);
    grid->setVerticalSpacing(AppSpacing::s6);
    grid->addWidget(new Tr(u"Start date", AppText::label()), 0, 0);
    grid->addWidget(new Tr(u"End date", AppText::label()), 0, 1);
    grid->addWidget(start_, 1, 0);
    grid->addWidget(end_, 1, 1);
    column->addLayout(grid, 1);

    // The end follows the start: it can never be chosen before it.
    connect(start_, &QCalendarWidget::selectionChanged, this, [this] {
        // Raising the minimum makes QCalendarWidget move an earlier selection up to it: with 4 to
        // 9 July chosen, picking 12 July as the start also makes the end 12 July. `showChosen` has
        // to come after this, so that it reads the adjusted end.
        end_->setMinimumDate(start_->selectedDate());
        showChosen();
    });
    connect(end_, &QCalendarWidget::selectionChanged, this, [this] { showChosen(); });
    // The calendars got their first dates before the connections were made, so the headline needs
    // this first call.
    showChosen();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    buttons->addStretch(1);
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::ghost, AppButtonSize::md);
    cancel->setOnPressed([this] { closeOverlay(this); });
    auto* confirm = new AppButton(u"Apply", AppButtonVariant::primary, AppButtonSize::md);
    confirm->setOnPressed([this] { closeOverlay(this, chosen()); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    confirm_ = confirm;
    cancel_ = cancel;
}

DateRange DateRangePickerPanel::chosen() const
{
    return {start_->selectedDate(), end_->selectedDate()};
}

void DateRangePickerPanel::showChosen()
{
    const DateRange range = chosen();
    headline_->setText(formatDate(range.start) + QStringLiteral(" – ") + formatDate(range.end));
}

int DateRangePickerPanel::heightForWidth(int width) const
{
    return qMax(layout()->totalHeightForWidth(width), kMinHeight);
}

void DateRangePickerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::br);
}

QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget* context, DateRangePickerRequest request)
{
    // Without a layer to show it in, no panel is created and the answer is the same as a cancel.
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer)
        co_return std::nullopt;
    auto* panel = new DateRangePickerPanel(request);
    PanelRoute::Frame frame;
    frame.width = kWidth;
    frame.maxHeight = 560;
    frame.elevation = 8;
    frame.radius = AppRadius::br;
    auto* route = new PanelRoute(layer, dialogLook(QStringLiteral("Dismiss")), frame, panel);
    // The focus target is the start calendar, since its date limits what the end can be.
    route->setFocusTarget(panel->startCalendar());
    route->open();
    auto outcome = route->outcome();
    co_return overlayValue<DateRange>(co_await waitFor(outcome));
}
