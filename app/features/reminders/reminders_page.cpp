/*
 * Builds the reminders section's widgets once and afterwards only refills them. The tabs, the key
 * figures, the type filter and the search write into filters_ and then call refresh, which
 * recomputes lists_ from the store and hands the results to the cards, tabs and table. Buttons and
 * row actions start work that outlives the click and do not touch lists_ themselves; what they
 * change comes back through the store's changed signal, which runs the same refresh.
 */
#include "features/reminders/reminders_page.h"

#include "core/detached_task.h"
#include "features/payments/payments.h"
#include "features/reminders/reminders_table.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/list_card.h"
#include "ui/kpi_row.h"
#include "ui/page_header.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace reminders {
namespace {

constexpr int kSearchWidth = 260;

// The page keeps no sheet open, so whether the reminder went matters to nobody here.
QCoro::Task<> deleteFromPage(QWidget* page, std::shared_ptr<DemoStore> store, ReminderPtr reminder)
{
    // Drops the flow's bool result, giving a plain task to run detached. The store and the
    // reminder are taken by value, so the coroutine owns them while it is suspended.
    co_await deleteReminderFlow(page, std::move(store), std::move(reminder));
}

}  // namespace

RemindersPage::RemindersPage(std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug, OpenLedger onOpenLedger,
                             QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      openSectionSlug_(std::move(openSectionSlug)),
      onOpenLedger_(std::move(onOpenLedger))
{
    setObjectName(QStringLiteral("section-reminders"));
    // The callbacks bound through this guard receive the page as a parameter instead of capturing
    // `this`.
    const UiGuard<RemindersPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new PageHeader(u"Reminders");
    header->setSubtitle(u"Plan follow-ups and track delivery through your selected channel.");
    request_ = new AppButton(u"Request payment", AppButtonVariant::secondary, AppButtonSize::md);
    request_->setObjectName(QStringLiteral("remindersRequest"));
    request_->setIcon(AppIcon("qr_code_2"));
    request_->setOnPressed(self.bind([](RemindersPage& page) {
        runDetached(showCollectPayment(&page, page.store_), QStringLiteral("collect payment"));
    }));
    bulk_ = new AppButton(u"Bulk reminders", AppButtonVariant::secondary, AppButtonSize::md);
    bulk_->setObjectName(QStringLiteral("remindersBulk"));
    bulk_->setIcon(AppIcon("campaign"));
    bulk_->setOnPressed(self.bind([](RemindersPage& page) {
        runDetached(showBulkReminderSheet(&page, page.store_, page.openSectionSlug_), QStringLiteral("bulk reminders"));
    }));
    schedule_ = new AppButton(u"Schedule payment", AppButtonVariant::secondary, AppButtonSize::md);
    schedule_->setObjectName(QStringLiteral("remindersSchedule"));
    schedule_->setIcon(AppIcon("calendar_today"));
    schedule_->setOnPressed(self.bind([](RemindersPage& page) {
        runDetached(showSchedulePayment(&page, page.store_, page.openSectionSlug_), QStringLiteral("schedule payment"));
    }));
    new_ = new AppButton(u"New reminder", AppButtonVariant::primary, AppButtonSize::md);
    new_->setObjectName(QStringLiteral("remindersNew"));
    new_->setIcon(AppIcon("add_alarm"));
    new_->setOnPressed(self.bind([](RemindersPage& page) { page.openNew(); }));
    header->setActions({request_, bulk_, schedule_, new_});
    column->addWidget(header);

    column->addSpacing(AppSpacing::s20);
    auto* kpis = new KpiRow({{UiText(u"Due soon"), AppIcon("alarm"), AppColors::warning},
                             {UiText(u"Scheduled"), AppIcon("schedule"), AppColors::info},
                             {UiText(u"Sent"), AppIcon("mark_email_read"), AppColors::success},
                             {UiText(u"Failed"), AppIcon("error"), AppColors::danger}});
    // The indexes follow the order of the entries passed to KpiRow above; reordering those without
    // these would put figures under the wrong headings.
    dueSoon_ = kpis->card(0);
    scheduled_ = kpis->card(1);
    sent_ = kpis->card(2);
    failed_ = kpis->card(3);
    const QStringList captions{trKey(QStringLiteral("Within 48 hours or late")),
                               trKey(QStringLiteral("Pending, later on")), trKey(QStringLiteral("Marked as sent")),
                               trKey(QStringLiteral("Needs a retry"))};
    const QStringList names{QStringLiteral("remindersDueSoon"), QStringLiteral("remindersScheduled"),
                            QStringLiteral("remindersSent"), QStringLiteral("remindersFailed")};
    // Captions, names and cards are matched by index in the loop below, so the three lists need
    // the same length and order.
    const QList<KpiCard*> cards{dueSoon_, scheduled_, sent_, failed_};
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setObjectName(names[i]);
        cards[i]->setCaption(UiText(captions[i]));
        // A figure only switches the tab; the filters stay.
        const Tab tab = i < 2 ? Tab::upcoming : Tab::done;
        // The tab is captured by value because the loop variable is gone by the time of a tap.
        // Cards 0 and 1 (due soon, scheduled) lead to the upcoming tab, cards 2 and 3 (sent,
        // failed) to the done tab.
        cards[i]->setOnTapped(self.bind([tab](RemindersPage& page) { page.setTab(tab); }));
    }
    column->addWidget(kpis);

    column->addSpacing(AppSpacing::s20);
    // Starts without options: their labels carry row counts, which refresh supplies once the lists
    // are computed.
    tabs_ = new SegmentedTabs<Tab>({}, filters_.tab, self.bind([](RemindersPage& page, Tab tab) { page.setTab(tab); }));
    tabs_->setObjectName(QStringLiteral("remindersTabs"));
    types_ = new SegmentedTabs<TypeFilter>(
        {SegmentOption<TypeFilter>{TypeFilter::all, u"All"},
         SegmentOption<TypeFilter>{TypeFilter::whatsapp, u"WhatsApp", AppIcon("chat")},
         SegmentOption<TypeFilter>{TypeFilter::payment, u"Payment", AppIcon("schedule")},
         SegmentOption<TypeFilter>{TypeFilter::custom, u"Custom", AppIcon("notifications")}},
        filters_.type, self.bind([](RemindersPage& page, TypeFilter type) {
            page.filters_.type = type;
            page.refresh();
        }));
    types_->setObjectName(QStringLiteral("remindersTypes"));
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("remindersSearch"));
    search_->setWidth(kSearchWidth);
    // Stores the text as typed; trimming and lower-casing happen in needle(), so the field and
    // filters_.query stay equal, which setFilters relies on when it compares them.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.query = text;
        refresh();
    });
    filterBar_ = new FilterBar({tabs_, types_, search_});
    filterBar_->setPlain(true);

    // The table only reports which row was acted on. The detail gets the reminder's id and looks
    // it up in the store, while the form and the deletion get the record the row was built from.
    table_ = new RemindersTable(ReminderRowActions{
        .open = self.bind([](RemindersPage& page, const ReminderRow& row) {
            runDetached(showReminderDetail(&page, page.store_, row.reminder->id, page.onOpenLedger_),
                        QStringLiteral("reminder detail"));
        }),
        .viewLedger = self.bind([](RemindersPage& page, const ReminderRow& row) { page.viewLedger(row); }),
        .edit = self.bind([](RemindersPage& page, const ReminderRow& row) {
            runDetached(showReminderForm(&page, page.store_, row.reminder), QStringLiteral("edit reminder"));
        }),
        .remove = self.bind([](RemindersPage& page, const ReminderRow& row) {
            runDetached(deleteFromPage(&page, page.store_, row.reminder), QStringLiteral("delete reminder"));
        }),
        .inlineAction = self.bind(
            [](RemindersPage& page, const ReminderRow& row, InlineAction action) { page.runInline(row, int(action)); }),
    });
    table_->setEmptyIcon(AppIcon("alarm_off"));

    column->addWidget(filteredListCard(filterBar_, table_));

    column->addSpacing(AppSpacing::s14);
    auto* note =
        new Tr(u"Reminders sync with your account. Send uses your configured delivery channel.", AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // Connected only after the cards, tabs, filter bar and table exist, because refresh
    // dereferences all of them. With the page as receiver, Qt drops the connection when the page
    // is destroyed.
    connect(store_.get(), &DemoStore::changed, this, &RemindersPage::refresh);
    // The hint is set here and the texts built in refresh are renewed along with it, so both
    // belong in this callback.
    retranslate(this, [this] {
        search_->setHint(u"Search party, message or note");
        refresh();
    });
}

void RemindersPage::setFilters(ReminderFilters filters)
{
    // Replaced before the search field is touched: the field's changed handler writes into
    // filters_.query, so a signal raised by setText finds the new filters in place and stores the
    // same text again.
    filters_ = std::move(filters);
    // Text that already matches is not set again, which leaves the field alone when only the tab
    // or the type differs.
    if (search_->text() != filters_.query)
        search_->setText(filters_.query);
    types_->setValue(filters_.type);
    refresh();
}

void RemindersPage::setTab(Tab tab)
{
    filters_.tab = tab;
    refresh();
}

void RemindersPage::refresh()
{
    // Has to come first, since everything below reads lists_. The party lookup is called only
    // during this call, so the raw store pointer it captures is enough; store_ keeps the store
    // alive.
    lists_ = reminderLists(
        store_->reminders(), [store = store_.get()](const QString& id) { return store->partyFor(id); }, filters_);
    dueSoon_->setValue(UiText::asIs(QString::number(lists_.kpis.dueSoon)));
    scheduled_->setValue(UiText::asIs(QString::number(lists_.kpis.scheduled)));
    sent_->setValue(UiText::asIs(QString::number(lists_.kpis.sent)));
    failed_->setValue(UiText::asIs(QString::number(lists_.kpis.failed)));

    // These counts are of the filtered rows, unlike the cards above. With two reminders due soon
    // and a search matching one of them, the card still says 2 while the tab counts 1.
    tabs_->setOptions({SegmentOption<Tab>{Tab::upcoming, u"Upcoming", std::nullopt, int(lists_.upcoming.size())},
                       SegmentOption<Tab>{Tab::done, u"Sent / Done", std::nullopt, int(lists_.finished.size())}},
                      filters_.tab);
    // Brings the type tabs in line with filters_, whichever path changed it.
    types_->setValue(filters_.type);
    table_->setRows(lists_.of(filters_.tab));

    const bool filtered = filters_.isFiltered();
    table_->setEmptyTitle(emptyTitle(lists_.storeEmpty, filters_.tab));
    table_->setEmptyMessage(emptyMessage(filtered));
    // Tests whether the optional holds a value, so the button is created on the first refresh
    // only; later ones would otherwise add another button each time.
    if (!emptyActionShown_) {
        emptyActionShown_ = true;
        auto* action = new AppButton(u"Set a Reminder", AppButtonVariant::primary, AppButtonSize::md);
        action->setObjectName(QStringLiteral("remindersEmptyNew"));
        action->setIcon(AppIcon("add"));
        action->setOnPressed(UiGuard<RemindersPage>(this).bind([](RemindersPage& page) { page.openNew(); }));
        table_->setEmptyAction(action);
    }

    // Set anew on each refresh, so the clear callback is there only while a type or a needle is
    // active. A chosen tab alone does not count as a filter.
    if (filtered) {
        // The tab stays as it is.
        filterBar_->setOnClear(UiGuard<RemindersPage>(this).bind([](RemindersPage& page) {
            // Default filters mean all types and an empty query. Going through setFilters also
            // resets the search field and the type tabs: on the done tab with type payment and
            // query "abc", clearing leaves the done tab with everything listed.
            ReminderFilters cleared;
            cleared.tab = page.filters_.tab;
            page.setFilters(std::move(cleared));
        }));
    } else {
        filterBar_->setOnClear({});
    }
}

void RemindersPage::openNew()
{
    runDetached(showReminderForm(this, store_), QStringLiteral("new reminder"));
}

void RemindersPage::viewLedger(const ReminderRow& row)
{
    // Asks the store at the moment of the click instead of trusting row.party, which dates from
    // the last refresh. The toast covers both a reminder without a party and one whose party is
    // gone.
    if (!store_->partyFor(row.reminder->partyId)) {
        AppToast::info(this, u"This reminder is not linked to a customer or supplier.", u"No party linked");
        return;
    }
    // The opener may be empty, and calling an empty std::function throws.
    if (onOpenLedger_)
        onOpenLedger_(row.reminder->partyId);
}

void RemindersPage::runInline(const ReminderRow& row, int action)
{
    // The int is the InlineAction that the table's callback cast, so the two casts must stay a
    // pair.
    switch (InlineAction(action)) {
    case InlineAction::send:
    // A retry is the same flow as a first send. No widget is passed for the focus afterwards, so
    // that parameter stays null.
    case InlineAction::retry:
        runDetached(sendReminderFlow(this, store_, row.reminder), QStringLiteral("send reminder"));
        break;
    case InlineAction::markDone:
        runDetached(markReminderDoneFlow(this, store_, row.reminder), QStringLiteral("mark reminder done"));
        break;
    // Runs at once, without the question that sending and marking done put first.
    case InlineAction::reopen:
        // Sets a status from the reminder's version: pressed again after a lost answer it meets
        // the version the first press made, so it is never made twice.
        runUiAction(this, [store = store_, reminder = row.reminder] {
            // Each call makes a new intent, where the form keeps one across presses for its
            // create. The lambda holds its own store and reminder, so it does not depend on the
            // row still being listed.
            return ReminderService::reopen(store, reminder, std::make_shared<ChangeIntent>());
        });
        break;
    }
}

}  // namespace reminders

namespace reminders {

QWidget* remindersWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug,
                                OpenLedger onOpenLedger)
{
    // The parent owns the page through Qt's object tree; with a null parent the caller has to
    // delete it.
    return new RemindersPage(std::move(store), std::move(openSectionSlug), std::move(onOpenLedger), parent);
}

}  // namespace reminders
