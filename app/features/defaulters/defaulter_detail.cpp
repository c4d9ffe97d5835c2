/*
 * Opens one defaulter report in a side sheet and carries out what its buttons ask for: evidence,
 * reminder, phone number, ledger, copying, status changes and deletion. A flow looks the report up
 * by id when it is pressed, and those that change the report do nothing once it has left the
 * store. Resolving, legal action and deletion pass through askThen, which waits for a
 * confirmation. The sheet can close during a wait, so the work holds the store and the record by
 * value and reaches the body through a UiGuard. None of the flows redraws the report; the body
 * rebuilds on the changed signals.
 */
#include "features/defaulters/defaulter_detail.h"

#include "api/api_client.h"
#include "api/api_upload.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/defaulters/declare_draft.h"
#include "features/defaulters/defaulter_detail_body.h"
#include "features/defaulters/defaulter_detail_model.h"
#include "features/defaulters/remind_dialog.h"
#include "i18n/i18n.h"
#include "platform/file_picker.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/defaulter_actions.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/quiet_reload.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace defaulters {
namespace {

constexpr double kSheetWidth = 640;
constexpr double kCallWidth = 400;

QString evidencePath(const QString& id)
{
    return QStringLiteral("/defaulters/") + id + QStringLiteral("/evidence");
}

// The dialog as a task that ends when it closes, whatever it was closed with.
QCoro::Task<> untilClosed(QCoro::Task<std::optional<bool>> overlay)
{
    co_await std::move(overlay);
}

// Runs `then` only on a yes. The body is tested again after the wait because the sheet may have
// closed under the dialog; `then` can therefore use its own guard on the body without testing it
// first.
QCoro::Task<> askThen(UiGuard<DefaulterDetailBody> body, ConfirmDialogRequest request, std::function<void()> then)
{
    auto asking = showConfirmDialog(body.get(), std::move(request));
    const bool confirmed = co_await std::move(asking);
    if (confirmed && body)
        then();
}

}  // namespace

QCoro::Task<> showDefaulterDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString reportId,
                                  OpenLedger onOpenLedger, RegistryOpeners openers)
{
    // The builder holds copies, so it does not depend on this function's parameters. The sheet is
    // handed over as the widget that openLedger() and remove() close later, not as the Qt parent,
    // which stays null here.
    SheetBodyBuilder body = [store, reportId, onOpenLedger, openers](QWidget* sheet) -> QWidget* {
        return new DefaulterDetailBody(store, reportId, sheet, onOpenLedger, openers);
    };
    auto showing = showSideSheet<bool>(context, std::move(body), UiText(u"Defaulter report"), kSheetWidth);
    co_await std::move(showing);
}

// Used by the flows without a success toast: evidence removal, reopening and legal action. A
// coroutine lambda reads its captures from the function object, so `work` has to outlive the task
// it returns.
void DefaulterDetailBody::act(std::function<QCoro::Task<>()> work)
{
    // Each change runs on its own; the store refuses an overlapping one and says so.
    runUiAction(this, std::move(work), UiActionOptions{.exclusive = false});
}

void DefaulterDetailBody::attach()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    // Counted before the picker opens, from the details held now; at the limit no file is asked
    // for.
    if (DefaulterMeta::instance().of(found->id).evidence.size() >= kEvidenceMaxFiles) {
        AppToast::warning(this, u"You can attach up to 5 files.", u"Limit reached");
        return;
    }
    const UiGuard<DefaulterDetailBody> self(this);
    // After the picker the body is only tested for existence; the upload itself needs just the
    // captured store, id and intent. The intent is shared with the body, so a second press meets
    // the state the first one left.
    std::function<QCoro::Task<>()> work = [self, store = store_, id = found->id,
                                           intent = evidenceChange_]() -> QCoro::Task<> {
        auto picking = platform::filePicker().pick(evidencePickRequest());
        const QList<platform::PickedFile> files = co_await std::move(picking);
        if (files.isEmpty() || !self)
            co_return;
        // One file goes up per press, even if the picker returns a longer list. The isEmpty() test
        // above makes first() valid.
        const QList<ApiUpload> uploads{readEvidenceFile(files.first())};
        // The same file picked again after a lost answer is the same upload.
        QJsonObject input = uploadInput(uploads);
        input.insert(QStringLiteral("report"), id);
        // press() gets the whole input, report id included, and comes before send(), whose tags go
        // out with the request below.
        intent->press(input);
        const ChangeIntent::Send send = intent->send(QJsonObject());
        auto uploading = ApiClient::instance().multipart(
            evidencePath(id), uploads, MultipartOptions{.tags = send.tags, .field = QStringLiteral("evidence")});
        // The upload task is passed in unawaited, so the wait for the answer happens inside this
        // call. If it throws, the refresh below is skipped.
        co_await awaitIntentChange(store, intent, std::move(uploading));
        auto reloading = store->refresh();
        co_await std::move(reloading);
    };
    runUiAction(this, std::move(work), UiActionOptions{.key = QStringLiteral("attach"), .onSuccess = [self] {
                                                           if (self)
                                                               AppToast::success(self.get(), u"Evidence uploaded.");
                                                       }});
}

// The name goes along with the position because an index alone goes stale: a file drawn at
// position 2 sits at 1 once another device removes one before it.
void DefaulterDetailBody::removeEvidence(int position, QString file)
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    act([store = store_, found, position, file]() -> QCoro::Task<> {
        // Another device may have changed the list since it was drawn: the position is taken from
        // a fresh copy, and a file that is gone is left alone.
        auto reloading = store->refresh();
        co_await std::move(reloading);
        const std::optional<int> now =
            evidencePositionNow(DefaulterMeta::instance().of(found->id).evidence, position, file);
        // Going on with the old index here would remove whichever file now stands in that place.
        if (!now)
            co_return;
        auto removing = DefaulterActions(store).removeEvidence(found, *now);
        co_await std::move(removing);
    });
}

void DefaulterDetailBody::remind()
{
    if (const DefaulterPtr found = report())
        runDetached(showRemindDialog(this, store_, found, customerName()), QStringLiteral("remind defaulter"));
}

// Shows the number instead of dialling it. A missing report, customer or phone all end as an empty
// string, which gives "Not available" and leaves out the copy button; the dialog opens in each
// case.
void DefaulterDetailBody::call()
{
    const DefaulterPtr found = report();
    const PartyPtr party = found ? store_->partyFor(found->partyId) : nullptr;
    const QString phone = party ? party->phone : QString();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    auto* number = new QLabel(phone.isEmpty() ? trText(QStringLiteral("Not available")) : phone);
    number->setObjectName(QStringLiteral("defaulterCallNumber"));
    // The number comes from the customer record. As plain text, a value that looks like markup is
    // shown as it is and not rendered.
    number->setTextFormat(Qt::PlainText);
    number->setFont(AppText::pageTitle().font());
    column->addWidget(number);
    auto* note = new Tr(u"Calling is not supported on this device. Dial the number from your phone.",
                        AppText::body().withColor(AppColors::muted));
    note->setWordWrap(true);
    column->addWidget(note);

    QList<QWidget*> actions;
    if (!phone.isEmpty()) {
        auto* copy = new AppButton(u"Copy number", AppButtonVariant::secondary, AppButtonSize::md);
        copy->setIcon(AppIcon("content_copy"));
        copy->setOnPressed([copy, phone] {
            platform::clipboard().setText(phone);
            AppToast::success(copy, u"Number copied.");
        });
        actions.append(copy);
    }
    auto* close = new AppButton(u"Close", AppButtonVariant::primary, AppButtonSize::md);
    close->setOnPressed([close] { closeOverlay(close); });
    actions.append(close);
    runDetached(untilClosed(showAppDialog<bool>(this, body, UiText(u"Call %1").arg(customerName()), kCallWidth,
                                                AppDialogOptions{.actions = actions})),
                QStringLiteral("call defaulter"));
}

void DefaulterDetailBody::openLedger()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    // Both are copied to locals first: closing the sheet can destroy this body, and after
    // closeOverlay no member is read.
    const QString partyId = found->partyId;
    const OpenLedger open = onOpenLedger_;
    // The sheet goes first, so the ledger is not opened under it.
    if (sheet_)
        closeOverlay(sheet_);
    if (open)
        open(partyId);
}

// The text is built from the record held now, not from the widgets, so it is current even while a
// rebuild is still queued.
void DefaulterDetailBody::copyReport()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    platform::clipboard().setText(shareSummary(customerName(), *found));
    AppToast::success(this, u"Defaulter report copied to the clipboard.", u"Copied");
}

// Asks nothing first. The lambda captures the store and the record but not `this`, so the work
// does not depend on the body.
void DefaulterDetailBody::reopen()
{
    if (const DefaulterPtr found = report())
        act([store = store_, found] { return DefaulterActions(store).setStatus(found, QStringLiteral("Active")); });
}

void DefaulterDetailBody::resolve()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    // Taken once at the press, so the question and the later toast name the same customer even if
    // the store reloads in between.
    const QString name = customerName();
    ConfirmDialogRequest request{.title = UiText(u"Mark as resolved"),
                                 .message = UiText(u"Confirm that %1 has cleared the outstanding amount of %2?")
                                                .arg(name)
                                                .arg(formatMoney(found->dueAmount)),
                                 .confirmLabel = u"Confirm"};
    const UiGuard<DefaulterDetailBody> self(this);
    runDetached(askThen(self, std::move(request),
                        [self, found, name] {
                            // Goes to runUiAction directly because act() has no place for
                            // onSuccess. askThen has just tested the body, so self is used
                            // untested here; onSuccess comes after another wait and tests it
                            // again.
                            runUiAction(
                                self.get(),
                                [store = self->store_, found] {
                                    return DefaulterActions(store).setStatus(found, QStringLiteral("Settled"));
                                },
                                UiActionOptions{.exclusive = false, .onSuccess = [self, name] {
                                                    if (self)
                                                        AppToast::success(
                                                            self.get(),
                                                            UiText(u"%1 marked as resolved successfully.").arg(name),
                                                            u"Report resolved");
                                                }});
                        }),
                QStringLiteral("resolve defaulter report"));
}

void DefaulterDetailBody::moveToLegal()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    ConfirmDialogRequest request{
        .title = UiText(u"Move to legal action"),
        .message = UiText(u"Mark %1's report as legal action? You can reopen it later.").arg(customerName()),
        .confirmLabel = u"Move"};
    const UiGuard<DefaulterDetailBody> self(this);
    runDetached(askThen(self, std::move(request),
                        [self, found] {
                            // The store is copied out of the body while askThen's test still
                            // holds, so the status change itself needs no body.
                            self->act([store = self->store_, found] {
                                return DefaulterActions(store).setStatus(found, QStringLiteral("Legal"));
                            });
                        }),
                QStringLiteral("move defaulter report to legal action"));
}

void DefaulterDetailBody::remove()
{
    const DefaulterPtr found = report();
    if (!found)
        return;
    ConfirmDialogRequest request{
        .title = UiText(u"Delete report"),
        .message = UiText(u"This will permanently remove the defaulter report. This action cannot be undone."),
        .confirmLabel = u"Delete",
        .danger = true};
    const UiGuard<DefaulterDetailBody> self(this);
    runDetached(askThen(self, std::move(request),
                        [self, found] {
                            // As a QPointer this turns null by itself if the sheet is closed and
                            // destroyed before the deletion has ended.
                            QPointer<QWidget> sheet = self->sheet_;
                            runUiAction(
                                self.get(),
                                [store = self->store_, found] { return DefaulterActions(store).delete_(found); },
                                UiActionOptions{.exclusive = false, .onSuccess = [self, sheet] {
                                                    if (!self)
                                                        return;
                                                    // The toast goes to the window, which stays.
                                                    QWidget* anchor = self->window();
                                                    // The order matters: the window is read while the
                                                    // body still exists, then the sheet closes, and the
                                                    // toast uses only the window. Nothing after
                                                    // closeOverlay may touch self, as the body can go
                                                    // with the sheet.
                                                    if (sheet)
                                                        closeOverlay(sheet);
                                                    AppToast::success(anchor, u"Defaulter report has been removed.",
                                                                      u"Report deleted");
                                                }});
                        }),
                QStringLiteral("delete defaulter report"));
}

}  // namespace defaulters
