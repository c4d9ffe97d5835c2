#include "shell/workspace.h"

#include "core/detached_task.h"
#include "core/stall_watch.h"
#include "i18n/i18n.h"
#include "shell/app_sidebar.h"
#include "shell/app_top_bar.h"
#include "shell/nav_items.h"
#include "shell/shell_composition.h"
#include "shell/workspace_shortcuts.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "state/payment_profile.h"
#include "state/payment_service.h"
#include "state/quiet_reload.h"
#include "state/tx_meta.h"
#include "ui/accessibility.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A section's page, as assistive technology reads it when the workspace gives it the focus:
// named by the section's label in the current language.
void nameForAssistiveTechnology(QWidget* page, Section section)
{
    if (!page)
        return;
    accessibility::setRole(page, accessibility::Role::page);
    accessibility::setNameSource(page, [section] { return trText(navItemFor(section).labelText()); });
}

// The newest workspace. The process-wide clean-up at removal (notifications, payment cache and
// profile) belongs to it alone: an older workspace deleted late must not stop the notifications
// of the signed-in one.
QPointer<Workspace>& newestWorkspace()
{
    static QPointer<Workspace> newest;
    return newest;
}

// Failures stay with the store (its error row shows them).
QCoro::Task<> refreshIgnoringFailure(std::shared_ptr<DemoStore> store)
{
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);
}

// What a shop leaves in the process-wide services once nobody is signed in to it.
void clearShopServices()
{
    PaymentService::clear();
    PaymentProfile::instance().load(QJsonObject());
    NotificationCenter::instance().stop();
    clearFeatureShopData();
}

void startRefresh(const std::shared_ptr<DemoStore>& store)
{
    runDetached(refreshIgnoringFailure(store), QStringLiteral("Loading the shop's data"));
}

// The column that holds the section view: as wide as the page allows, but at most 1360 pixels,
// centred (the page places it by its preferred width).
class ContentColumn final : public QWidget {
public:
    explicit ContentColumn(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(0);
        setMaximumWidth(Workspace::kMaxContentWidth);
    }

    QSize sizeHint() const override { return {Workspace::kMaxContentWidth, QWidget::sizeHint().height()}; }
};

template <typename T>
std::shared_ptr<T> firstWithId(const QList<std::shared_ptr<T>>& records, const QString& id)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&id](const std::shared_ptr<T>& record) { return record && record->id == id; });
    return found == records.end() ? nullptr : *found;
}

}  // namespace

Workspace::Workspace(Section section, Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      store_(AccountStore::instance().seed(DemoStore::create())),
      state_(new WorkspaceState(section, this))
{
    const stall_watch::Scope watched("workspace build");
    newestWorkspace() = this;
    // Loads the payment profile when signed in, clears it otherwise. The shop's data is asked
    // for first, so the service answers while the workspace builds; the layout below shows the
    // store as it is by then.
    sessionReaction();
    setObjectName(QStringLiteral("workspace"));
    setFocusPolicy(Qt::ClickFocus);
    // Holds the focus before the first page has it: read as the page it shows.
    accessibility::setRole(this, accessibility::Role::page);
    accessibility::setNameSource(this, [this] { return trText(navItemFor(viewSection_).labelText()); });
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, AppColors::canvas);
    setPalette(canvas);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    sideways_ = new QScrollArea(this);
    sideways_->setObjectName(QStringLiteral("workspaceSideways"));
    sideways_->setFrameShape(QFrame::NoFrame);
    sideways_->setWidgetResizable(true);
    sideways_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll areas draw no focus look, so they take no Tab stop (Tab still scrolls the focused
    // control into view).
    sideways_->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(sideways_);

    frame_ = new QWidget;
    frame_->setObjectName(QStringLiteral("workspaceFrame"));
    frame_->setMinimumWidth(int(WorkspaceState::kMinimumLayoutWidth));
    sideways_->setWidget(frame_);
    auto* row = new QHBoxLayout(frame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new AppSidebar(frame_);
    row->addWidget(sidebar_);
    // As a shortcut does: the page takes the focus, so Tab starts in it, not in the sidebar.
    connect(sidebar_, &AppSidebar::sectionSelected, this, [this](Section section) {
        if (section == Section::search) {
            openSearch();
        } else {
            go(section);
            focusPage();
        }
    });
    connect(sidebar_, &AppSidebar::toggleRequested, this, &Workspace::toggleSidebar);

    auto* column = new QWidget(frame_);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    row->addWidget(column, 1);

    topBar_ = new AppTopBar(column);
    topBar_->setSignOut(options_.signOut);
    // Below the minimum layout width the workspace scrolls sideways under the caption buttons,
    // which stay at the window's edge: the top bar keeps their room where they are on screen.
    QScrollBar* sideways = sideways_->horizontalScrollBar();
    const auto captionRoom = [this] {
        const QScrollBar* bar = sideways_->horizontalScrollBar();
        topBar_->setHiddenRight(bar->maximum() - bar->value());
    };
    connect(sideways, &QScrollBar::valueChanged, this, captionRoom);
    connect(sideways, &QScrollBar::rangeChanged, this, captionRoom);
    // That room must not widen the workspace in turn (which would scroll it further): the bar
    // takes the width it is given.
    topBar_->setSizePolicy(QSizePolicy::Ignored, topBar_->sizePolicy().verticalPolicy());
    connect(topBar_, &AppTopBar::sectionSelected, this, [this](Section section) {
        if (section == Section::search)
            openSearch();
        else
            go(section);
    });
    stack->addWidget(topBar_);

    loadingBar_ = new QProgressBar(column);
    loadingBar_->setObjectName(QStringLiteral("workspaceLoading"));
    loadingBar_->setRange(0, 0);  // indeterminate
    loadingBar_->setTextVisible(false);
    loadingBar_->setFixedHeight(3);
    loadingBar_->hide();
    stack->addWidget(loadingBar_);

    noticeRow_ = new QWidget(column);
    auto* noticeLayout = new QHBoxLayout(noticeRow_);
    noticeLayout->setContentsMargins(AppSpacing::s16, AppSpacing::s8, AppSpacing::s16, AppSpacing::s8);
    notice_ = new Tr(UiText(), AppText::caption(), noticeRow_);
    notice_->setObjectName(QStringLiteral("workspaceForbiddenNotice"));
    notice_->setWordWrap(true);
    noticeLayout->addWidget(notice_);
    noticeRow_->hide();
    stack->addWidget(noticeRow_);

    errorRow_ = new QWidget(column);
    errorRow_->setObjectName(QStringLiteral("workspaceErrorRow"));
    auto* errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(AppSpacing::s12, AppSpacing::s12, AppSpacing::s12, AppSpacing::s12);
    errorText_ = new Tr(UiText(), AppText::body().withColor(AppColors::danger), errorRow_);
    errorText_->setWordWrap(true);
    errorLayout->addWidget(errorText_, 1);
    retry_ = new AppButton(u"Retry", AppButtonVariant::ghost, AppButtonSize::sm, errorRow_);
    retry_->setOnPressed([store = std::weak_ptr<DemoStore>(store_)] {
        if (const auto alive = store.lock())
            startRefresh(alive);
    });
    errorLayout->addWidget(retry_);
    errorRow_->hide();
    stack->addWidget(errorRow_);

    sectionScroll_ = new QScrollArea(column);
    sectionScroll_->setObjectName(QStringLiteral("workspaceSectionScroll"));
    sectionScroll_->setFrameShape(QFrame::NoFrame);
    sectionScroll_->setWidgetResizable(true);
    sectionScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionScroll_->setFocusPolicy(Qt::NoFocus);
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("workspacePage"));
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setSpacing(0);
    pageLayout_->addWidget(new ContentColumn(page_), 0, Qt::AlignHCenter);
    sectionScroll_->setWidget(page_);
    stack->addWidget(sectionScroll_, 1);

    connect(state_, &WorkspaceState::changed, this, &Workspace::relayout);
    connect(state_, &WorkspaceState::sectionSelected, this, [this](Section selected) {
        if (options_.onSelect)
            options_.onSelect(selected);
    });
    connect(store_.get(), &DemoStore::changed, this, &Workspace::relayout);
    connect(&AccountStore::instance(), &AccountStore::changed, this, [this] {
        accountReaction();
        relayout();
    });
    connect(&AppSession::instance(), &AppSession::changed, this, &Workspace::sessionReaction);

    shortcuts_ = new WorkspaceShortcuts(
        this,
        [this](Section target) {
            if (target == Section::search) {
                openSearch();
            } else {
                go(target);
                focusPage();
            }
        },
        [this] { toggleSidebar(); });

    relayout();
    stall_watch::noteEvent("workspace built");
}

Workspace::~Workspace()
{
    if (newestWorkspace() == this || !newestWorkspace())
        clearShopServices();
    store_->dispose();
}

void Workspace::sessionReaction()
{
    if (AppSession::instance().signedIn()) {
        accountReaction();
        startRefresh(store_);
        NotificationCenter::instance().start();
        return;
    }
    store_->clear();
    clearShopServices();
}

void Workspace::accountReaction()
{
    const BusinessProfile& profile = AccountStore::instance().profile();
    const QJsonObject bank{
        {QStringLiteral("accountHolderName"), profile.accountHolderName},
        {QStringLiteral("accountNumber"), profile.accountNumber},
        {QStringLiteral("ifsc"), profile.ifsc},
        {QStringLiteral("bankName"), profile.bankName},
    };
    PaymentProfile::instance().load(
        QJsonObject{{QStringLiteral("upiId"), profile.upiId}, {QStringLiteral("bankDetails"), bank}});
}

void Workspace::adoptSection(Section section)
{
    state_->adoptSection(section);
}

QString Workspace::sectionSlugShown() const
{
    return sectionSlug(state_->section());
}

void Workspace::go(Section section)
{
    state_->go(section);
}

void Workspace::toggleSidebar()
{
    state_->toggleSidebar();
}

void Workspace::openSectionSlug(const QString& slug)
{
    state_->openSectionSlug(slug);
}

void Workspace::openSearch()
{
    go(Section::search);
    // The search view is its box's focus proxy.
    if (view_ && viewSection_ == Section::search)
        view_->setFocus(Qt::ShortcutFocusReason);
}

void Workspace::openSearchResult(const QString& kind, const QString& id)
{
    const auto section = sectionForSlug(kind);
    if (!section)
        return;
    go(*section);
    focusPage();
    switch (*section) {
    case Section::ledger:
        if (const PartyPtr party = store_->partyFor(id))
            state_->selectParty(party->id);
        break;
    case Section::products:
        // The products view opens the detail once it finds the product.
        state_->selectProduct(id);
        break;
    case Section::bills:
    case Section::payments:
    case Section::transactions:
    case Section::reminders:
    case Section::defaulters: openRecordAfterFrame(*section, id); break;
    default: break;
    }
}

void Workspace::openRecordAfterFrame(Section section, const QString& id)
{
    // Above the newly shown section, and never for a workspace removed meanwhile.
    QTimer::singleShot(0, this, [this, section, id] {
        if (!store_->disposed())
            openRecord(section, id);
    });
}

void Workspace::openRecord(Section section, const QString& id)
{
    const RecordSheets& sheets = options_.sheets;
    switch (section) {
    case Section::bills:
        if (const BillPtr bill = firstWithId(store_->bills(), id))
            showBill(bill);
        break;
    case Section::payments:
        if (const PaymentPtr payment = firstWithId(store_->payments(), id); payment && sheets.paymentReceipt)
            sheets.paymentReceipt(this, store_, payment);
        break;
    case Section::reminders:
    case Section::defaulters:
        if (sheets.searchResultDetails)
            sheets.searchResultDetails(this, store_, sectionSlug(section), id);
        break;
    case Section::transactions:
        if (const EntryPtr entry = firstWithId(store_->entries(), id)) {
            const auto& open = isItemizedTransaction(*entry) ? sheets.transactionDetail : sheets.editEntry;
            if (open)
                open(this, store_, entry);
        }
        break;
    default: break;
    }
}

void Workspace::focusPage()
{
    if (view_ && viewSection_ != Section::search)
        view_->setFocus(Qt::OtherFocusReason);
}

void Workspace::showBill(BillPtr bill)
{
    if (bill && options_.sheets.billDetail)
        options_.sheets.billDetail(this, store_, std::move(bill));
}

WorkspaceContext Workspace::context()
{
    // The openers stay safe to call after the workspace is gone: they then do nothing.
    const UiGuard<Workspace> self(this);
    WorkspaceContext context;
    context.store = store_;
    context.go = self.bind([](Workspace& workspace, Section section) { workspace.go(section); });
    context.openSectionSlug =
        self.bind([](Workspace& workspace, const QString& slug) { workspace.openSectionSlug(slug); });
    context.openSearchResult = self.bind(
        [](Workspace& workspace, const QString& kind, const QString& id) { workspace.openSearchResult(kind, id); });
    context.showBill = self.bind([](Workspace& workspace, BillPtr bill) { workspace.showBill(std::move(bill)); });
    context.selectedPartyId = state_->selectedPartyId();
    context.selectedProductId = state_->selectedProductId();
    context.compactWorkspace = state_->compactWorkspace();
    context.setCompactWorkspace =
        self.bind([](Workspace& workspace, bool compact) { workspace.state_->setCompactWorkspace(compact); });
    return context;
}

void Workspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    state_->setLastWidth(width());
    relayout();
}

void Workspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!tookFocus_) {
        tookFocus_ = true;
        setFocus(Qt::OtherFocusReason);
    }
    if (OverlayLayer* layer = OverlayLayer::install(window()))
        layer->setHome(view_);
}

void Workspace::relayout()
{
    const int padding = state_->contentPadding();
    const Section section = state_->section();
    sidebar_->setState(AppSidebarState{section, state_->collapsed(), store_->businessName(), store_->ownerName(),
                                       state_->compactWorkspace()});
    topBar_->setState(section, store_->ownerName(), padding);

    loadingBar_->setVisible(store_->loading());

    const QString notice = forbiddenNotice(store_->forbiddenMessagesInOrder());
    // Refusals and failures are the client's own English messages or the service's; the first translate.
    notice_->setText(UiText(notice));
    noticeRow_->setVisible(!notice.isEmpty());

    const std::optional<QString>& error = store_->error();
    errorText_->setText(UiText(error.value_or(QString())));
    errorRow_->setVisible(error.has_value());

    pageLayout_->setContentsMargins(padding, padding, padding, padding);
    placeSectionView();
}

void Workspace::placeSectionView()
{
    const Section section = state_->section();
    if (view_ && viewSection_ == section) {
        if (updateView_)
            updateView_(context());
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool focusInOldView = view_ && focus && (focus == view_ || view_->isAncestorOf(focus));
    auto* column = static_cast<ContentColumn*>(pageLayout_->itemAt(0)->widget());
    SectionView built = [&] {
        const stall_watch::Scope watched("section view build");
        return shellComposition().sectionView(section, column, context());
    }();
    const QPointer<QWidget> old = view_;
    view_ = built.widget;
    updateView_ = std::move(built.update);
    viewSection_ = section;
    nameForAssistiveTechnology(view_, section);
    if (view_) {
        // Stretched when the view grows, at the top when it keeps to its own height.
        static_cast<QVBoxLayout*>(column->layout())->insertWidget(0, view_, 1);
        view_->show();
        // The keys stay alive: the focus that was in the old view moves to the new one, before
        // the old one hides, so it never passes through the frame's controls on the way.
        if (focusInOldView)
            view_->setFocus(Qt::OtherFocusReason);
    }
    if (old) {
        // Later: the old view may be the one whose button switched the section.
        column->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (OverlayLayer* layer = OverlayLayer::of(this))
        layer->setHome(view_);
    sectionScroll_->verticalScrollBar()->setValue(0);
}
