// The bill detail sheet: its body follows the store, its footer is built once with the sheet.
#include "features/billing/billing.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/billing/billing.h"
#include "features/billing/detail_rules.h"
#include "features/billing/document_sending.h"
#include "features/billing/documents_model.h"
#include "features/billing/estimate_conversion.h"
#include "features/billing/invoice_document.h"
#include "features/billing/detail_parts.h"
#include "features/billing/record_payment.h"
#include "i18n/i18n.h"
#include "state/billing_store.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/flow_layout.h"
#include "ui/focus_rule.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace billing {
namespace {

// The object name and the untranslated label of an action's button; build wraps the label in
// UiText.
struct ActionLook {
    const char* name;
    const char* label;
    AppIcon icon;
};

// There is no default branch, so a compiler that checks enum switches can report an action added
// without a look. The last return serves a value that matches no case.
ActionLook lookOf(DetailAction action)
{
    switch (action) {
    case DetailAction::edit: return {"detailEdit", "Edit", AppIcon("edit")};
    case DetailAction::share: return {"detailShare", "Share", AppIcon("share")};
    case DetailAction::printPreview: return {"detailPrintPreview", "Print preview", AppIcon("print")};
    case DetailAction::viewPdf: return {"detailViewPdf", "View PDF", AppIcon("visibility")};
    case DetailAction::downloadPdf: return {"detailDownloadPdf", "Download PDF", AppIcon("picture_as_pdf")};
    case DetailAction::duplicate: return {"detailDuplicate", "Duplicate", AppIcon("content_copy")};
    case DetailAction::markSent: return {"detailMarkSent", "Mark sent", AppIcon("send")};
    case DetailAction::markAccepted: return {"detailMarkAccepted", "Mark accepted", AppIcon("thumb_up")};
    case DetailAction::markRejected: return {"detailMarkRejected", "Mark rejected", AppIcon("thumb_down")};
    case DetailAction::markUnpaid: return {"detailMarkUnpaid", "Mark as unpaid", AppIcon("undo")};
    case DetailAction::markPaid: return {"detailMarkPaid", "Mark as paid", AppIcon("check_circle")};
    case DetailAction::delete_: return {"detailDelete", "Delete", AppIcon("delete_outline")};
    }
    return {"", "", AppIcon("help")};
}

// The sheet's body: the store's current copy of the document, drawn afresh at every change.
class DetailBody final : public QWidget {
public:
    // Keeps the id of the opened document and not the document itself, so each rebuild reads what
    // the store holds by then. The opened pointer must not be null; showBillDetail checks it
    // first. Opener and sheet are held weakly, as either can go before the body's work is done.
    DetailBody(std::shared_ptr<DemoStore> store, BillPtr opened, QWidget* opener, QWidget* sheet)
        : store_(std::move(store)), id_(opened->id), opener_(opener), sheet_(sheet)
    {
        setObjectName(QStringLiteral("billDetail"));
        stack_ = new QStackedLayout(this);
        stack_->setContentsMargins(0, 0, 0, 0);
        notFound_ = new EmptyState(u"Document not found", AppIcon("description"));
        notFound_->setObjectName(QStringLiteral("detailNotFound"));
        notFound_->setMessage(u"It may have been deleted.");
        // Stays in the stack for the life of the body, while the document's page is taken out and
        // replaced beside it.
        stack_->addWidget(notFound_);
        connect(store_.get(), &DemoStore::changed, this, &DetailBody::rebuild);
        retranslate(this, [this] { rebuild(); });
    }

private:
    // Null once the store no longer has the document, so rebuild and run test the result before
    // using it.
    BillPtr current() const { return BillingStore::billById(*store_, id_); }

    // Replaces the whole page and does not patch it, so banner, buttons, drawing and payments come
    // from the same copy of the document.
    void rebuild()
    {
        // Read before the old page is hidden, because hiding a widget that has the focus moves the
        // focus elsewhere.
        const focus_rule::HeldFocus held = focus_rule::holdFocus(content_);
        if (content_) {
            stack_->removeWidget(content_);
            // Out of the sheet at once; deleted later, as a press of one of its buttons may
            // still be running.
            content_->hide();
            content_->setParent(nullptr);
            // With its parent gone, nothing else would free the old page.
            content_->deleteLater();
            content_ = nullptr;
        }
        const BillPtr document = current();
        if (!document) {
            // content_ stays null here. Should a later change bring the document back, the next
            // rebuild makes its page again.
            stack_->setCurrentWidget(notFound_);
            return;
        }
        content_ = build(document);
        stack_->addWidget(content_);
        stack_->setCurrentWidget(content_);
        // A reload while the sheet is open (a payment recorded, a notice's reload) keeps Tab's
        // order and the focused button.
        focus_rule::placeRebuilt(this, content_, held);
    }

    // The parts are made without a parent and get one when they are added to the layout. The
    // caller puts the returned page into the stack.
    QWidget* build(const BillPtr& document)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::s16);
        column->addWidget(new StatusBannerBox(*document));

        auto* buttons = new QWidget;
        buttons->setObjectName(QStringLiteral("detailActions"));
        auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s8, buttons);
        flow->setContentsMargins(0, 0, 0, 0);
        // Asked again at every rebuild, so a change in the document also changes which buttons are
        // offered.
        for (DetailAction action : detailActions(*document)) {
            const ActionLook look = lookOf(action);
            auto* button =
                new AppButton(UiText(QString::fromUtf8(look.label)),
                              action == DetailAction::delete_ ? AppButtonVariant::danger : AppButtonVariant::secondary,
                              AppButtonSize::sm);
            button->setObjectName(QString::fromUtf8(look.name));
            button->setIcon(look.icon);
            // The handler is bound to the body and not to the page, since a press can lead to a
            // rebuild that replaces the page. It carries the action alone, and run looks the
            // document up again.
            button->setOnPressed(UiGuard<DetailBody>(this).bind([action](DetailBody& body) { body.run(action); }));
            flow->addWidget(button);
        }
        column->addWidget(buttons);

        auto* drawn = new InvoiceDocument(store_, false);
        drawn->setDocument(*document);
        column->addWidget(drawn);

        // An estimate can show the bill it became and a bill shows its payments, so the two cards
        // do not appear together.
        if (document->isEstimate && document->convertedToId)
            column->addWidget(convertedCard(*document));
        if (!document->isEstimate)
            column->addWidget(new PaymentHistoryPanel(*document));

        auto* note = new Tr(u"Documents and payments are synchronized with your Mintora account.", AppText::caption());
        note->setWordWrap(true);
        column->addWidget(note);
        column->addStretch(1);
        return content;
    }

    QWidget* convertedCard(const DemoBill& estimate)
    {
        const BillPtr bill = BillingStore::billById(*store_, estimate.convertedToId);
        // The bill may have been deleted since the conversion; the card then says so in place of a
        // number.
        return new ConvertedCard(bill ? bill->number : trText(QStringLiteral("a deleted bill")));
    }

    // Carries out a button's action on the store's present copy, which may be newer than the one
    // the button was drawn from. If the document has been deleted meanwhile, nothing happens.
    void run(DetailAction action)
    {
        const BillPtr document = current();
        if (!document)
            return;
        QWidget* sheet = sheet_;
        switch (action) {
        case DetailAction::edit: return openEditor(InvoiceEditorOptions{.existing = document});
        case DetailAction::duplicate: {
            // The copy goes in as prefill and not as existing, which is what Edit passes, and it
            // stays an estimate or a bill like its source.
            const BillPtr copy = BillingStore::duplicateDocument(*store_, *document);
            return openEditor(InvoiceEditorOptions{.estimate = document->isEstimate, .prefill = copy});
        }
        case DetailAction::share:
            // The tasks go through runDetached because a button handler cannot wait for them; the
            // text names the task.
            return runDetached(shareDocument(sheet, store_, *document), QStringLiteral("share document"));
        case DetailAction::printPreview:
            return runDetached(showPrintPreview(sheet, store_, *document), QStringLiteral("print preview"));
        case DetailAction::viewPdf: return runDetached(viewDocument(sheet, *document), QStringLiteral("view document"));
        case DetailAction::downloadPdf:
            return runDetached(downloadAndShare(sheet, store_, *document), QStringLiteral("download document"));
        case DetailAction::markSent: return setStatus(document, QStringLiteral("Sent"));
        case DetailAction::markAccepted: return setStatus(document, QStringLiteral("Accepted"));
        case DetailAction::markRejected: return setStatus(document, QStringLiteral("Rejected"));
        case DetailAction::markPaid: return markPaid(document);
        case DetailAction::markUnpaid:
            return runDetached(markUnpaid(this, store_, document), QStringLiteral("mark unpaid"));
        case DetailAction::delete_:
            return runDetached(remove(this, store_, document), QStringLiteral("delete document"));
        }
    }

    // Edit and Duplicate close the sheet first; the editor opens over the opener.
    void openEditor(InvoiceEditorOptions options)
    {
        // Held weakly: if the opener is gone, the sheet still closes and no editor opens.
        const QPointer<QWidget> opener = opener_;
        closeOverlay(sheet_);
        if (opener)
            runDetached(openInvoiceEditor(opener, store_, std::move(options)), QStringLiteral("invoice editor"));
    }

    // Status changes and payments run beside each other: the store refuses a second change.
    void act(std::function<QCoro::Task<>()> work, std::function<void()> onSuccess = {})
    {
        // The sheet hosts the action while it exists, with the body standing in otherwise. Turning
        // exclusive off is what lets several of these run at once.
        runUiAction(sheet_ ? sheet_.data() : this, std::move(work),
                    {.exclusive = false, .onSuccess = std::move(onSuccess)});
    }

    // Writes the new status into the document before the save and keeps the old one for a failure.
    // With Sent changed to Accepted and a failed save, the document reads Sent again.
    void setStatus(const BillPtr& document, QString status)
    {
        const QString before = document->status;
        document->status = status;
        // The work holds the store and the document by shared pointer, so the old status can be
        // put back even if the sheet has closed by then.
        act([store = store_, document, before]() -> QCoro::Task<> {
            try {
                // A status set from the bill's version: sent again, it meets the version the first
                // press made, so it is never made twice.
                auto saving = store->saveBill(document, std::make_shared<ChangeIntent>());
                co_await std::move(saving);
            } catch (...) {
                document->status = before;
                // The status was restored by hand, so the store has to announce it for open views
                // to redraw.
                store->notifyListeners();
                // Passed on so that runUiAction still sees the save as failed.
                throw;
            }
        });
    }

    void markPaid(const BillPtr& document)
    {
        // Sheet and number are copied out because the answer may come after the body is gone; the
        // message needs nothing else.
        const QPointer<QWidget> sheet = sheet_;
        const QString number = document->number;
        // The same intent object goes into each press of paid and unpaid as long as this body
        // lives; a new one per press would make a repeat look like a separate change.
        act([store = store_, document,
             change = paidChange_] { return BillingStore::markBillPaid(store, document, change); },
            [sheet, number] {
                if (sheet)
                    AppToast::success(sheet, UiText(u"%1 has been marked as paid").arg(number), u"Marked as paid");
            });
    }

    // Static, with a guarded body, because the dialog can stay open longer than the sheet lives.
    // The parameters are taken by value and so live in the coroutine while it waits.
    static QCoro::Task<> markUnpaid(UiGuard<DetailBody> body, std::shared_ptr<DemoStore> store, BillPtr document)
    {
        ConfirmDialogRequest request{
            .title = UiText(u"Mark as unpaid?"),
            .message = UiText(u"%1 will be marked unpaid again, its payment history is cleared and the full "
                              u"amount shows as due.")
                           .arg(document->number),
            .confirmLabel = u"Confirm"};
        auto asking = showConfirmDialog(body->sheet_, std::move(request));
        const bool confirmed = co_await std::move(asking);
        // The body is tested again after the wait; the user may have confirmed after it was
        // destroyed.
        if (!confirmed || !body)
            co_return;
        const QPointer<QWidget> sheet = body->sheet_;
        const QString number = document->number;
        body->act([store, document,
                   change = body->paidChange_] { return BillingStore::markBillUnpaid(store, document, change); },
                  [sheet, number] {
                      // Stricter than in markPaid: the sheet must also still be in an open
                      // overlay, not merely exist.
                      if (sheet && inOpenOverlay(sheet))
                          AppToast::success(sheet, UiText(u"%1 has been marked as unpaid").arg(number));
                  });
    }

    // Asks first, then deletes, in the same guarded way as markUnpaid. Closing the sheet and the
    // message belong to success, so after a failed deletion the sheet stays open with the
    // document.
    static QCoro::Task<> remove(UiGuard<DetailBody> body, std::shared_ptr<DemoStore> store, BillPtr document)
    {
        auto asking = showConfirmDialog(body->sheet_, deleteConfirmation(*document));
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !body)
            co_return;
        // Both pointers are copied now, since the deletion's answer may arrive when the body no
        // longer exists.
        const QPointer<QWidget> sheet = body->sheet_;
        const QPointer<QWidget> opener = body->opener_;
        const QString number = document->number;
        // The id is all the deletion needs, so the document is not kept alive for it.
        body->act([store, id = document->id] { return store->deleteBill(id); },
                  [sheet, opener, number] {
                      // Tested separately from the opener: the user may have closed the sheet
                      // while the deletion ran, and the message should still appear.
                      if (sheet)
                          closeOverlay(sheet);
                      // Shown on the opener because the sheet has just been closed.
                      if (opener)
                          AppToast::success(opener, UiText(u"%1 removed").arg(number), u"Deleted");
                  });
    }

    std::shared_ptr<DemoStore> store_;
    QString id_;
    QPointer<QWidget> opener_;
    QPointer<QWidget> sheet_;
    // Marking paid or unpaid: confirming the same again after a lost answer sends it again.
    std::shared_ptr<ChangeIntent> paidChange_ = std::make_shared<ChangeIntent>();
    QStackedLayout* stack_;
    EmptyState* notFound_;
    // Null until the first page is built, and again while the document is not found.
    QWidget* content_ = nullptr;
};

// The footer's convert: on success the sheet closes and the new bill's sheet opens on the opener.
QCoro::Task<> convertFromSheet(QPointer<QWidget> sheet, QPointer<QWidget> opener, std::shared_ptr<DemoStore> store,
                               QString id)
{
    // Looked up at the press, so the conversion starts from the estimate as it is now and not as
    // it was when the sheet opened.
    const BillPtr estimate = BillingStore::billById(*store, id);
    if (!estimate || !sheet)
        co_return;
    auto converting = confirmAndConvert(sheet, store, estimate, true);
    const BillPtr bill = co_await std::move(converting);
    // No bill came back, so the sheet stays open on the unchanged view.
    if (!bill)
        co_return;
    // The sheet may have been closed during the conversion; the steps for the new bill go on
    // without it.
    if (sheet)
        closeOverlay(sheet);
    // The old sheet closes in either case, but the message and the new sheet need a living opener
    // to stand on.
    if (!opener || !bill)
        co_return;
    AppToast::success(opener, UiText(u"Estimate converted to bill %1").arg(bill->number), u"Converted");
    co_await showBillDetail(opener, store, bill);
}

}  // namespace

// Opens the sheet and finishes quietly when an argument is null. Title, subtitle and footer are
// settled here once, while DetailBody goes on following the store by id.
QCoro::Task<> showBillDetail(QWidget* context, std::shared_ptr<DemoStore> store, BillPtr document)
{
    if (!context || !store || !document)
        co_return;
    // The footer and body closures may run long after this point, so they get a weak pointer in
    // place of the bare context.
    const QPointer<QWidget> opener(context);
    const QString id = document->id;
    // The footer follows the copy the store holds when the sheet opens.
    const BillPtr atOpen = BillingStore::billById(*store, id);
    // A copy by value, so later changes to the store's document do not reach the title or the
    // footer. If the store does not know the id, the given document supplies them, and the body
    // shows its not-found page.
    const DemoBill shown = atOpen ? *atOpen : *document;
    const DetailFooter footer = detailFooter(shown);

    SideSheetOptions options;
    // The party's name as it is; a bill without one says "Customer" in the user's language.
    options.subtitle =
        hasNoPartyName(*store, shown) ? UiText(u"Customer") : UiText::asIs(BillingStore::billPartyName(*store, shown));
    // Everything is captured by value, because the builder and the button handlers outlast the
    // local variables here.
    options.actionsBuilder = [store, id, opener, footer](QWidget* sheet) {
        QList<QWidget*> actions;
        auto* close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
        close->setObjectName(QStringLiteral("detailClose"));
        // The bare sheet pointer is wrapped before the handler keeps it, so a late press finds
        // null and not a dangling pointer.
        close->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        actions.append(close);
        if (footer.convert) {
            auto* convert = new AppButton(u"Convert to bill", AppButtonVariant::primary, AppButtonSize::md);
            convert->setObjectName(QStringLiteral("detailConvert"));
            convert->setIcon(AppIcon("published_with_changes"));
            // Hands over the id, and convertFromSheet fetches the estimate itself.
            convert->setOnPressed([sheet = QPointer<QWidget>(sheet), opener, store, id] {
                runDetached(convertFromSheet(sheet, opener, store, id), QStringLiteral("convert estimate"));
            });
            actions.append(convert);
        }
        if (footer.recordPayment) {
            auto* record = new AppButton(u"Record payment", AppButtonVariant::primary, AppButtonSize::md);
            record->setObjectName(QStringLiteral("detailRecordPayment"));
            record->setIcon(AppIcon("payments"));
            record->setOnPressed([sheet = QPointer<QWidget>(sheet), store, id] {
                // The footer is not rebuilt when the store changes, so the bill is read again
                // here: a payment starts from its present state, and a deleted bill opens nothing.
                const BillPtr bill = BillingStore::billById(*store, id);
                if (sheet && bill)
                    runDetached(showRecordPayment(sheet, store, bill), QStringLiteral("record payment"));
            });
            actions.append(record);
        }
        return actions;
    };
    auto body = [store, document, opener](QWidget* sheet) -> QWidget* {
        // The sheet goes in as well, because the body's actions close it and show their messages
        // on it.
        return new DetailBody(store, document, opener, sheet);
    };
    const UiText title = (shown.isEstimate ? UiText(u"Estimate %1") : UiText(u"Bill %1")).arg(shown.number);
    // Nothing is awaited before this call, so the context tested at the top can still be used
    // directly.
    co_await showSideSheet<bool>(context, std::move(body), title, AppSizes::sheet640, std::move(options));
}

}  // namespace billing
