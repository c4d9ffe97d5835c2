/*
 * Builds the reminder dialog and saves what it holds. open() puts the form into a route and gives
 * the form that route, which it later uses to place itself again and to tell whether it is still
 * shown. A press on Save validates the fields, makes a reminder from them and chosen_, and hands
 * it to the store. Success closes the dialog; a failure leaves it open with a message.
 */
#include "shell/reminder_form.h"

#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/date_picker_dialog.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/fields/money_field.h"
#include "ui/kit_tr.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/snack_bar.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_elevation.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// The dialog's own corners, rounder than the kit's dialogs.
constexpr qreal kRadius = 18;
constexpr int kSide = AppSpacing::s28;  // padding left and right of every row
constexpr int kBorder = 1;

// This and the next date bound what the date picker offers.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);

// A decimal number, optionally with an exponent: no digit grouping, no currency sign.
std::optional<double> readAmount(const QString& text)
{
    // Accepts "12", "12.", ".5" and "1e3"; refuses "1,200" and "₹ 5".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // toDouble refuses an overflow ("1e999"), which is not finite anyway.
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The party choice with a message under it: the kit's choice field validates nothing itself.
class PartyChoice final : public FormField {
public:
    PartyChoice(AppDropdown<QString>* dropdown, QWidget* parent = nullptr)
        : FormField(parent),
          dropdown_(dropdown),
          error_(new Tr(UiText(), AppText::caption().withColor(AppColors::danger)))
    {
        // Adding the dropdown and the message to this layout makes both children of this widget,
        // which then owns them.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(dropdown_);
        error_->setWordWrap(true);
        error_->setContentsMargins(0, FieldMetrics::helperGap, 0, 0);
        // A hidden widget takes no room in the layout, so the row grows only once a message shows.
        error_->hide();
        column->addWidget(error_);
    }

    // Derives the message, its visibility and the frame's error look from the one choice, so a run
    // with a party chosen also clears what an earlier run showed.
    std::optional<UiText> validate() override
    {
        // Shown as it stands, untranslated.
        message_ =
            dropdown_->value() ? std::nullopt : std::optional<UiText>(UiText::asIs(QStringLiteral("Select a party")));
        error_->setText(message_.value_or(UiText()));
        error_->setVisible(message_.has_value());
        dropdown_->frame()->setError(message_.has_value());
        return message_;
    }
    std::optional<UiText> error() const override { return message_; }

private:
    AppDropdown<QString>* dropdown_;
    Tr* error_;
    std::optional<UiText> message_;
};

// The centred route of the dialog.
class ReminderRoute final : public PanelRoute {
public:
    using PanelRoute::PanelRoute;

    // The dialog's height changed (a message appeared): place it again.
    void relayout() { layoutContent(progress()); }
};

FieldFrameLook dialogFieldLook()
{
    FieldFrameLook look;
    look.fill = AppColors::surfaceMuted;
    look.border = AppColors::border;
    look.radius = AppRadius::brLg;
    look.paddingX = AppSpacing::s16;
    look.paddingY = AppSpacing::s16;
    return look;
}

}  // namespace

// A window 400 wide gives 320; one 600 wide gives 420, as 520 is over the cap; one 60 wide gives 0
// rather than a negative width.
int ReminderForm::contentWidth(int windowWidth)
{
    return qBound(0, windowWidth - 80, maxContentWidth);
}

// Returns null for a missing store as well. The form must have its route before the route opens,
// because relayout and stillShown() depend on it.
std::shared_ptr<OverlayOutcome> ReminderForm::open(QWidget* context, std::shared_ptr<DemoStore> store)
{
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer || !store)
        return nullptr;
    auto* form = new ReminderForm(std::move(store));
    PanelRoute::Frame frame;
    // The panel keeps (80 - 56) / 2 px free on each side of the window, so its fields get the
    // window's width minus 80, up to 420.
    frame.width = maxContentWidth + 2 * kSide;
    // Agrees with contentWidth(): in a window 400 wide the margins of 12 leave a panel of 376, and
    // the padding of 28 on each side leaves 320 for the fields.
    frame.margin = (80 - 2 * kSide) / 2;
    frame.maxHeight = QWIDGETSIZE_MAX;
    frame.elevation = AppElevation::dialog;
    frame.radius = kRadius;
    auto* route = new ReminderRoute(layer, dialogLook(QStringLiteral("Dismiss")), frame, form);
    form->setRoute(route);
    route->open();
    return route->outcome();
}

ReminderForm::ReminderForm(std::shared_ptr<DemoStore> store, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      change_(std::make_shared<ChangeIntent>()),
      chosen_(platform::clock().now())
{
    auto* column = new QVBoxLayout(this);
    // Keeps the children off the border that paintEvent() draws. The rows' own side padding is
    // smaller by kBorder in return, so their content still starts kSide from the panel's edge.
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);

    title_ = new QWidget;
    auto* titleRow = new QHBoxLayout(title_);
    titleRow->setContentsMargins(kSide - kBorder, AppSpacing::s26 - kBorder, kSide - kBorder, 0);
    titleRow->setSpacing(AppSpacing::s12);
    titleRow->addWidget(new Glyph(AppIcon("notifications_none"), 22, AppColors::brand));
    auto* title = new Tr(u"Add reminder", AppText::panelTitle().withWeight(700));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    column->addWidget(title_);

    padded_ = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded_);
    paddedLayout->setContentsMargins(kSide - kBorder, AppSpacing::s22, kSide - kBorder, AppSpacing::s8);
    content_ = new QWidget;
    paddedLayout->addWidget(content_);
    // Only the fields scroll. The title and the buttons are outside this area and stay in view
    // when the window is too short for the whole form.
    auto* scroll = overlay_chrome::scrollArea(padded_);
    column->addWidget(scroll, 1);
    // A message under a field makes the dialog taller.
    padded_->installEventFilter(this);

    form_ = new FormScope(content_);
    auto* fields = new QVBoxLayout(content_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(AppSpacing::s14);

    // The dialog's own field messages stand untranslated, as given.
    parties_ = new AppDropdown<QString>;
    parties_->setLabel(u"Customer or supplier");
    parties_->frame()->setLook(dialogFieldLook());
    partyChoice_ = new PartyChoice(parties_);
    fields->addWidget(partyChoice_);
    fillParties();
    kit::onLanguageChanged(this, [this] { fillParties(); });

    amount_ = new AppTextField;
    amount_->setLabel(u"Amount");
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    // readAmount() decides first, so "abc", "0" and an empty field get the message below;
    // moneyFieldError() judges only text that already reads as a positive number. onSave() reads
    // the amount with the same function.
    amount_->setValidator([](const QString& text) -> std::optional<UiText> {
        if (readAmount(text))
            return moneyFieldError(text);
        return UiText::asIs(QStringLiteral("Enter an amount above zero"));
    });
    amount_->frame()->setLook(dialogFieldLook());
    fields->addWidget(amount_);

    note_ = new AppTextField;
    note_->setLabel(u"Note");
    note_->setLines(2, 2);
    note_->frame()->setLook(dialogFieldLook());
    fields->addWidget(note_);

    dateButton_ = new AppButton(UiText(), AppButtonVariant::secondary, AppButtonSize::md);
    dateButton_->setIcon(AppIcon("calendar_today"));
    const UiGuard<ReminderForm> self(this);
    dateButton_->setOnPressed(self.bind([](ReminderForm& form) { QCoro::connect(pickDate(&form), &form, [] {}); }));
    // Gives the button its first label, so it has to come after the button is made.
    setChosenDate(chosen_);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(dateButton_);
    dateRow->addStretch(1);
    fields->addLayout(dateRow);

    // The layout's spacing applies here anyway, so only the difference is added. It is negative,
    // which draws the note closer to the date row than the fields are to each other.
    fields->addSpacing(AppSpacing::s8 - fields->spacing());
    auto* quiet = new Tr(u"No SMS or notification will be sent.", AppText::caption());
    quiet->setWordWrap(true);
    fields->addWidget(quiet);

    buttons_ = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(kSide - kBorder, AppSpacing::s12, kSide - kBorder, AppSpacing::s24 - kBorder);
    buttonRow->setSpacing(AppSpacing::s4);
    buttonRow->addStretch(1);
    cancel_ = new AppButton(u"Cancel", AppButtonVariant::ghost, AppButtonSize::md);
    cancel_->setOnPressed(self.bind([](ReminderForm& form) { closeOverlay(&form); }));
    // Stays enabled while a save runs: the store refuses a second change and says so.
    save_ = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md);
    save_->setOnPressed(self.bind([](ReminderForm& form) { form.onSave(); }));
    buttonRow->addWidget(cancel_);
    buttonRow->addWidget(save_);
    column->addWidget(buttons_);
}

std::optional<QString> ReminderForm::partyError() const
{
    return partyChoice_->errorText();
}

void ReminderForm::fillParties()
{
    // Customers, then suppliers, as the store keeps them; each item stands for the party's id.
    std::vector<std::optional<QString>> ids;
    QHash<QString, QString> names;
    for (const PartyPtr& party : store_->parties()) {
        ids.emplace_back(party->id);
        names.insert(party->id, party->name);
    }
    // The label function holds its own copy of the names and no pointer to the form or the store.
    // A name changed in the store shows only after the next fill; no choice, or an unknown id,
    // gives an empty label.
    parties_->setItems(std::move(ids), [names](const std::optional<QString>& id) {
        return UiText::asIs(id ? names.value(*id) : QString());
    });
}

// Changes the date and the button's label together, so what is shown is the day that gets saved. 5
// March 2025 reads "5/3/2025".
void ReminderForm::setChosenDate(const QDateTime& date)
{
    chosen_ = date;
    dateButton_->setLabel(UiText::asIs(date.date().toString(QStringLiteral("d/M/yyyy"))));
}

bool ReminderForm::stillShown() const
{
    // False before a route is set, while it closes and after it is destroyed, when the QPointer
    // turns null.
    return route_ && !route_->isClosing();
}

// Adds up the column's three parts and the border, so a row added to the column in the constructor
// must be counted here too. The fields are measured through padded_, not the scroll area, which
// gives their full height without scrolling.
int ReminderForm::heightForWidth(int width) const
{
    const int inner = qMax(0, width - 2 * kBorder);
    QLayout* body = padded_->layout();
    // Wrapping texts get taller as the width shrinks, so the height has to be asked for at this
    // width; the total includes the layout's margins.
    const int content = body->hasHeightForWidth() ? body->totalHeightForWidth(inner) : body->totalSizeHint().height();
    const int titleHeight = title_->layout()->hasHeightForWidth() ? title_->layout()->totalHeightForWidth(inner)
                                                                  : title_->sizeHint().height();
    return 2 * kBorder + titleHeight + content + buttons_->sizeHint().height();
}

void ReminderForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, kRadius);
}

bool ReminderForm::eventFilter(QObject* watched, QEvent* event)
{
    // Qt posts this event when the layout inside padded_ becomes invalid, for instance when a
    // field's message appears or goes.
    if (watched == padded_ && event->type() == QEvent::LayoutRequest) {
        // Waits for the next turn of the event loop, so that padded_ handles the request before
        // the dialog is measured again. With the form as context, the call is dropped if the form
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // The cast holds because open() is the one place that sets the route, and it makes a
            // ReminderRoute.
            if (route_)
                static_cast<ReminderRoute*>(route_.data())->relayout();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ReminderForm::onSave()
{
    // Every field shows its message at once; nothing is sent while one shows.
    if (!form_->validate())
        return;
    // Both values are read again and tested, since they are dereferenced below.
    const std::optional<QString> party = parties_->value();
    const std::optional<double> amount = readAmount(amount_->text());
    if (!party || !amount)
        return;
    // The reminder carries the parsed number, while the input below carries the amount as typed:
    // "1e3" is 1000 in one and "1e3" in the other.
    auto reminder =
        std::make_shared<DemoReminder>(chosen_, store_->nextId(), note_->text().trimmed(), *party, *amount, false);
    // Not exclusive: a second press reaches the store, which refuses a second change and says so.
    // A result that arrives after the dialog closed shows nothing.
    const QJsonObject input{{QStringLiteral("party"), *party},
                            {QStringLiteral("at"), json::writeDate(chosen_)},
                            {QStringLiteral("amount"), amount_->text().trimmed()},
                            {QStringLiteral("note"), reminder->message}};
    // The task holds the store, the reminder, the input and the change intent itself, not the
    // form. Each press passes the same change_, which is how a repeated save is recognised.
    runUiAction(this,
                [store = store_, reminder, input, change = change_]() -> QCoro::Task<> {
                    auto saving = resend::saveNewReminder(store, reminder, input, change);
                    co_await std::move(saving);
                },
                {.exclusive = false,
                 .onFailure =
                     [this](const std::exception& failure) {
                         // The dialog stays open with its fields untouched, so the user can press
                         // Save again.
                         if (stillShown())
                             // A local precondition's message is an English text; one made in
                             // the language has no row and passes through as it is.
                             showSnackBar(this, UiText(failureText(failure)));
                     },
                 .onSuccess =
                     [this] {
                         if (stillShown())
                             closeOverlay(this);
                     }});
}

// Static, with a guard in place of `this`, because the form can be destroyed while the picker is
// open. The form is used freely up to the wait and must be tested after it.
QCoro::Task<> ReminderForm::pickDate(UiGuard<ReminderForm> form)
{
    DatePickerRequest request;
    request.initial = form->chosen_.date();
    request.first = kFirstDay;
    request.last = kLastDay;
    auto picking = showDatePicker(form.get(), request);
    const std::optional<QDate> picked = co_await std::move(picking);
    // Cancelling keeps the choice; a picked day counts from its midnight.
    if (!form || !picked)
        co_return;
    form->setChosenDate(QDateTime(*picked, QTime(0, 0)));
}
