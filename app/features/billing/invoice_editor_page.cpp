// The invoice editor page: its frame (top bar, form column, live preview), Ctrl+S, saving,
// closing and duplicating, and openInvoiceEditor that runs it.
#include "features/billing/invoice_editor_page.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/billing/billing.h"
#include "features/billing/document_sending.h"
#include "features/billing/invoice_document.h"
#include "features/billing/line_row.h"
#include "features/billing/pickers.h"
#include "i18n/i18n.h"
#include "shell/window_chrome.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"
#include "ui/accessibility.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/dialog.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/inline_banner.h"
#include "ui/overlay_route.h"
#include "ui/page_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace billing {
namespace {

// The preview column takes kPreviewPercent of the page, held between kPreviewMin and kPreviewMax
// pixels; previewWidth does the sum.
constexpr int kPreviewMin = 360;
constexpr int kPreviewMax = 520;
constexpr int kPreviewPercent = 34;
// Side of the top bar's close button, in pixels.
constexpr int kCloseButton = 36;

// A plain surface in one colour, with an optional line on its left or bottom edge.
class Surface final : public QWidget {
public:
    Surface(QColor fill, Qt::Edges line) : fill_(fill), line_(line) {}

protected:
    // The fill goes down first so the line stays on top. The line lies inside the widget, on
    // column 0 or on the last row (height() - 1), so whatever fills the surface to that edge would
    // cover it; the preview pane's layout leaves one pixel free for this.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
        painter.setPen(AppColors::border);
        if (line_ & Qt::LeftEdge)
            painter.drawLine(0, 0, 0, height());
        if (line_ & Qt::BottomEdge)
            painter.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    QColor fill_;
    Qt::Edges line_;
};

// Wraps a column in a frameless area that scrolls vertically. The area takes ownership of the
// content. Because it is resizable the content follows the viewport's width, and with the
// horizontal bar off, anything with a wider minimum is cut at the right edge.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it draws no focus look (Tab still scrolls the focused field into view).
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

}  // namespace

int previewWidth(int pageWidth)
{
    // Integer arithmetic, rounded down, then clamped: a page of 1000 gives 340 and so 360, a page
    // of 1200 gives 408, and a page of 1600 gives 544 and so 520.
    return std::clamp(pageWidth * kPreviewPercent / 100, kPreviewMin, kPreviewMax);
}

// Members are initialised in the order they are declared: store_ copies the pointer before state_
// takes the parameter by move, so store_ must stay declared ahead of state_. The body builds the
// form, then the preview, then the top bar, and calls touch last.
InvoiceEditorPage::InvoiceEditorPage(std::shared_ptr<DemoStore> store, std::optional<DemoBill> existing,
                                     std::optional<DemoBill> prefill, bool isEstimate, QWidget* parent)
    : QWidget(parent), store_(store), state_(std::move(store), std::move(existing), std::move(prefill), isEstimate)
{
    // It takes the focus a click on its background gives: read as the page it is, by its title
    // (which also names the page's route), never as an unnamed filler.
    accessibility::setRole(this, accessibility::Role::group);
    // The name is read when it is asked for, not now. title_ is null until buildTopBar runs
    // further down, hence the check.
    accessibility::setNameSource(this, [this] { return title_ ? title_->text() : QString(); });
    setObjectName(QStringLiteral("invoiceEditor"));
    // A click on the page's background keeps the focus (and Ctrl+S) on the page; no Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    // A plain QWidget paints no background of its own; this makes it fill itself with the
    // palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::canvas);
    setPalette(pal);

    auto* formPane = scrolling(buildFormColumn());
    formPane->setObjectName(QStringLiteral("editorFormPane"));

    auto* previewContent = new QWidget;
    auto* previewColumn = new QVBoxLayout(previewContent);
    previewColumn->setContentsMargins(AppSpacing::s20, AppSpacing::s16, AppSpacing::s20, AppSpacing::s24);
    previewColumn->setSpacing(AppSpacing::s12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new Tr(u"LIVE PREVIEW", AppText::overline()), 1);
    heading->addWidget(new Tr(u"Updates as you type", AppText::caption()));
    previewColumn->addLayout(heading);
    preview_ = new InvoiceDocument(store_, true);
    previewColumn->addWidget(preview_);
    auto* caption = new Tr(u"Document preview. Changes appear here as you type.", AppText::caption());
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(true);
    previewColumn->addWidget(caption);
    previewColumn->addStretch(1);
    previewPane_ = new Surface(AppColors::surfaceMuted, Qt::LeftEdge);
    previewPane_->setObjectName(QStringLiteral("editorPreviewPane"));
    auto* previewLayout = new QVBoxLayout(previewPane_);
    // One pixel on the left keeps the scroll area off the line the surface draws there.
    previewLayout->setContentsMargins(1, 0, 0, 0);
    previewLayout->addWidget(scrolling(previewContent));

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    // Only the form has a stretch factor, so it takes the width left over; the preview pane's
    // width is fixed by resizeEvent.
    panes->addWidget(formPane, 1);
    panes->addWidget(previewPane_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    column->addLayout(panes, 1);

    // Ctrl+S anywhere on the page saves; the page binds no other key.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcut fires while the focus is on the page or on a widget inside it. With the focus
    // elsewhere in the window it stays silent.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { save(false); });

    // Fills the widgets from the state for the first time. It must come last, because the refresh
    // methods use pointers such as subtitle_, draft_ and preview_ without checking them for null.
    touch();
}

InvoiceEditorPage::~InvoiceEditorPage() = default;

// Creates the title, the subtitle and the action buttons. Wording and the presence of Duplicate
// depend on isEdit and isEstimate and are settled here once; later only refreshTopBar updates the
// subtitle and the loading look of the two save buttons.
QWidget* InvoiceEditorPage::buildTopBar()
{
    topBar_ = new Surface(AppColors::surface, Qt::BottomEdge);
    topBar_->setObjectName(QStringLiteral("editorTopBar"));
    topBar_->setFixedHeight(AppSizes::topBarHeight);
    // The top bar moves the window; the caption buttons keep their corner.
    windowDragArea(topBar_);

    auto* close = new AppIconButton(AppIcon("close"), kCloseButton);
    close->setObjectName(QStringLiteral("editorClose"));
    close->setTooltip(u"Close");
    close->setOnPressed([this] { closePage(); });

    const QString kind = state_.kindWord();
    title_ = new Tr(state_.isEdit() ? (state_.isEstimate() ? UiText(u"Edit estimate") : UiText(u"Edit bill"))
                                    : (state_.isEstimate() ? UiText(u"Create estimate") : UiText(u"Create bill")),
                    AppText::sectionTitle());
    title_->setObjectName(QStringLiteral("editorTitle"));
    title_->setElideMode(Qt::ElideRight);
    // Cut with an ellipsis where the buttons leave it little room (Marathi at a large scale),
    // never in the middle of the number without one.
    subtitle_ = new Tr(UiText(), AppText::caption());
    subtitle_->setObjectName(QStringLiteral("editorSubtitle"));
    subtitle_->setElideMode(Qt::ElideRight);
    subtitle_->setMinimumWidth(0);
    // Ignored takes the text's own width out of the layout's sum, so a long number or total cannot
    // widen the bar or squeeze the buttons; the label gets what is left and elides.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::s2);
    titles->addStretch(1);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    titles->addStretch(1);

    auto* preview = new AppButton(u"Preview", AppButtonVariant::ghost, AppButtonSize::sm);
    preview->setObjectName(QStringLiteral("editorPreview"));
    preview->setIcon(AppIcon("preview"));
    // The snapshot is taken at the moment of the press, so the print preview shows the form as it
    // stands, saved or not. The handler is no coroutine, so the task is started detached.
    preview->setOnPressed(
        [this] { runDetached(showPrintPreview(this, store_, state_.snapshot()), QStringLiteral("print preview")); });
    auto* share = new AppButton(u"Share", AppButtonVariant::ghost, AppButtonSize::sm);
    share->setObjectName(QStringLiteral("editorShare"));
    share->setIcon(AppIcon("share"));
    share->setOnPressed([this] { needSaveFirst(false); });
    auto* download = new AppButton(u"Download", AppButtonVariant::ghost, AppButtonSize::sm);
    download->setObjectName(QStringLiteral("editorDownload"));
    download->setIcon(AppIcon("download"));
    download->setOnPressed([this] { needSaveFirst(true); });

    // For a new document duplicate_ stays null, which is why the row below checks it before adding
    // it.
    if (state_.isEdit()) {
        duplicate_ = new AppButton(u"Duplicate", AppButtonVariant::ghost, AppButtonSize::sm);
        duplicate_->setObjectName(QStringLiteral("editorDuplicate"));
        duplicate_->setIcon(AppIcon("content_copy"));
        duplicate_->setOnPressed([this] { duplicate(); });
    }
    draft_ = new AppButton(u"Save as draft", AppButtonVariant::secondary, AppButtonSize::md);
    draft_->setObjectName(QStringLiteral("editorSaveDraft"));
    draft_->setIcon(AppIcon("save"));
    // This button passes true for asDraft; the primary button and Ctrl+S pass false. All three
    // take the same path through save and runSave.
    draft_->setOnPressed([this] { save(true); });
    const UiText primary = state_.isEdit()
        ? (state_.isEstimate() ? UiText(u"Update estimate") : UiText(u"Update bill"))
        : (state_.isEstimate() ? UiText(u"Save estimate") : UiText(u"Save & preview"));
    primary_ = new AppButton(primary, AppButtonVariant::primary, AppButtonSize::md);
    primary_->setObjectName(QStringLiteral("editorSave"));
    primary_->setIcon(AppIcon("check"));
    primary_->setOnPressed([this] { save(false); });
    Q_UNUSED(kind);

    auto* row = new QHBoxLayout(topBar_);
    // The extra margin on the right leaves room for the window's caption buttons, which share this
    // strip.
    row->setContentsMargins(AppSpacing::s16, 0, AppSpacing::s16 + windowControlsInset(), 0);
    row->setSpacing(AppSpacing::s10);
    row->addWidget(close);
    row->addLayout(titles, 1);
    row->addWidget(preview);
    row->addWidget(share);
    row->addWidget(download);
    if (duplicate_)
        row->addWidget(duplicate_);
    row->addWidget(draft_);
    row->addWidget(primary_);
    return topBar_;
}

// The one way from the state to the screen: whoever changes state_ calls this afterwards. It
// rewrites the widgets in place and gives the preview a new snapshot, so form, totals and preview
// show the same values.
void InvoiceEditorPage::touch()
{
    refreshTopBar();
    refreshDetails();
    refreshItems();
    refreshTotals();
    refreshPayment();
    // The banner is hidden when the state holds no error; its old message then stays in it unseen
    // until the next error replaces it.
    errorBanner_->setVisible(state_.error.has_value());
    if (state_.error)
        // A message with a figure is shown as a whole; one without follows the language.
        errorBanner_->setMessage(UiText(state_.error->arg.isEmpty() ? state_.error->text : state_.error->shown()));
    preview_->setDocument(state_.snapshot());
}

void InvoiceEditorPage::refreshTopBar()
{
    // The total is taken from a snapshot of the state, the same source the preview draws from, so
    // the two agree.
    const DemoBill doc = state_.snapshot();
    subtitle_->setText(UiText(u"%1  ·  Total %2").arg(state_.numberText).arg(formatMoney(doc.total(), true)));
    draft_->setLoading(state_.saving);
    primary_->setLoading(state_.saving);
}

bool InvoiceEditorPage::stillOpen() const
{
    // The page counts as open only while its direct parent is an OverlayRoute that is not closing.
    // With no parent, or a parent of another type, the cast gives null and the answer is false.
    const auto* route = qobject_cast<const OverlayRoute*>(parentWidget());
    return route && !route->isClosing();
}

void InvoiceEditorPage::resizeEvent(QResizeEvent* event)
{
    // The width follows the page's new width on each resize: a page of 1200 gives the preview 408
    // and leaves 792 to the form.
    previewPane_->setFixedWidth(previewWidth(width()));
    QWidget::resizeEvent(event);
}

void InvoiceEditorPage::save(bool asDraft)
{
    // Returns at once while the task runs on. Repeated presses need no check here, because runSave
    // turns them away itself.
    runDetached(runSave(asDraft), QStringLiteral("invoice editor save"));
}

void InvoiceEditorPage::closePage()
{
    runDetached(runClose(), QStringLiteral("invoice editor close"));
}

// Saves in steps: a new document first has the lists read again, then the fields are validated,
// beginSave decides, the store writes, and the page closes with the saved document. Each wait can
// outlive the page, so self and stillOpen are checked before the page is used for the next step.
QCoro::Task<> InvoiceEditorPage::runSave(bool asDraft)
{
    // Stops a second save while this page or the shared store is busy with one, for example when
    // Ctrl+S is pressed twice.
    if (state_.saving || store_->saving())
        co_return;
    const UiGuard<InvoiceEditorPage> self(this);
    if (!state_.isEdit()) {
        // After a lost answer the number's check and the look-up read the lists as they are now.
        state_.saving = true;
        std::optional<QString> failure;
        try {
            auto reading = resend::readAfresh(store_, state_.change());
            co_await std::move(reading);
        } catch (const std::exception& error) {
            failure = failureText(error);
        }
        // Must come before state_ is touched again: the state is a member of the page and is gone
        // with it.
        if (!self || !self->stillOpen())
            co_return;
        // Lowered before the failure is looked at, so a failed reading leaves the page ready for
        // another try, and beginSave does not start with the flag this step raised.
        state_.saving = false;
        if (failure) {
            AppToast::error(this, UiText(*failure));
            co_return;
        }
    }
    // Every field shows its check's message; the state decides what follows.
    form_->validate();
    const SaveStart start = state_.beginSave(asDraft);
    // Runs whatever the outcome is, so a refused save shows its error just as an accepted one
    // shows its progress.
    touch();
    if (start.toast)
        AppToast::error(this, start.toast->uiText());
    // Here the state has already come up with a saved document, so the page closes with it and
    // saveBill is not called.
    if (start.outcome == SaveStart::Outcome::saved) {
        closeOverlay(this, EditorOutcome{start.document, nullptr});
        co_return;
    }
    // Only ready goes on to the store. With any other outcome the page stays open, showing what
    // touch has just drawn.
    if (start.outcome != SaveStart::Outcome::ready)
        co_return;

    // The same pointer goes to the store and, on success, into the outcome the opener receives.
    const BillPtr document = start.document;
    std::optional<QString> failure;
    try {
        co_await store_->saveBill(document, state_.change());
    } catch (const RecordChanged& changed) {
        // What was typed stays; the store has reloaded, and the next save is made from that.
        state_.adoptVersion(changed.version());
        failure = failureText(changed);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!self || !self->stillOpen())
        co_return;  // closed meanwhile: the result goes nowhere
    if (failure) {
        // The page stays open after a failure. The state is told first and touch then redraws from
        // it; the toast repeats the message.
        self->state_.saveFailed(*failure);
        self->touch();
        AppToast::error(self.get(), UiText(*failure));
        co_return;
    }
    closeOverlay(self.get(), EditorOutcome{document, nullptr});
}

// Asks before dropping content, and closes without a question when there is none. Closing carries
// no outcome, which openInvoiceEditor takes as the end of its run.
QCoro::Task<> InvoiceEditorPage::runClose()
{
    const UiGuard<InvoiceEditorPage> self(this);
    if (state_.hasContent() && !state_.saving) {
        ConfirmDialogRequest request{
            .title = state_.isEstimate() ? UiText(u"Discard this estimate?") : UiText(u"Discard this bill?"),
            .message = state_.isEdit() ? UiText(u"Your unsaved changes will be lost.")
                                       : UiText(u"Nothing has been saved yet. The draft will be lost."),
            .confirmLabel = u"Discard",
            .danger = true,
        };
        const bool discard = co_await showConfirmDialog(this, request);
        // Anything but a confirmed discard leaves the page as it was. The page may also have gone
        // while the dialog was up, and then there is nothing left to close.
        if (!discard || !self)
            co_return;
    }
    // While a save runs the page closes at once; the save then finishes without it.
    closeOverlay(self.get());
}

void InvoiceEditorPage::needSaveFirst(bool download)
{
    // Without an opened document there is nothing stored to send, so a toast says where to do it
    // after saving. The download flag changes only the wording of that toast; for an opened
    // document both buttons lead to the same dialog.
    if (!state_.existing()) {
        // Whole sentences, so each reads right when translated.
        const bool estimate = state_.isEstimate();
        const UiText title = download ? UiText(u"Nothing to download yet") : UiText(u"Nothing to share yet");
        UiText text;
        if (estimate)
            text = download ? UiText(u"Save the estimate first, then download it from the estimate list.")
                            : UiText(u"Save the estimate first, then share it from the estimate list.");
        else
            text = download ? UiText(u"Save the bill first, then download it from the bill detail.")
                            : UiText(u"Save the bill first, then share it from the bill detail.");
        AppToast::info(this, text, title);
        return;
    }
    // The message follows the form; the dialog offers no PDF (there is no download action).
    const DemoBill shown = state_.snapshot();
    // The title carries the number the document was opened with, while the message and the view
    // use the snapshot and so include unsaved edits.
    DocumentShare share{.title = state_.existing()->number,
                        .message = shareTextFor(*store_, shown),
                        .onView = [self = QPointer<InvoiceEditorPage>(this), store = store_, shown]() -> QCoro::Task<> {
                            // The dialog can call this after the page has gone; self is then null
                            // and no preview opens.
                            if (self)
                                co_await showPrintPreview(self, store, shown);
                        }};
    runDetached(showShareDialog(this, std::move(share)), QStringLiteral("share document"));
}

void InvoiceEditorPage::duplicate()
{
    if (!state_.existing())
        return;
    // The copy starts from the document as it was opened; changes made here are dropped.
    const BillPtr copy = BillingStore::duplicateDocument(*store_, *state_.existing());
    // The copy travels in the second field with saved left null. This page only closes;
    // openInvoiceEditor sees the copy and opens the next page with it.
    closeOverlay(this, EditorOutcome{nullptr, copy});
}

QCoro::Task<> InvoiceEditorPage::pickCustomerNow()
{
    const UiGuard<InvoiceEditorPage> self(this);
    const std::optional<CustomerChoice> choice = co_await pickCustomer(this, store_);
    // An empty choice means nothing was picked, and the state stays untouched. The guard is tested
    // first because the page may have closed while the picker was open.
    if (!self || !choice)
        co_return;
    self->state_.chooseCustomer(*choice);
    self->touch();
}

QCoro::Task<> InvoiceEditorPage::pickProductFor(int key)
{
    const UiGuard<InvoiceEditorPage> self(this);
    const std::optional<ProductChoice> choice = co_await pickProduct(this, store_);
    if (!self || !choice)
        co_return;
    // The key was fixed when the picker opened, so the product goes to the line that asked for it,
    // not to whichever line has the focus now.
    self->state_.pickProduct(key, *choice);
    self->touch();
}

}  // namespace billing

// Runs one editing session, which may span several pages. Each pass of the loop shows a page and
// waits for its outcome: none ends the session, a copy starts another pass, and a saved document
// is reported to the opener.
QCoro::Task<> openInvoiceEditor(QWidget* context, std::shared_ptr<DemoStore> store, InvoiceEditorOptions options)
{
    using namespace billing;
    if (!context || !store)
        co_return;
    // Two guards, because the widget that opened the editor can disappear while its window lives
    // on. The window carries the pages; the opener is needed only for the toast or the detail
    // sheet at the end.
    const UiGuard<QWidget> opener(context);
    const UiGuard<QWidget> window(context->window());
    // The document decides its own kind: existing comes first, then prefill, and options.estimate
    // counts only when both are absent. An existing estimate opens as one even if options.estimate
    // is false.
    const bool isEstimate = options.existing ? options.existing->isEstimate
                                             : (options.prefill ? options.prefill->isEstimate : options.estimate);
    std::optional<DemoBill> existing = options.existing ? std::optional<DemoBill>(*options.existing) : std::nullopt;
    std::optional<DemoBill> prefill = options.prefill ? std::optional<DemoBill>(*options.prefill) : std::nullopt;
    bool replaced = false;
    for (;;) {
        // Checked on every pass, since the window may have closed while the previous page was
        // awaited.
        if (!window)
            co_return;
        auto* page = new InvoiceEditorPage(store, existing, prefill, isEstimate);
        const std::optional<EditorOutcome> outcome = co_await showPage<EditorOutcome>(window.get(), page);
        if (!outcome)
            co_return;
        if (outcome->duplicate) {
            // The copy replaces the page; its opener hears nothing of either.
            existing.reset();
            // With existing cleared and the copy as prefill, the next page opens as a new
            // document, so it has the create titles and no Duplicate button.
            prefill = *outcome->duplicate;
            replaced = true;
            continue;
        }
        // Once set, replaced stays set for the session. If bill A is opened, duplicated and the
        // copy saved, the session ends here with neither a toast nor a detail sheet.
        if (replaced || !opener || !outcome->saved)
            co_return;
        if (outcome->saved->isEstimate) {
            AppToast::success(opener.get(), UiText(u"%1 saved").arg(outcome->saved->number), u"Estimate saved");
        } else {
            // A saved bill opens its detail sheet.
            runDetached(showBillDetail(opener.get(), store, outcome->saved), QStringLiteral("bill detail"));
        }
        co_return;
    }
}
