/*
 * Builds a calendar panel and shows it in an overlay, as a coroutine that resumes once the overlay
 * has an outcome. The buttons and the calendar's own activation end the panel through
 * `closeOverlay`, with a date or without one. `overlayValue` then makes that outcome the optional
 * date the caller receives. Until then the headline follows the calendar's selection.
 */
#include "ui/fields/date_picker_dialog.h"

#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/fields/calendar_language.h"
#include "ui/fields/field_style.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DatePickerPanel::DatePickerPanel(const DatePickerRequest& request, QWidget* parent)
    : QWidget(parent), calendar_(new QCalendarWidget), headline_(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);

    auto* help = new Tr(u"Select date", AppText::overline());
    column->addWidget(help);
    headline_->setTextFormat(Qt::PlainText);
    applyTextStyle(headline_, AppText::panelTitle());
    column->addWidget(headline_);

    // An invalid bound counts as not given and gets a wide default. Bounds the wrong way round
    // shrink to the single day `first`: 10 May to 3 May leaves only 10 May. This also keeps
    // `qBound` below valid, as it needs a minimum not above its maximum.
    QDate first = request.first.isValid() ? request.first : QDate(1900, 1, 1);
    QDate last = request.last.isValid() ? request.last : QDate(2999, 12, 31);
    if (last < first)
        last = first;
    calendar_->setDateRange(first, last);
    // A value outside the bounds opens at the nearest bound instead of failing.
    const QDate initial = request.initial.isValid() ? qBound(first, request.initial, last) : first;
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    followLanguage(calendar_);
    column->addWidget(calendar_, 1);
    // Written once by hand, because the initial date was selected before the signal is connected.
    headline_->setText(formatDate(initial));
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { headline_->setText(formatDate(calendar_->selectedDate())); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::ghost, AppButtonSize::md);
    cancel->setOnPressed([this] { closeOverlay(this); });
    auto* confirm = new AppButton(u"OK", AppButtonVariant::primary, AppButtonSize::md);
    confirm->setOnPressed([this] { closeOverlay(this, calendar_->selectedDate()); });
    // A double-click or Enter on a day confirms it.
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& date) { closeOverlay(this, date); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    confirm_ = confirm;
    cancel_ = cancel;
}

int DatePickerPanel::heightForWidth(int width) const
{
    // The panel asks for at least 380, even when its layout would be content with less.
    return qMax(layout()->totalHeightForWidth(width), 380);
}

void DatePickerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, 8);
}

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, DatePickerRequest request)
{
    // With no context or no layer there is nowhere to show the panel, and the caller gets the same
    // empty result as after a cancel.
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer)
        co_return std::nullopt;
    auto* panel = new DatePickerPanel(request);
    PanelRoute::Frame frame;
    frame.width = 340;
    frame.maxHeight = 520;
    frame.elevation = 8;
    frame.radius = 8;
    auto* route = new PanelRoute(layer, dialogLook(QStringLiteral("Dismiss")), frame, panel);
    route->setFocusTarget(panel->calendar());
    route->open();
    // The outcome sits in a local, which lives in the coroutine's frame and so lasts through the
    // wait.
    auto outcome = route->outcome();
    const std::optional<QDate> picked = overlayValue<QDate>(co_await waitFor(outcome));
    co_return picked;
}
