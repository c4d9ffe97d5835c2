/*
 * Shows one reminder in a side sheet: a body with its message, schedule, contact and activity, and
 * a bar with the actions its status allows. Both keep the reminder's id and read the record again
 * whenever DemoStore reports a change, so the result of a press reaches the screen through the
 * store and not through the handler that was pressed. The body is built first; the bar holds a
 * QPointer to it and passes it the focus when its own buttons are replaced. Handlers capture
 * QPointers and shared records, because a flow can outlast the button, and even the sheet, that
 * started it.
 */
#include "features/reminders/reminder_detail.h"

#include "core/detached_task.h"
#include "features/common/share_dialog.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/flow_layout.h"
#include "ui/focus_rule.h"
#include "ui/fields/field_style.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"
#include "ui/widget_slot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace reminders {
namespace {

// kMark is both the width of the timeline's mark column and the size of its circle, and paintEvent
// derives the connecting line from it. kMarkIcon is the icon inside the circle, kLabelWidth the
// label column of the schedule rows.
constexpr int kMark = 30;
constexpr qreal kMarkIcon = 15;
constexpr int kLabelWidth = 130;

// The circle of one event and the line from it down to the next row.
class TimelineMark final : public QWidget {
public:
    TimelineMark(const TimelineEvent& event, bool last, QWidget* parent = nullptr)
        : QWidget(parent), event_(event), last_(last)
    {
        setFixedWidth(kMark);
        // Only a minimum: the row's layout stretches the mark to the height of the texts beside
        // it, and the connecting line fills what is gained.
        setMinimumHeight(kMark);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = event_.color;
        if (!last_) {
            QColor line = event_.done ? color : AppColors::border;
            if (event_.done)
                line.setAlphaF(0.3);
            // The line is 2 px wide, centred under the circle, with 4 px free at each end. A mark
            // 50 px high gives x 14, top 34 and length 50 - 30 - 8 = 12, ending at 46. At the
            // minimum height of 30 the length would be -8, so it is held at 0.
            painter.fillRect(QRectF(kMark / 2.0 - 1, kMark + 4, 2, qMax(0, height() - kMark - 8)), line);
        }
        // A done event is drawn in its own colour: a faint fill, a stronger outline and a full
        // icon. One that is not done takes palette colours throughout, and its own colour is not
        // used.
        QColor fill = color;
        fill.setAlphaF(0.12);
        QColor border = color;
        border.setAlphaF(0.4);
        painter.setPen(QPen(event_.done ? border : AppColors::border, 1));
        painter.setBrush(event_.done ? fill : AppColors::surfaceMuted);
        // The 1 px pen is centred on the outline, so the circle is set in by half a pixel: it runs
        // from 0.5 to 29.5 and its stroke covers exactly 0 to 30, with nothing clipped at the
        // widget's edge.
        const QRectF circle(0.5, 0.5, kMark - 1, kMark - 1);
        painter.drawEllipse(circle);
        icons::paint(painter, circle, event_.icon, kMarkIcon, event_.done ? color : AppColors::faint);
    }

private:
    TimelineEvent event_;
    bool last_;
};

QWidget* badgeWrap(const QList<QWidget*>& badges)
{
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s4, wrap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* badge : badges)
        flow->addWidget(badge);
    return wrap;
}

StatusBadge* badge(const UiText& label, BadgeTone tone, const QString& name)
{
    auto* b = new StatusBadge(label, tone);
    b->setObjectName(name);
    return b;
}

// Anything but a supplier is labelled Customer, a missing party included; buildContent therefore
// adds the header's kind badge only when there is a party.
UiText kindLabel(const PartyPtr& party)
{
    return party && party->kind == PartyKind::supplier ? UiText(u"Supplier") : UiText(u"Customer");
}

// Shares the text the message card shows, with the same fallback to the title. For the recipient
// "Corner Shop", an empty message and the title "Payment due" it gives "Reminder for Corner Shop:
// Payment due".
void shareReminder(QWidget* from, const QString& recipient, const ReminderMeta& meta)
{
    const QString message = meta.message.isEmpty() ? meta.title : meta.message;
    ShareRequest share{.title = UiText(u"Share Reminder"),
                       .subtitle = UiText::asIs(recipient),
                       .text = QStringLiteral("Reminder for ") + recipient + QStringLiteral(": ") + message};
    runDetached(showShareDialog(from, std::move(share)), QStringLiteral("share reminder"));
}

}  // namespace

// The rows are made once and never updated: shown() fixes each text in the language of the moment.
// A changed reminder or language gets a new Timeline, made by buildContent.
Timeline::Timeline(QList<TimelineEvent> events, QWidget* parent) : QWidget(parent), events_(std::move(events))
{
    setObjectName(QStringLiteral("reminderTimeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < events_.size(); ++i) {
        const TimelineEvent& event = events_[i];
        const bool last = i == events_.size() - 1;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        // The gap under a row belongs to it, so its line reaches the next circle.
        line->setContentsMargins(0, 0, 0, last ? 0 : AppSpacing::s16);
        line->setSpacing(AppSpacing::s12);
        line->addWidget(new TimelineMark(event, last));
        auto* texts = new QVBoxLayout;
        // The 5 px on top lower the title towards the middle of the circle beside it. The stretch
        // at the end of the column keeps the texts at the top when the mark is the taller of the
        // two.
        texts->setContentsMargins(0, 5, 0, 0);
        texts->setSpacing(2);
        QLabel* title = wrappedTextLabel(
            event.title.shown(), AppText::bodyStrong().withColor(event.done ? AppColors::ink : AppColors::muted));
        title->setObjectName(QStringLiteral("timelineTitle"));
        texts->addWidget(title);
        texts->addWidget(wrappedTextLabel(event.subtitle.shown(), AppText::caption()));
        texts->addStretch(1);
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
}

ReminderDetailBody::ReminderDetailBody(std::shared_ptr<DemoStore> store, QString reminderId, OpenLedger openLedger,
                                       QWidget* parent)
    : QWidget(parent), store_(std::move(store)), id_(std::move(reminderId)), openLedger_(std::move(openLedger))
{
    setObjectName(QStringLiteral("reminderDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The slot stays for the widget's whole life and only its content is exchanged; the stretch
    // after it keeps short content at the top.
    slot_ = new QWidget;
    auto* slotLayout = new QVBoxLayout(slot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slot_);
    column->addStretch(1);
    connect(store_.get(), &DemoStore::changed, this, &ReminderDetailBody::refresh);
    // The content's texts are partly fixed when it is built, so a new language is met with the
    // same full rebuild as a change in the store.
    retranslate(this, [this] { refresh(); });
}

void ReminderDetailBody::refresh()
{
    // The control with the focus goes with the old content: its like in the new one takes it, else
    // the first control, so that it never falls to the sheet's main action.
    QWidget* focused = QApplication::focusWidget();
    // Has to be found out before the swap, while the old content is still in place. With no
    // content yet it is false, and the first build leaves the focus where it is.
    const bool hadFocus = content_ && focused && content_->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    const ReminderPtr reminder = reminderById(store_->reminders(), id_);
    found_ = reminder != nullptr;
    if (reminder) {
        content_ = buildContent(reminder);
    } else {
        auto* gone = new EmptyState(u"Reminder not found.", AppIcon("alarm_off"));
        gone->setObjectName(QStringLiteral("reminderDetailGone"));
        gone->setMessage(u"It may have been deleted.");
        content_ = gone;
    }
    setSlotWidget(slot_, content_);
    content_->show();  // now, not on the layout's later turn: a hidden control takes no focus
    // A focus outside the content, in the bar or in a dialog above the sheet, is not taken away by
    // a rebuild.
    if (!hadFocus)
        return;
    // Old and new controls are matched by object name alone: with the focus on
    // "reminderDetailCall", the new Call button gets it. If the reminder has been deleted, the
    // empty state has no such child and firstControl decides.
    QWidget* like = focusedName.isEmpty() ? nullptr : content_->findChild<QWidget*>(focusedName);
    focus_rule::give(like && like->isEnabled() ? like : firstControl());
}

// Falls back to the content itself when it has no tab stop, as the empty state may not. The
// pointer is good only until the next refresh, so use it at once or hold it in a QPointer, as
// sendReminderFlow does.
QWidget* ReminderDetailBody::firstControl() const
{
    const QList<QWidget*> stops = focus_rule::tabStops(content_);
    return stops.isEmpty() ? content_ : stops.first();
}

// Builds a complete new tree without a parent; refresh puts it in the slot, which gives it one.
// The handlers keep the reminder and party of this build, and stay current because each change in
// the store brings a new build with new handlers.
QWidget* ReminderDetailBody::buildContent(const ReminderPtr& reminder)
{
    const ReminderMeta meta = ReminderService::metaFor(*reminder);
    const PartyPtr party = store_->partyFor(reminder->partyId);
    const QString name = recipientName(party, meta);
    // The flows get the body as their context, not the pressed button, so a rebuild in the middle
    // of a flow does not cut it off. The handlers still check it first, as the body can go too.
    const QPointer<ReminderDetailBody> self(this);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: who it is for, and its status, type and party kind.
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::s14);
    header->addWidget(new AvatarInitials(name, 52), 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(AppSpacing::s4);
    QLabel* nameLabel = wrappedTextLabel(name, AppText::pageTitle());
    nameLabel->setObjectName(QStringLiteral("reminderDetailName"));
    heading->addWidget(nameLabel);
    StatusBadge* status =
        badge(reminderStatusLabel(meta), reminderStatusTone(meta), QStringLiteral("reminderDetailStatus"));
    status->setDot(true);
    StatusBadge* type =
        badge(UiText(reminderTypeLabel(meta.type)), BadgeTone::neutral, QStringLiteral("reminderDetailType"));
    type->setIcon(AppIcon::named(reminderTypeIcon(meta.type)));
    QList<QWidget*> badges{status, type};
    if (party)
        badges.append(badge(kindLabel(party), BadgeTone::neutral, QStringLiteral("reminderDetailKind")));
    heading->addWidget(badgeWrap(badges));
    header->addLayout(heading, 1);
    column->addLayout(header);

    // The message card.
    column->addSpacing(AppSpacing::s20);
    auto* messageBox = new QWidget;
    auto* message = new QVBoxLayout(messageBox);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(AppSpacing::s6);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(new Tr(u"MESSAGE", AppText::overline()), 1);
    auto* share = new AppIconButton(AppIcon("share"), 28);
    // In this content an object name does more than label: refresh uses it to find the control
    // that takes over the focus. Keep it unique here and the same from build to build.
    share->setObjectName(QStringLiteral("reminderDetailShare"));
    share->setTooltip(u"Share");
    share->setOnPressed([self, name, meta] {
        if (self)
            shareReminder(self, name, meta);
    });
    captionRow->addWidget(share);
    message->addLayout(captionRow);
    message->addWidget(wrappedTextLabel(meta.title, AppText::sectionTitle()));
    // With an empty message the title stands in, here and in shareReminder, so that what is shared
    // matches what is read.
    QLabel* text =
        wrappedTextLabel(meta.message.isEmpty() ? meta.title : meta.message, AppText::body().withColor(AppColors::ink));
    text->setObjectName(QStringLiteral("reminderDetailMessage"));
    message->addWidget(text);
    if (meta.status == ReminderStatus::pending) {
        // The layout puts its own s6 between the text and the due row anyway, so only the
        // difference is added and the whole gap comes to s10.
        message->addSpacing(AppSpacing::s10 - message->spacing());
        StatusBadge* due =
            badge(dueBadgeText(meta.scheduledAt), reminderStatusTone(meta), QStringLiteral("reminderDetailDue"));
        // The stretch takes up the rest of the row, so the badge keeps its natural width.
        auto* dueRow = new QHBoxLayout;
        dueRow->addWidget(due);
        dueRow->addStretch(1);
        message->addLayout(dueRow);
    }
    auto* messageCard = new AppCard(messageBox);
    messageCard->setColor(AppColors::surface);
    column->addWidget(messageCard);

    // The schedule.
    column->addSpacing(AppSpacing::s14);
    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(AppSpacing::s10);
    auto addRow = [rowsColumn](const UiText& label, const UiText& value, const QString& objectName) {
        auto* row = new DetailRow(label, value, kLabelWidth);
        row->setObjectName(objectName);
        rowsColumn->addWidget(row);
    };
    addRow(u"Scheduled for", UiText::asIs(fmtDateTime(meta.scheduledAt)), QStringLiteral("detailScheduled"));
    addRow(party && party->kind == PartyKind::supplier ? UiText(u"Supplier") : UiText(u"Party"), UiText::asIs(name),
           QStringLiteral("detailParty"));
    addRow(u"Channel", UiText(reminderChannelLabel(meta.channel)), QStringLiteral("detailChannel"));
    addRow(u"Frequency", frequencyText(meta), QStringLiteral("detailFrequency"));
    // Rows appear in the order of these calls, and a row that is left out leaves no gap. An amount
    // of zero gets none.
    if (reminder->amount > 0)
        addRow(u"Amount due", UiText::asIs(formatMoney(reminder->amount)), QStringLiteral("detailAmount"));
    // The internal note the shop typed, never the message that was sent.
    if (!meta.note.trimmed().isEmpty())
        addRow(u"Note", UiText::asIs(meta.note.trimmed()), QStringLiteral("detailNote"));
    // sentAt is optional and may be read only behind this check.
    if (meta.sentAt)
        addRow(u"Sent at", UiText::asIs(fmtDateTime(*meta.sentAt)), QStringLiteral("detailSentAt"));
    column->addWidget(new AppPanel(u"Schedule details", rows));

    // The contact and what can be done with it.
    column->addSpacing(AppSpacing::s14);
    auto* contact = new QWidget;
    auto* contactColumn = new QVBoxLayout(contact);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(AppSpacing::s14);
    auto* who = new QHBoxLayout;
    who->setSpacing(AppSpacing::s12);
    who->addWidget(new AvatarInitials(name, 44));
    auto* whoText = new QVBoxLayout;
    whoText->setSpacing(2);
    whoText->addWidget(wrappedTextLabel(name, AppText::sectionTitle()));
    const bool phone = party && !party->phone.isEmpty();
    QLabel* line = wrappedTextLabel(phone ? party->phone : kindLabel(party).shown(), AppText::caption());
    line->setObjectName(QStringLiteral("reminderDetailContactLine"));
    whoText->addWidget(line);
    who->addLayout(whoText, 1);
    contactColumn->addLayout(who);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    auto* whatsapp = new AppButton(u"WhatsApp", AppButtonVariant::secondary, AppButtonSize::md);
    whatsapp->setObjectName(QStringLiteral("reminderDetailWhatsApp"));
    whatsapp->setIcon(AppIcon("chat"));
    // firstControl is asked for at the press, not at the build. It names where the focus goes once
    // the send is confirmed; if a rebuild destroys that control while the dialog is open, the
    // flow's QPointer is null and the step is skipped.
    whatsapp->setOnPressed([self, store = store_, reminder] {
        if (self)
            runDetached(sendReminderFlow(self, store, reminder, self->firstControl()), QStringLiteral("send reminder"));
    });
    auto* call = new AppButton(u"Call", AppButtonVariant::secondary, AppButtonSize::md);
    call->setObjectName(QStringLiteral("reminderDetailCall"));
    call->setIcon(AppIcon("phone"));
    // party may be null here; callPartyFlow then answers with its toast about the missing number.
    call->setOnPressed([self, party] {
        if (self)
            runDetached(callPartyFlow(self, party), QStringLiteral("call party"));
    });
    auto* ledger = new AppButton(u"Ledger", AppButtonVariant::secondary, AppButtonSize::md);
    ledger->setObjectName(QStringLiteral("reminderDetailLedger"));
    ledger->setIcon(AppIcon("account_balance_wallet"));
    ledger->setOnPressed([self, party] {
        if (!self)
            return;
        // The button stays enabled without a party, so that the press can explain why there is no
        // ledger to open.
        if (!party) {
            AppToast::info(self, u"This reminder is not linked to a customer or supplier.", u"No party linked");
            return;
        }
        // The callback is optional. The one that showReminderDetail passes in closes the sheet
        // before it goes to the ledger, so nothing here should rely on the sheet afterwards.
        if (self->openLedger_)
            self->openLedger_(party->id);
    });
    for (AppButton* button : {whatsapp, call, ledger}) {
        button->setFullWidth(true);
        // Equal stretch shares the row's width evenly among the buttons, whatever the length of
        // their labels.
        buttons->addWidget(button, 1);
    }
    contactColumn->addLayout(buttons);
    column->addWidget(new AppPanel(u"Contact", contact));

    column->addSpacing(AppSpacing::s14);
    column->addWidget(new AppPanel(u"Activity", new Timeline(timelineEvents(meta))));
    return content;
}

// detail is the body of the same sheet, watched and not owned; it is needed only as a place for
// the focus.
ReminderDetailBar::ReminderDetailBar(std::shared_ptr<DemoStore> store, QString reminderId,
                                     QPointer<ReminderDetailBody> detail, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), id_(std::move(reminderId)), detail_(std::move(detail))
{
    setObjectName(QStringLiteral("reminderDetailBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty first row, so that refresh always has an old row to hide and delete and needs no
    // special case for its first run.
    row_ = new QWidget;
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(AppSpacing::s8);
    layout->addWidget(row_);
    // Qt calls slots in the order they were connected. The body is built first, so it has already
    // rebuilt itself when this refresh runs, and detailControl finds a control of the new content.
    connect(store_.get(), &DemoStore::changed, this, &ReminderDetailBar::refresh);
    refresh();
}

void ReminderDetailBar::refresh()
{
    // A fresh row each time: the old one (maybe running the press that changed the store) goes
    // with the next turn of the event loop.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppSpacing::s8);
    // buttons_ speaks only for the newest row. Pointers kept from the old one would dangle once
    // that row is deleted.
    buttons_.clear();
    const QPointer<ReminderDetailBar> self(this);
    const ReminderPtr reminder = reminderById(store_->reminders(), id_);
    // The reminder can be deleted while the sheet is open. No action makes sense then, so the bar
    // offers only Close.
    if (!reminder) {
        auto* close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
        close->setObjectName(QStringLiteral("reminderDetailClose"));
        close->setOnPressed([self] {
            if (self)
                closeOverlay(self);
        });
        buttons_.append(close);
    } else {
        const ReminderMeta meta = ReminderService::metaFor(*reminder);
        // The handlers share ownership of the store, so a flow still running after the bar has
        // gone keeps a valid one.
        const std::shared_ptr<DemoStore> store = store_;
        auto* remove = new AppIconButton(AppIcon("delete_outline"), 36);
        remove->setObjectName(QStringLiteral("reminderDetailDelete"));
        remove->setTooltip(u"Delete reminder");
        remove->setColor(AppColors::danger);
        remove->setOnPressed([self, store, reminder] {
            if (!self)
                return;
            // The bar is the connection's context, so the callback is dropped if the bar dies
            // first. The sheet may also have been closed by hand while the deletion ran;
            // inOpenOverlay keeps it from being closed a second time.
            QCoro::connect(deleteReminderFlow(self, store, reminder), self.data(), [self](bool deleted) {
                if (deleted && self && inOpenOverlay(self))
                    closeOverlay(self);
            });
        });
        auto* edit = new AppIconButton(AppIcon("edit"), 36);
        edit->setObjectName(QStringLiteral("reminderDetailEdit"));
        edit->setTooltip(u"Edit reminder");
        edit->setOnPressed([self, store, reminder] {
            if (self)
                runDetached(showReminderForm(self, store, reminder), QStringLiteral("edit reminder"));
        });
        // The order in buttons_ is the order in the row: delete and edit come first, then what the
        // status adds below.
        buttons_ << remove << edit;
        // Capturing by reference is sound only because addButton is called within this branch.
        // send and markDone below live on inside the buttons and so capture by value.
        auto addButton = [&](const UiText& label, AppButtonVariant variant, std::optional<AppIcon> icon,
                             const QString& name, std::function<void()> onPressed) {
            auto* button = new AppButton(label, variant, AppButtonSize::md);
            button->setObjectName(name);
            button->setIcon(icon);
            button->setOnPressed(std::move(onPressed));
            buttons_.append(button);
        };
        // Shared by pending, sent and failed reminders, with only the label changing. The focus is
        // to go to the body, because the pressed button is replaced as soon as the store reports
        // the send.
        auto send = [self, store, reminder] {
            if (self)
                runDetached(sendReminderFlow(self, store, reminder, self->detailControl()),
                            QStringLiteral("send reminder"));
        };
        auto markDone = [self, store, reminder] {
            if (self)
                runDetached(markReminderDoneFlow(self, store, reminder), QStringLiteral("mark reminder done"));
        };
        const std::optional<AppIcon> channelIcon = AppIcon::named(reminderChannelIcon(meta.channel));
        // A pending or sent reminder can be marked done or sent, a failed one only sent again, a
        // cancelled one only reopened. So a pending reminder has four buttons with delete and
        // edit, a failed one three. There is no default: a status added later would show delete
        // and edit alone until it gets a case here.
        switch (meta.status) {
        case ReminderStatus::cancelled:
            // Reopening starts at once, without the confirmation that marking done and deleting
            // ask for.
            addButton(u"Reopen", AppButtonVariant::primary, AppIcon("undo"), QStringLiteral("reminderDetailReopen"),
                      [self, store, reminder] {
                          if (self)
                              // A status set from the reminder's version: never made twice.
                              runUiAction(self, [store, reminder] {
                                  return ReminderService::reopen(store, reminder, std::make_shared<ChangeIntent>());
                              });
                      });
            break;
        case ReminderStatus::pending:
            addButton(u"Mark as Done", AppButtonVariant::secondary, AppIcon("task"),
                      QStringLiteral("reminderDetailMarkDone"), markDone);
            addButton(u"Send Reminder Now", AppButtonVariant::primary, channelIcon,
                      QStringLiteral("reminderDetailSend"), send);
            break;
        case ReminderStatus::sent:
            addButton(u"Mark as Done", AppButtonVariant::secondary, AppIcon("task"),
                      QStringLiteral("reminderDetailMarkDone"), markDone);
            addButton(u"Resend", AppButtonVariant::primary, channelIcon, QStringLiteral("reminderDetailSend"), send);
            break;
        case ReminderStatus::failed:
            addButton(u"Retry Send", AppButtonVariant::primary, channelIcon, QStringLiteral("reminderDetailSend"),
                      send);
            break;
        }
    }
    for (QWidget* button : buttons_)
        line->addWidget(button);
    // The focus leaves the old row for the detail before the row goes.
    QWidget* focused = QApplication::focusWidget();
    // Only a focus inside the old row is moved; anywhere else it is left alone.
    if (focused && row_->isAncestorOf(focused))
        focus_rule::give(detailControl());
    // deleteLater leaves the old row in place until the event loop runs again, so it is hidden
    // now, or both rows would show side by side until then.
    row_->hide();
    row_->deleteLater();
    layout()->addWidget(row);
    row_ = row;
}

// Null once the body is gone; sendReminderFlow takes that as no control to move the focus to.
QWidget* ReminderDetailBar::detailControl() const
{
    return detail_ ? detail_->firstControl() : nullptr;
}

// An unknown id is refused before the sheet opens; a reminder deleted later is handled inside it
// by the body and the bar. The task ends when the sheet is closed.
QCoro::Task<> showReminderDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString reminderId,
                                 OpenLedger onOpenLedger)
{
    if (!store)
        co_return;
    if (!reminderById(store->reminders(), reminderId)) {
        AppToast::error(context, u"Reminder not found.");
        co_return;
    }
    SideSheetOptions options;
    options.subtitle = UiText(u"Details and activity");
    // The two builders below run later and apart from each other, so they share this holder: the
    // body's builder fills it and the actions' builder reads it. In the reverse order the bar
    // would copy a null pointer and never find a control for the focus.
    auto detail = std::make_shared<QPointer<ReminderDetailBody>>();
    // The sheet builds its body before its actions.
    options.actionsBuilder = [store, reminderId, detail](QWidget*) {
        return QList<QWidget*>{new ReminderDetailBar(store, reminderId, *detail)};
    };
    auto body = [store, reminderId, onOpenLedger, detail](QWidget* sheet) -> QWidget* {
        // The sheet closes first; the workspace then shows the party's ledger.
        OpenLedger openLedger = [sheet = QPointer<QWidget>(sheet), onOpenLedger](const QString& partyId) {
            if (sheet)
                closeOverlay(sheet);
            if (onOpenLedger)
                onOpenLedger(partyId);
        };
        auto* built = new ReminderDetailBody(store, reminderId, std::move(openLedger));
        *detail = built;
        return built;
    };
    co_await showSideSheet<bool>(context, std::move(body), UiText(u"Reminder"), AppSizes::sheet560, std::move(options));
}

}  // namespace reminders
