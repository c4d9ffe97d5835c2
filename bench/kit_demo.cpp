// A page made of the UI kit, for people to look at: header with breadcrumbs and actions, key-figure
// cards, a filter bar, a table with badges and row actions, an empty state, badges and buttons in
// every variant, and the detail and form controls of the payment screens with the shared party
// card and a QR tile. `kit_demo --shot FILE` saves the window and exits; otherwise it stays open.
#include "features/common/party_card.h"
#include "features/common/upi_qr.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_chip.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/app_stepper.h"
#include "ui/app_switch.h"
#include "ui/avatar_initials.h"
#include "ui/choice_chips.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/filter_bar.h"
#include "ui/form_grid.h"
#include "ui/icon_bubble.h"
#include "ui/inline_banner.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/stat_tile.h"
#include "ui/status_badge.h"
#include "ui/table/app_table.h"
#include "ui/theme/app_theme.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_fonts.h"
#include "ui/tokens/format.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One row of the sample table. The status and its tone go together into a badge, the sign of the
// balance picks the colour of the amount, and defaulter feeds both the checkbox and the extra line
// and shield of the name cell.
struct DemoParty {
    QString name;
    QString phone;
    double balance;
    BadgeTone tone;
    QString status;
    QDate last;
    bool defaulter;
    bool tickable;
};

// The widgets side by side (a row) or one under another (a column), pushed to the start.
QWidget* lineUp(QBoxLayout::Direction direction, const QList<QWidget*>& widgets, int spacing = 10)
{
    // Made without a parent: the layout it is added to later puts it under its own widget, which
    // then owns it. The widgets in the list are taken over by this one in the same way.
    auto* w = new QWidget;
    auto* box = new QBoxLayout(direction, w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    for (QWidget* x : widgets)
        box->addWidget(x);
    // The widgets are added with stretch 0, so this last item absorbs the spare length and they
    // are not spread out over it.
    box->addStretch(1);
    return w;
}

QWidget* row(const QList<QWidget*>& widgets, int spacing = 10)
{
    return lineUp(QBoxLayout::LeftToRight, widgets, spacing);
}

QWidget* column(const QList<QWidget*>& widgets, int spacing = 10)
{
    return lineUp(QBoxLayout::TopToBottom, widgets, spacing);
}

// The label becomes a UiText, so it counts as one of the program's texts and is translated, unlike
// the amounts on this page, which go in through asIs.
AppButton* button(const QString& label, AppButtonVariant v, AppButtonSize s = AppButtonSize::md)
{
    auto* b = new AppButton(UiText(label), v, s);
    // The handler is there although it does nothing: the button labelled "Disabled" further down
    // is built without one.
    b->setOnPressed([] {});
    return b;
}

// The detail and form controls of the payment and reminder screens, the party card and a QR tile.
QWidget* paymentControls()
{
    auto party = std::make_shared<::Party>(PartyKind::customer);
    party->id = "c1";
    party->name = "Meena Stores";
    party->phone = "98765 43210";
    // The same card twice, once with a party and once with null, to show it before and after a
    // choice.
    auto* chosen = new PartyCard(party, u"Received from", u"Select a customer or supplier", [] {});
    auto* none = new PartyCard(nullptr, u"Received from", u"Select a customer or supplier", [] {});
    // The amount and the reference are data and go in through asIs, while the u"" literals are
    // program texts. Spacing 0 replaces the default of 10, so the rows sit directly under one
    // another and the long note can be judged against its neighbours.
    auto* details =
        column(QList<QWidget*>{new DetailRow(u"Amount", UiText::asIs(formatMoney(12500)), 120),
                               new DetailRow(u"Payment mode", u"UPI", 120),
                               new DetailRow(u"Reference", UiText::asIs("UTR 4120 9981 2231"), 120),
                               new DetailRow(u"Note", u"Part payment for the December bills, rest by the 15th", 120)},
               0);
    auto* left = column(QList<QWidget*>{chosen, none, details});

    QList<QWidget*> banners;
    const std::pair<const char*, BadgeTone> tones[] = {
        {"Add a UPI ID in Settings to show a QR code.", BadgeTone::warning},
        {"Payment recorded and the balance updated.", BadgeTone::success},
        {"The reminder could not be sent.", BadgeTone::danger},
        {"Reminders go out at 10 AM on the due day.", BadgeTone::info},
        {"Brand looks like neutral.", BadgeTone::brand}};
    // The messages start as plain C strings, so each is made a QString and then a UiText
    // explicitly; a bare QString would not say whether it is a text to translate or data.
    for (const auto& [message, tone] : tones)
        banners << new InlineBanner(UiText(QString::fromUtf8(message)), tone);
    auto* middle = column(banners, 8);

    enum class Mode { cash, upi, bank };
    // The control knows the modes only as enum values and asks the two functions for the label and
    // the icon of each.
    auto* chips = new ChoiceChips<Mode>(
        u"Payment mode", {Mode::cash, Mode::upi, Mode::bank}, Mode::upi,
        [](const Mode& m) {
            return m == Mode::cash ? UiText(u"Cash") : m == Mode::upi ? UiText(u"UPI") : UiText(u"Bank Transfer");
        },
        nullptr,
        [](const Mode& m) {
            // Whatever is neither cash nor upi ends in the last branch, here and in the label
            // function above. Mode::upi fails the first test, passes the second and gets
            // "qr_code_2"; Mode::bank fails both and gets "account_balance". A fourth mode would
            // silently look like a bank transfer until both functions are extended.
            return std::optional<AppIcon>(m == Mode::cash      ? AppIcon("payments")
                                              : m == Mode::upi ? AppIcon("qr_code_2")
                                                               : AppIcon("account_balance"));
        });
    chips->setObjectName("chips");
    // One row starts switched on and one off, so both states are in view. Their handlers ignore
    // the new value, as nothing on this page depends on it.
    auto* on = new ToggleRow(u"Send on WhatsApp", u"Also send the reminder as a chat message", true, [](bool) {});
    auto* off = new ToggleRow(u"Repeat every week", u"Until the balance is settled", false, [](bool) {});
    auto* bubbles =
        row(QList<QWidget*>{new IconBubble(AppIcon("call_received"), AppColors::success, 40),
                            new IconBubble(AppIcon("call_made"), AppColors::danger, 40),
                            new IconBubble(AppIcon("schedule", IconStyle::outlined), AppColors::warning, 40),
                            new IconBubble(AppIcon("notifications_active", IconStyle::outlined), AppColors::info, 40),
                            new AppSwitch(true, [](bool) {}), new AppSwitch(false, [](bool) {})});
    auto* right = column(QList<QWidget*>{chips, on, off, bubbles});

    // The values in the query are percent-encoded: %40 stands for the @ of the payment address and
    // %20 for the space in the name. The amount, 12500.00, is the one shown in the detail rows.
    auto* qr = new UpiQrView("upi://pay?pa=meenastores%40okbank&pn=Meena%20Stores&am=12500.00&cu=INR", 156);
    // A payload of 2,400 lower-case letters, which a QR code has to store as bytes. That is beyond
    // the 2,331 bytes the largest symbol holds at error correction level M, so this tile shows how
    // the view copes with an extreme length.
    auto* tooLong = new UpiQrView(QString(2400, 'x'), 156);
    auto* codes = column(QList<QWidget*>{qr, tooLong});

    auto* content = new QWidget;
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(20);
    // The first three columns share the width 5:4:4 and the codes, with stretch 0, keep to their
    // own. If 1,300 px are left after the codes and the gaps, the shares are 500, 400 and 400 px,
    // as long as no column needs more.
    h->addWidget(left, 5);
    h->addWidget(middle, 4);
    h->addWidget(right, 4);
    h->addWidget(codes, 0);
    auto* panel = new AppPanel(u"Payments and reminders", content);
    panel->setSubtitle(u"Detail rows, banners, switches, choice chips, the party card and QR tiles");
    return panel;
}

}  // namespace

// Builds the whole page section by section from top to bottom, puts it into a scroll area, shows
// it and hands control to the event loop. With --shot a timer, which can fire only once that loop
// runs, saves the picture and ends it.
int main(int argc, char** argv)
{
    // Comes before everything else because Qt cannot create a widget without an application
    // object. Fonts and theme follow at once, so every widget below is built with them already in
    // place.
    QApplication app(argc, argv);
    loadAppFonts();
    applyAppTheme(buildAppTheme());
    const QStringList args = app.arguments();
    // indexOf gives -1 when the option is absent; the check near the end relies on that.
    const int shotAt = args.indexOf("--shot");

    // Lives on the stack and is declared after the application, so it is destroyed first, as
    // widgets must be. Once it holds the page it owns everything built below, which is why nothing
    // here is deleted by hand.
    QScrollArea window;
    window.setWindowTitle("Mintora kit");
    // Lets the page follow the width of the window; otherwise it would stay at its size hint.
    window.setWidgetResizable(true);
    window.setFrameShape(QFrame::NoFrame);
    // The size also decides what a saved picture contains, since only the window is grabbed: a
    // section pushed below this height would be cut off. Make it taller when the page grows.
    window.resize(1440, 1720);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(28, 24, 28, 28);
    v->setSpacing(18);

    auto* header = new PageHeader(u"Customers");
    header->setSubtitle(u"Everyone who buys on credit, with what they owe you today");
    header->setBreadcrumbs({u"Parties", u"Customers"});
    auto* exportButton = button("Export CSV", AppButtonVariant::secondary);
    exportButton->setIcon(AppIcon("download"));
    auto* add = button("Add customer", AppButtonVariant::primary);
    add->setIcon(AppIcon("person_add"));
    auto* bell = new AppIconButton(AppIcon("notifications", IconStyle::outlined), 36);
    bell->setOnPressed([] {});
    bell->setBadgeCount(12);
    bell->setTooltip(u"Notifications");
    header->setActions({bell, exportButton, add});
    v->addWidget(header);

    auto* kpis = new QWidget;
    auto* kh = new QHBoxLayout(kpis);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->setSpacing(16);
    // The only one of the four cards with a tap handler, so a tappable card can be compared with
    // plain ones. The third card has no caption, for the same kind of comparison.
    auto* k1 =
        new KpiCard(u"To collect", UiText::asIs(formatMoney(245600.5)), AppIcon("call_received"), AppColors::success);
    k1->setCaption(u"From 38 customers");
    k1->setOnTapped([] {});
    auto* k2 = new KpiCard(u"To pay", UiText::asIs(formatMoney(18250)), AppIcon("call_made"), AppColors::danger);
    k2->setCaption(u"To 6 suppliers");
    auto* k3 = new KpiCard(u"Overdue", UiText::asIs(formatMoney(64300)), AppIcon("schedule", IconStyle::outlined),
                           AppColors::warning);
    auto* k4 = new KpiCard(u"Collected this month", UiText::asIs(formatMoney(1250000)),
                           AppIcon("payments", IconStyle::outlined), AppColors::info);
    k4->setCaption(u"12% more than last month");
    // Equal stretch gives equal cards. In a 1,440 px window without a vertical scroll bar, the
    // side margins leave 1,384 px and the three gaps of 16 px leave 1,336, so each card is 334 px
    // wide.
    for (auto* k : {k1, k2, k3, k4})
        kh->addWidget(k, 1);
    v->addWidget(kpis);

    enum class Tab { all, due, settled };
    // Between them the three tabs cover a plain tab, one with an icon and one with a count of
    // zero.
    auto* tabs = new SegmentedTabs<Tab>({{Tab::all, u"All", std::nullopt, 42},
                                         {Tab::due, u"Due", AppIcon("schedule"), 17},
                                         {Tab::settled, u"Settled", std::nullopt, 0}},
                                        Tab::due, nullptr);
    // Set after construction because the handler needs the pointer to the tabs themselves. It
    // hands the picked tab back through setValue, and nothing filters the table by it.
    tabs->setOnChanged([tabs](Tab t) { tabs->setValue(t); });
    auto* search = new QLineEdit;
    search->setPlaceholderText("Search by name or phone");
    // A line edit expands sideways by default and would otherwise claim spare width from its
    // neighbours in the bar.
    search->setFixedWidth(260);
    auto* chip = new AppChip(u"This month");
    chip->setSelected(true);
    chip->setOnTapped([] {});
    chip->setOnRemove([] {});
    auto* chip2 = new AppChip(u"Has GST");
    chip2->setIcon(AppIcon("receipt_long"));
    chip2->setOnTapped([] {});
    auto* filters = new FilterBar({tabs, search, chip, chip2});
    filters->setOnClear([] {});
    filters->setTrailing(new StatusBadge(u"17 due", BadgeTone::warning));
    v->addWidget(filters);

    // The rows are picked for their edge cases: a name in angle brackets, which would lose its
    // first word if it were ever read as rich text, a long name, a zero and a negative balance,
    // and one row that is not tickable. Keep these when changing the data.
    const QList<DemoParty> parties{
        {"Meena Stores", "9876543210", 12500, BadgeTone::danger, "Overdue", QDate(2026, 11, 3), true, true},
        {"<Ravi> Kumar", "9812345678", 2450.5, BadgeTone::warning, "Partial", QDate(2026, 12, 1), false, true},
        {"Arjun Traders", "9988776655", 0, BadgeTone::success, "Settled", QDate(2026, 12, 10), false, false},
        {"Bela Textiles", "9090909090", 87000, BadgeTone::danger, "Overdue", QDate(2026, 10, 21), true, true},
        {"New Bharat General Store", "9123456780", 3200, BadgeTone::info, "Reminded", QDate(2026, 12, 12), false, true},
        {"Zoya Medical", "9345678123", -1500, BadgeTone::brand, "Advance", QDate(2026, 12, 13), false, true},
    };
    // Each column makes its cell from the row with its own function. Party, Last entry and Balance
    // add a second function giving the bare value beside the drawn one: a date or a number orders
    // correctly, whereas as text "12500" would come before "2450.5".
    QList<AppColumn<DemoParty>> columns{
        {{}, [](const DemoParty& p) { return TableCell::checkbox(p.defaulter, p.tickable, [](bool) {}); }, 1, 36.0},
        {u"Party",
         [](const DemoParty& p) {
             TableCell c = TableCell::styled(p.name, AppText::body().withWeight(600).withColor(AppColors::ink));
             c.picture = TablePicture::avatar(p.name, 32);
             c.secondary = p.phone;
             // Taken by Meena Stores and Bela Textiles, whose cells then hold three lines of text
             // where the others have two, so rows of different content stand next to each other.
             if (p.defaulter) {
                 c.trailingIcon = AppIcon("shield");
                 c.trailingIconColor = AppColors::danger;
                 c.tertiary = u"Reported as a defaulter";
             }
             return c;
         },
         3, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter, [](const DemoParty& p) { return QVariant(p.name); }},
        {u"Last entry",
         [](const DemoParty& p) {
             TableCell c = TableCell::plain(formatDate(p.last));
             // The same status also has a column of its own, which shows the badge both under a
             // text and alone in a cell.
             c.badgeBelow = TableBadge{UiText(p.status), p.tone, true};
             return c;
         },
         1, 110.0, Qt::AlignLeft | Qt::AlignVCenter, [](const DemoParty& p) { return QVariant(p.last); }},
        {u"Status", [](const DemoParty& p) { return TableCell::badge(UiText(p.status), p.tone, true); }, 1, 110.0},
        {u"Balance",
         [](const DemoParty& p) {
             // The colour follows the sign: 12500 is drawn in the danger colour, the advance of
             // -1500 in the success colour, and a settled 0 in the ordinary ink.
             TableCell c = TableCell::styled(formatMoney(p.balance),
                                             AppText::bodyStrong().withColor(p.balance > 0       ? AppColors::danger
                                                                                 : p.balance < 0 ? AppColors::success
                                                                                                 : AppColors::ink));
             return c;
         },
         1, 120.0, Qt::AlignRight | Qt::AlignVCenter, [](const DemoParty& p) { return QVariant(p.balance); }},
    };
    auto* table = new AppTable<DemoParty>(columns, parties);
    table->setBordered(true);
    table->setOnRowTap([](const DemoParty&) {});
    table->setRowActions(QList<AppRowAction<DemoParty>>{
        {AppIcon("notifications_active", IconStyle::outlined), u"Send reminder", [](const DemoParty&) {}},
        {AppIcon("edit", IconStyle::outlined), u"Edit", [](const DemoParty&) {}},
        {AppIcon("delete", IconStyle::outlined), u"Delete", [](const DemoParty&) {}, true}});
    table->setInitialSort(3, false);
    v->addWidget(table);

    auto* lower = new QWidget;
    auto* lh = new QHBoxLayout(lower);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(16);
    auto* empty = new EmptyState(u"No suppliers yet", AppIcon("local_shipping", IconStyle::outlined));
    empty->setMessage(u"Add the people you buy from to track what you owe them.");
    empty->setAction(button("Add supplier", AppButtonVariant::primary));
    auto* emptyPanel = new AppPanel(u"Suppliers", empty);
    emptyPanel->setSubtitle(u"Nothing to show");
    lh->addWidget(emptyPanel, 1);

    auto* kit = new QWidget;
    auto* kv = new QVBoxLayout(kit);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(12);
    auto* loading = button("Saving", AppButtonVariant::primary);
    // In the program runUiAction switches this on and off around an action. Nothing switches it
    // off here, so the state stays on view.
    loading->setLoading(true);
    // Built directly, not through button(), which would give it a press handler.
    auto* disabled = new AppButton(u"Disabled", AppButtonVariant::primary, AppButtonSize::md);
    auto* next = button("Next", AppButtonVariant::ghost);
    next->setTrailingIcon(AppIcon("arrow_forward"));
    kv->addWidget(row({button("Primary", AppButtonVariant::primary), button("Secondary", AppButtonVariant::secondary),
                       button("Ghost", AppButtonVariant::ghost), button("Delete", AppButtonVariant::danger)}));
    kv->addWidget(row({button("Small", AppButtonVariant::primary, AppButtonSize::sm),
                       button("Large", AppButtonVariant::secondary, AppButtonSize::lg), loading, disabled, next}));
    QList<QWidget*> badges;
    const std::pair<const char*, BadgeTone> tones[] = {{"Neutral", BadgeTone::neutral},  {"Paid", BadgeTone::success},
                                                       {"Due soon", BadgeTone::warning}, {"Overdue", BadgeTone::danger},
                                                       {"Sent", BadgeTone::info},        {"GST", BadgeTone::brand}};
    for (const auto& [label, tone] : tones) {
        auto* b = new StatusBadge(UiText(QString::fromLatin1(label)), tone);
        // Neutral is the one tone shown without a dot.
        b->setDot(tone != BadgeTone::neutral);
        badges << b;
    }
    auto* withIcon = new StatusBadge(u"Verified", BadgeTone::success);
    withIcon->setIcon(AppIcon("verified"));
    badges << withIcon;
    kv->addWidget(row(badges, 8));
    // Three inputs for the initials: a normal name, one in lower case and an empty one.
    auto* avatar1 = new AvatarInitials("Meena Stores", 36);
    auto* avatar2 = new AvatarInitials("ravi kumar", 36);
    auto* avatar3 = new AvatarInitials("", 36);
    kv->addWidget(row({avatar1, avatar2, avatar3, new StatTile(u"Parties", UiText::asIs("42")),
                       new StatTile(u"Bills this week", UiText::asIs("18"))}));
    kv->addWidget(new AppStepper({u"Customer", u"Report details", u"Evidence & confirm"}, 1, [](int) {}));
    auto* kitPanel = new AppPanel(u"Kit", kit);
    kitPanel->setTrailing(new StatusBadge(u"Preview", BadgeTone::info));
    // The same stretch as the suppliers panel, so the two split the width evenly: 1,384 px less
    // the gap of 16 leaves 684 px each.
    lh->addWidget(kitPanel, 1);
    v->addWidget(lower);
    v->addWidget(paymentControls());
    // When the window is taller than the content the page is stretched to fill it; this item takes
    // the surplus, so the sections keep their heights.
    v->addStretch(1);

    // Done once the page has its layout, which a scroll area needs in order to size it. From here
    // the window owns the page.
    window.setWidget(page);
    window.show();
    // The option counts only with a file name after it. For "kit_demo --shot a.png" the list has
    // three entries, shotAt is 1 and the path is entry 2; without the name the list has two, the
    // test 2 < 2 fails and the window just stays open.
    if (shotAt >= 0 && shotAt + 1 < args.size()) {
        const QString path = args.at(shotAt + 1);
        // The delay leaves the event loop time to lay out and paint the page before it is grabbed.
        // The path is captured by value because it is gone when this block ends; the window may be
        // captured by reference because it lives until main returns.
        QTimer::singleShot(800, &window, [&window, path] {
            // The image format follows from the suffix of the file name.
            window.grab().save(path);
            QApplication::quit();
        });
    }
    // Returns after the quit above or, without --shot, when the window is closed.
    return app.exec();
}
