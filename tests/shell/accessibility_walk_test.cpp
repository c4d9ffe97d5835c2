// What a screen reader reads of every section and every sheet and dialog, in English and in
// Hindi, walked through the accessibility interfaces the way the platform bridge walks them, with
// the reader listening from before the screens are built.
#include "overlay_flows.h"

#include "i18n/i18n.h"
#include "shell/nav_items.h"
#include "support/accessibility_listener.h"
#include "ui/breadcrumbs.h"
#include "ui/fields/app_text_field.h"
#include "ui/dropdown.h"
#include "ui/interactive.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table_base.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QSet>

#include <iostream>

using namespace workspace_test;

namespace {

struct Figures {
    int objects = 0;
    int unnamed = 0;
    int wrongRole = 0;
    int cells = 0;
    int cellsNamed = 0;
    int headings = 0;
    int headingsNamed = 0;
    int blank = 0;  // cells and headings that show nothing
    int untranslated = 0;
    int markup = 0;
    QStringList faults;

    void add(const Figures& o)
    {
        objects += o.objects;
        unnamed += o.unnamed;
        wrongRole += o.wrongRole;
        cells += o.cells;
        cellsNamed += o.cellsNamed;
        headings += o.headings;
        headingsNamed += o.headingsNamed;
        blank += o.blank;
        untranslated += o.untranslated;
        markup += o.markup;
        faults += o.faults;
    }
};

// Whether an object can be acted on: it offers an action, or it is a control that can be pressed
// (read from the widget, so that a control that hides its action from the bridge is still counted).
bool actionable(QAccessibleInterface* iface)
{
    if (QAccessibleActionInterface* actions = iface->actionInterface(); actions && !actions->actionNames().isEmpty())
        return true;
    if (const auto* pressable = qobject_cast<const Interactive*>(iface->object()))
        return pressable->isInteractive();
    if (const auto* button = qobject_cast<const QAbstractButton*>(iface->object()))
        return button->isEnabled();
    return false;
}

QString where(QAccessibleInterface* iface)
{
    QStringList path;
    for (QAccessibleInterface* up = iface; up; up = up->parent()) {
        if (QObject* o = up->object(); o && !o->objectName().isEmpty()) {
            path.prepend(o->objectName());
            break;
        }
        if (up->object())
            path.prepend(QString::fromLatin1(up->object()->metaObject()->className()));
    }
    return path.join(QLatin1Char('/'));
}

// The texts shown as they are in the window: a name equal to one of them is the text shown.
QSet<QString> shownTexts(QWidget* window)
{
    QSet<QString> texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible())
            texts.insert(label->text());
    }
    for (const QWidget* w : window->findChildren<QWidget*>())
        texts.insert(w->toolTip());
    // A choice field paints its choice.
    for (const DropdownField* choice : window->findChildren<DropdownField*>())
        texts.insert(choice->shownText());
    return texts;
}

// The table that draws a cell or heading.
const AppTableBase* tableOf(const QAccessibleTableCellInterface& cell)
{
    QAccessibleInterface* table = cell.table();
    for (QObject* o = table ? table->object() : nullptr; o; o = o->parent()) {
        if (auto* found = qobject_cast<const AppTableBase*>(o))
            return found;
    }
    return nullptr;
}

// Whether a cell (or the heading above a column, row -1) shows anything a reader could be told.
bool showsSomething(const QAccessibleTableCellInterface& cell)
{
    const AppTableBase* table = tableOf(cell);
    const int column = cell.columnIndex();
    if (!table || column < 0)
        return true;
    const bool actions = column >= table->columnCount();
    const int row = cell.rowIndex();
    if (row < 0 || row >= table->displayOrder().size())
        return actions || !table->columnSpec(column).label.isEmpty();
    if (actions) {
        for (int a = 0; a < table->actionSpecs().size(); ++a) {
            if (table->actionOfferedAt(a, row))
                return true;
        }
        return false;
    }
    const TableCell c = table->cellFor(table->displayOrder()[row], column);
    return !c.text.isEmpty() || !c.secondary.isEmpty() || !c.tertiary.isEmpty() || c.paint || c.check || c.picture ||
        c.icon || c.badgeBelow;
}

class Walk {
public:
    Walk(QWidget* window, bool translated, const testing_support::AccessibilityListener& listener)
        : translated_(translated), shown_(shownTexts(window)), listener_(listener)
    {}

    Figures figures;

    void visit(QAccessibleInterface* iface, int depth = 0)
    {
        if (!iface || !iface->isValid() || depth > 80 || seen_.contains(iface))
            return;
        seen_.insert(iface);
        const QAccessible::State state = iface->state();
        if (state.invisible)
            return;
        ++figures.objects;
        const QAccessible::Role role = iface->role();
        const QString name = iface->text(QAccessible::Name);
        const bool cell = role == QAccessible::Cell || role == QAccessible::ColumnHeader;
        if (role == QAccessible::Cell) {
            ++figures.cells;
            if (!name.trimmed().isEmpty())
                ++figures.cellsNamed;
            else if (QAccessibleTableCellInterface* c = iface->tableCellInterface(); c && showsSomething(*c))
                figures.faults << QStringLiteral("unnamed cell %1,%2 at ").arg(c->rowIndex()).arg(c->columnIndex()) +
                        where(iface);
            else
                ++figures.blank;
        }
        // A heading read as its column's number says nothing.
        if (role == QAccessible::ColumnHeader) {
            ++figures.headings;
            bool number = false;
            name.toInt(&number);
            if (!name.trimmed().isEmpty() && !number)
                ++figures.headingsNamed;
            else if (QAccessibleTableCellInterface* c = iface->tableCellInterface(); c && showsSomething(*c))
                figures.faults << "heading '" + name + "' at " + where(iface);
            else
                ++figures.blank;
        }
        const bool acts = actionable(iface);
        if (!cell && (state.focusable || acts) && name.trimmed().isEmpty())
            fault(figures.unnamed, "unnamed", iface);
        if (acts && role == QAccessible::Client)
            fault(figures.wrongRole, "a client (filler) role", iface);
        // A reader keeps the role it was first told: one set after an event came too late.
        if (const std::optional<QAccessible::Role> first = listener_.firstRole(iface->object());
            first && *first != role)
            fault(figures.wrongRole,
                  QStringLiteral("role %1 when first heard, %2 now").arg(int(*first), 0, 16).arg(int(role), 0, 16),
                  iface);
        if (translated_ && !name.isEmpty() && trText(name) != name && !shown_.contains(name))
            fault(figures.untranslated, "English name '" + name + "'", iface);
        if (iface->text(QAccessible::Description).contains(QLatin1Char('<')))
            fault(figures.markup, "markup in the description", iface);
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i), depth + 1);
    }

private:
    void fault(int& count, const QString& what, QAccessibleInterface* iface)
    {
        ++count;
        figures.faults << what + " at " + where(iface);
    }

    bool translated_;
    QSet<QString> shown_;
    const testing_support::AccessibilityListener& listener_;
    QSet<QAccessibleInterface*> seen_;
};

// The language dialog, from the preferences tab of the settings page.
bool openLanguageDialog(OverlayShopTest& t)
{
    auto* tabs = t.ws().sectionView()->findChild<SegmentedTabsBase*>(QStringLiteral("settingsTabs"));
    if (!tabs)
        return false;
    QWidget* prefs = tabs->segmentWidget(1);
    prefs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(prefs, Qt::Key_Space);
    return spinUntil([&] { return t.press("settingsChangeLanguage"); }) && t.opened(0);
}

struct Screen {
    QString name;
    Section section;
    std::function<bool(OverlayShopTest&)> open;  // null: the section's page itself
};

QList<Screen> screens()
{
    QList<Screen> all;
    for (Section section : kSections)
        all.append({sectionSlug(section), section, {}});
    for (const Flow& flow : kFlows)
        all.append({QString::fromLatin1(flow.name), flow.section, flow.open});
    all.append({QStringLiteral("LanguageDialog"), Section::settings, openLanguageDialog});
    return all;
}

// Every case runs with assistive technology listening from before the workspace is built, so an
// interface made by an early event is made then, as it is for a screen reader already running.
class AccessibilityWalk : public OverlayShopTest {
public:
    void SetUp() override
    {
        listener.emplace();
        OverlayShopTest::SetUp();
    }
    void TearDown() override
    {
        OverlayShopTest::TearDown();
        listener.reset();
    }

    std::optional<testing_support::AccessibilityListener> listener;

    Figures walk(const QString& screen, bool translated)
    {
        Walk w(&ws(), translated, *listener);
        w.visit(QAccessible::queryAccessibleInterface(&ws()));
        for (QString& fault : w.figures.faults)
            fault = screen + (translated ? " (hi): " : " (en): ") + fault;
        return w.figures;
    }
};

TEST_F(AccessibilityWalk, EveryScreenNamesItsControlsByTheirShownTextWithTheirRoles)
{
    openShown(Section::dashboard);
    Figures total;
    QStringList notOpened;
    for (const Screen& screen : screens()) {
        ws().go(screen.section);
        QCoreApplication::processEvents();
        if (screen.open && !screen.open(*this)) {
            notOpened << screen.name;
            closeOverlays();
            continue;
        }
        total.add(walk(screen.name, false));
        I18n::instance().setCode(QStringLiteral("hi"));
        QCoreApplication::processEvents();
        total.add(walk(screen.name, true));
        I18n::instance().setCode(QStringLiteral("en"));
        closeOverlays();
    }
    // The figures a change to the tree is measured by.
    std::cout << "accessibility walk: " << total.objects << " objects, " << total.unnamed << " unnamed, "
              << total.wrongRole << " of a wrong role, " << total.cellsNamed << " of " << total.cells
              << " cells named, " << total.headingsNamed << " of " << total.headings << " headings named ("
              << total.blank << " show nothing), " << total.untranslated << " English names in Hindi, " << total.markup
              << " descriptions with markup; " << listener->events() << " events heard\n";
    EXPECT_EQ(notOpened.join(", ").toStdString(), "");
    EXPECT_GT(total.cells, 0);
    EXPECT_EQ(total.cellsNamed + total.headingsNamed + total.blank, total.cells + total.headings);
    EXPECT_EQ(total.faults.join("\n").toStdString(), "");
}

// What a reader was told of a control: its role when first heard and now, its name, its mark and
// its actions.
struct Heard {
    QAccessible::Role first = QAccessible::NoRole;
    QAccessible::Role now = QAccessible::NoRole;
    QString name;
    bool checkable = false;
    bool checked = false;
    QStringList actions;
};

Heard heard(const testing_support::AccessibilityListener& listener, QWidget* widget)
{
    Heard h;
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!iface)
        return h;
    h.now = iface->role();
    // Never heard before now: the reader learns it as it is.
    h.first = listener.firstRole(widget).value_or(h.now);
    h.name = iface->text(QAccessible::Name);
    h.checkable = iface->state().checkable;
    h.checked = iface->state().checked;
    if (QAccessibleActionInterface* actions = iface->actionInterface())
        h.actions = actions->actionNames();
    return h;
}

// The one-of-many choices read as radio buttons with their mark, as they were first heard, and the
// top bar's links as push buttons with Press, in English and in Hindi.
TEST_F(AccessibilityWalk, ChoicesAreRadioButtonsWithTheirMarkAndTheBreadcrumbsPushButtons)
{
    openShown(Section::dashboard);
    const QString customer = QStringLiteral("declareCustomer.") + remoteId(1);
    for (const QString code : {QStringLiteral("en"), QStringLiteral("hi")}) {
        SCOPED_TRACE(code.toStdString());
        I18n::instance().setCode(code);
        ws().go(Section::defaulters);
        QCoreApplication::processEvents();

        auto* crumbs = ws().findChild<Breadcrumbs*>(QStringLiteral("topBarCrumbs"));
        ASSERT_NE(crumbs, nullptr);
        for (int i = 0; i + 1 < crumbs->itemCount(); ++i) {
            const Heard link = heard(*listener, crumbs->pressableItem(i));
            EXPECT_EQ(link.first, QAccessible::Button) << "crumb " << i;
            EXPECT_EQ(link.now, QAccessible::Button) << "crumb " << i;
            EXPECT_EQ(link.actions, QStringList{QAccessibleActionInterface::pressAction()}) << "crumb " << i;
        }
        EXPECT_EQ(heard(*listener, crumbs->pressableItem(1)).name,
                  trText(navGroupLabel(navItemFor(Section::defaulters).group)));

        // Declare's customers: one of many, none chosen when opened; Space checks the row the keys
        // are on, and the keys stay there.
        ASSERT_TRUE(press("defaultersDeclare") && opened(0));
        auto* row = top()->findChild<QWidget*>(customer);
        ASSERT_NE(row, nullptr);
        Heard party = heard(*listener, row);
        EXPECT_EQ(party.first, QAccessible::RadioButton);
        EXPECT_EQ(party.now, QAccessible::RadioButton);
        EXPECT_TRUE(party.checkable);
        EXPECT_FALSE(party.checked);
        EXPECT_TRUE(party.name.startsWith(QStringLiteral("Asha Verma 9876543210"))) << party.name.toStdString();
        EXPECT_EQ(party.actions, QStringList{QAccessibleActionInterface::toggleAction()});
        ASSERT_TRUE(tabTo(customer));
        key(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), row);
        EXPECT_TRUE(heard(*listener, row).checked);
        closeOverlays();

        // The languages: the current one chosen, each read as painted in every language.
        ws().go(Section::settings);
        ASSERT_TRUE(openLanguageDialog(*this));
        const QList<QPair<QString, QString>> languages = {{QStringLiteral("en"), QStringLiteral("English")},
                                                          {QStringLiteral("hi"), QStringLiteral("हिंदी, Hindi")},
                                                          {QStringLiteral("mr"), QStringLiteral("मराठी, Marathi")}};
        for (const auto& [language, name] : languages) {
            SCOPED_TRACE(language.toStdString());
            const Heard choice = heard(*listener, top()->findChild<QWidget*>(QStringLiteral("language-") + language));
            EXPECT_EQ(choice.first, QAccessible::RadioButton);
            EXPECT_EQ(choice.now, QAccessible::RadioButton);
            EXPECT_EQ(choice.name, name);
            EXPECT_TRUE(choice.checkable);
            EXPECT_EQ(choice.checked, language == code);
        }
        closeOverlays();
    }
    I18n::instance().setCode(QStringLiteral("en"));
}

}  // namespace

TEST_F(AccessibilityWalk, RecordPaymentsAmountTypeAndMethodReadTheirCaptionsAndTheirChoices)
{
    openShown(Section::dashboard);
    ws().go(Section::payments);
    ASSERT_TRUE(press("paymentsRecord") && opened(0));
    auto* amount = top()->findChild<AppTextField*>(QStringLiteral("paymentAmount"));
    ASSERT_NE(amount, nullptr);
    QAccessibleInterface* amountIface = QAccessible::queryAccessibleInterface(amount->editor());
    EXPECT_EQ(amountIface->role(), QAccessible::EditableText);
    EXPECT_EQ(amountIface->text(QAccessible::Name), QStringLiteral("Amount"));

    for (const char* name : {"paymentType", "paymentMode"}) {
        SCOPED_TRACE(name);
        auto* choice = top()->findChild<DropdownField*>(QString::fromLatin1(name));
        ASSERT_NE(choice, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(choice);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        // The chosen text as its name and value, as Qt's combo box reads.
        ASSERT_FALSE(choice->shownText().isEmpty());
        EXPECT_EQ(iface->text(QAccessible::Name), choice->shownText());
        EXPECT_EQ(iface->text(QAccessible::Value), choice->shownText());
        const auto labels = iface->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first().first->text(QAccessible::Name),
                  QString::fromLatin1(name) == QLatin1String("paymentType") ? QStringLiteral("Type")
                                                                            : QStringLiteral("Method"));
    }

    // In Hindi the captions and choices read as shown.
    I18n::instance().setCode(QStringLiteral("hi"));
    QCoreApplication::processEvents();
    EXPECT_EQ(amountIface->text(QAccessible::Name), trText(QStringLiteral("Amount")));
    auto* type = top()->findChild<DropdownField*>(QStringLiteral("paymentType"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(type)->text(QAccessible::Name), type->shownText());
    I18n::instance().setCode(QStringLiteral("en"));
}

TEST_F(AccessibilityWalk, AfterASectionShortcutTheFocusIsOnThePageNamedByItsSection)
{
    openShown(Section::dashboard);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &ws(), Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return ws().property("section").toString() == QLatin1String("transactions"); }));
    // The focus stays with the workspace (it is not moved into the page): what holds it reads as
    // the section shown.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    EXPECT_TRUE(page->state().focusable);
    EXPECT_TRUE(page->state().focused);
    EXPECT_EQ(page->text(QAccessible::Name), trText(navItemFor(Section::transactions).labelText()));
}

namespace {

// The names of what `iface` holds, read as the bridge reads them.
QStringList childNames(QAccessibleInterface* iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}

std::string joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// What reads wrong on the screen shown in `language` ("en" or "hi"), which stays on; its figures
// are printed.
std::string walkIn(AccessibilityWalk& test, const char* screen, const char* language)
{
    I18n::instance().setCode(QString::fromLatin1(language));
    QCoreApplication::processEvents();
    const Figures f = test.walk(QString::fromLatin1(screen), QLatin1String(language) != "en");
    std::cout << "accessibility walk of " << screen << " (" << language << "): " << f.objects << " objects, "
              << f.unnamed << " unnamed, " << f.wrongRole << " of a wrong role, " << f.cellsNamed << " of " << f.cells
              << " cells named\n";
    return f.faults.join("\n").toStdString();
}

}  // namespace

TEST_F(AccessibilityWalk, TheBillEditorsLineFieldsReadTheirColumnAndLineInTheLanguageShown)
{
    openShown(Section::dashboard);
    ws().go(Section::bills);
    ASSERT_TRUE(press("documentsCreate") && opened(0));
    ASSERT_TRUE(press("addItem"));
    QCoreApplication::processEvents();
    const QList<QWidget*> rows = top()->findChildren<QWidget*>(QStringLiteral("lineRow"));
    ASSERT_EQ(rows.size(), 2);
    QWidget* second = rows[0]->y() > rows[1]->y() ? rows[0] : rows[1];
    QWidget* first = second == rows[0] ? rows[1] : rows[0];
    const auto read = [](QWidget* row, const char* name) {
        auto* control = row->findChild<QWidget*>(QString::fromLatin1(name));
        if (auto* field = qobject_cast<AppTextField*>(control))
            control = field->editor();
        return QAccessible::queryAccessibleInterface(control);
    };

    struct Case {
        const char* language;
        const char* title;
        QStringList names;  // the name box, quantity, rate, discount, pick, remove of line 2
        const char* hint;
        const char* gst;
    };
    const Case cases[] = {
        {"en",
         "Create bill",
         {"ITEM, line 2", "QTY, line 2", "RATE (₹), line 2", "DISC (₹), line 2", "Pick from products, line 2",
          "Remove item, line 2"},
         "Search / add product",
         "GST %, line 2"},
        {"hi",
         "बिल बनाएँ",
         {"आइटम, लाइन 2", "मात्रा, लाइन 2", "रेट (₹), लाइन 2", "छूट (₹), लाइन 2", "प्रोडक्ट में से चुनें, लाइन 2",
          "आइटम हटाएँ, लाइन 2"},
         "प्रोडक्ट खोजें / जोड़ें",
         "GST %, लाइन 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(walkIn(*this, "InvoiceEditor", c.language), "");

        QStringList names;
        for (const char* name : {"lineName", "lineQty", "lineRate", "lineDiscount", "linePick", "lineRemove"})
            names << read(second, name)->text(QAccessible::Name);
        EXPECT_EQ(joined(names), joined(c.names));
        EXPECT_EQ(read(second, "lineName")->text(QAccessible::Description).toStdString(), c.hint);
        // The rate's choice reads its chosen rate as its name, and its column and line besides.
        EXPECT_EQ(read(second, "lineGst")->role(), QAccessible::ComboBox);
        EXPECT_EQ(read(second, "lineGst")->text(QAccessible::Description).toStdString(), c.gst);
        EXPECT_EQ(read(first, "lineQty")->text(QAccessible::Name).toStdString(),
                  QString(c.names[1]).replace("2", "1").toStdString());

        // A dialog named by its title, holding the page alone: its backdrop is never read.
        QAccessibleInterface* route = QAccessible::queryAccessibleInterface(top());
        EXPECT_EQ(route->role(), QAccessible::Dialog);
        EXPECT_TRUE(route->state().modal);
        EXPECT_EQ(route->text(QAccessible::Name).toStdString(), c.title);
        EXPECT_EQ(joined(childNames(route)), c.title);
    }
    I18n::instance().setCode(QStringLiteral("en"));

    // With the first line removed, the second is line 1.
    auto* remove = first->findChild<QWidget*>(QStringLiteral("lineRemove"));
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(read(second, "lineQty")->text(QAccessible::Name).toStdString(), "QTY, line 1");
    EXPECT_EQ(read(second, "lineRemove")->text(QAccessible::Name).toStdString(), "Remove item, line 1");
}

TEST_F(AccessibilityWalk, SearchFacetsAreChosenRadioButtonsAndResultsReadWhatTellsThemApart)
{
    // Three payments of one customer: only the amount tells them apart.
    const auto payment = [](const char* id, double amount) {
        return QJsonObject{{"_id", id}, {"party", QJsonObject{{"name", "Priya Kulkarni"}}}, {"amount", amount}};
    };
    const QJsonObject customer{{"_id", "c1"}, {"name", "Priya Kulkarni"}, {"phone", "9000000001"}};
    serve("GET", "/search",
          FakeResponse::ok(
              QJsonObject{{"results",
                           QJsonObject{{"customers", QJsonArray{customer}},
                                       {"transactions",
                                        QJsonArray{payment("t1", 2300), payment("t2", 450), payment("t3", 75.5)}}}}}));
    openShown(Section::dashboard);
    ws().go(Section::search);
    QWidget* box = nullptr;
    for (QWidget* w : ws().sectionView()->findChild<QWidget*>(QStringLiteral("searchBox"))->findChildren<QWidget*>()) {
        if (w->inherits("QLineEdit"))
            box = w;
    }
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("priya"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(
        ws().sectionView()->findChild<QWidget*>(QStringLiteral("searchResultList")));
    ASSERT_TRUE(spinUntil([&] { return list->childCount() == 4; }, 5s));

    const auto facet = [&](const char* kind) {
        return QAccessible::queryAccessibleInterface(
            ws().sectionView()->findChild<QWidget*>(QStringLiteral("searchFacet.") + QLatin1String(kind)));
    };
    struct Case {
        const char* language;
        QStringList facets;  // all, parties, transactions, bills
        QStringList results;
    };
    const Case cases[] = {
        {"en",
         {"All results, 4 results", "Customers & suppliers, 1 result", "Transactions, 3 results",
          "Bills & estimates, 0 results"},
         {"Priya Kulkarni, CUSTOMERS", "Priya Kulkarni, TRANSACTIONS, ₹2,300", "Priya Kulkarni, TRANSACTIONS, ₹450",
          "Priya Kulkarni, TRANSACTIONS, ₹75.50"}},
        {"hi",
         {"सभी नतीजे, 4 नतीजे", "ग्राहक और सप्लायर, 1 नतीजा", "लेन-देन, 3 नतीजे", "बिल और एस्टिमेट, 0 नतीजा"},
         {"Priya Kulkarni, ग्राहक", "Priya Kulkarni, लेन-देन, ₹2,300", "Priya Kulkarni, लेन-देन, ₹450",
          "Priya Kulkarni, लेन-देन, ₹75.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(walkIn(*this, "SearchResults", c.language), "");
        QStringList facets;
        for (const char* kind : {"all", "parties", "transactions", "bills"}) {
            EXPECT_EQ(facet(kind)->role(), QAccessible::RadioButton) << kind;
            facets << facet(kind)->text(QAccessible::Name);
        }
        EXPECT_EQ(joined(facets), joined(c.facets));
        EXPECT_EQ(joined(childNames(list)), joined(c.results));
        // The chosen facet, "All results" until another is chosen, is the checked one.
        EXPECT_TRUE(facet("all")->state().checkable);
        EXPECT_TRUE(facet("all")->state().checked);
        EXPECT_FALSE(facet("transactions")->state().checked);
    }
    I18n::instance().setCode(QStringLiteral("en"));

    // Choosing another by the keys moves the mark.
    ASSERT_TRUE(press("searchFacet.transactions"));
    EXPECT_FALSE(facet("all")->state().checked);
    EXPECT_TRUE(facet("transactions")->state().checked);
    EXPECT_EQ(list->childCount(), 3);
}

TEST_F(AccessibilityWalk, DefaultersSeverityCardsReadTheirLevelCountAndAmount)
{
    openShown(Section::dashboard);
    ws().go(Section::defaulters);
    const auto names = [&] {
        QStringList read;
        for (const char* level : {"Critical", "High", "Medium", "Low"}) {
            auto* card =
                ws().sectionView()->findChild<QWidget*>(QStringLiteral("defaultersSeverity") + QLatin1String(level));
            read << (card ? QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name) : QString());
        }
        return read;
    };
    // The shop's one active report is high, of ₹900.
    EXPECT_EQ(joined(names()), "Critical, 0, ₹0 | High, 1, ₹900 | Medium, 0, ₹0 | Low, 0, ₹0");
    I18n::instance().setCode(QStringLiteral("hi"));
    QCoreApplication::processEvents();
    EXPECT_EQ(joined(names()), "गंभीर, 0, ₹0 | उच्च, 1, ₹900 | मध्यम, 0, ₹0 | कम, 0, ₹0");
    I18n::instance().setCode(QStringLiteral("en"));
}
