/*
 * Lists the account's sessions and ends one or all of them. The visible state derives from
 * sessions_, loading_ and error_; render() rebuilds the rows from these, so code changes the
 * fields first and then calls setLoading(). The first show starts a load, and a revocation goes
 * from confirmation through one DELETE per session to either a reload or a sign-out. The network
 * work sits in static coroutines that hold the panel by UiGuard, because it can be destroyed
 * during any wait. After each wait the guard is tested before the panel is used.
 */
#include "features/settings/sessions_panel.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/settings/page_parts.h"
#include "ui/overlay_route.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/json_text.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/glyph.h"
#include "ui/inline_notice.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSessions, "mintora.settings.sessions")

namespace settings {

namespace {

// Both the list request and the path of each single session start from this.
const QString kSessions = QStringLiteral("/auth/sessions");

// Treats blank text like missing text, so that sessionTitle() moves on to its next choice. The
// trim is only for the test: "  " gives nothing, while " Laptop " is returned with its spaces.
std::optional<QString> presentText(const QJsonValue& value)
{
    const std::optional<QString> text = json_text::text(value);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

ConfirmDialogRequest confirmationFor(bool all)
{
    ConfirmDialogRequest request;
    if (all) {
        request.title = UiText(u"Log out all devices?");
        request.message = UiText(u"Every device including this one will need to log in again.");
        request.confirmLabel = u"Log out all";
    } else {
        request.title = UiText(u"Revoke session?");
        request.message = UiText(u"This device will need to log in again.");
        request.confirmLabel = u"Revoke";
    }
    return request;
}

}  // namespace

bool isCurrentSession(const QJsonObject& session)
{
    // A missing key yields an undefined value, which is not equal to true; neither are the number
    // 1 and the string "true".
    return session.value(QLatin1String("current")) == QJsonValue(true);
}

QString sessionTitle(const QJsonObject& session)
{
    // With a blank "deviceName", the "platform" "android" and "current" true, the name is
    // "android" and the untranslated title is "android (This device)".
    const QString name =
        presentText(session.value(QLatin1String("deviceName")))
            .value_or(presentText(session.value(QLatin1String("platform"))).value_or(trText(QStringLiteral("Device"))));
    return isCurrentSession(session) ? trText(QStringLiteral("%1 (This device)")).arg(name) : name;
}

std::optional<QString> sessionSubtitle(const QJsonObject& session)
{
    const std::optional<QString> lastUsed = json_text::text(session.value(QLatin1String("lastUsedAt")));
    if (!lastUsed)
        return std::nullopt;
    return trText(QStringLiteral("Last active: %1")).arg(*lastUsed);
}

// Two passes keep the listed order within each group: A, B (current), C becomes A, C, B. The
// requests for the other sessions are thus sent while this device's own session has not yet been
// revoked.
QList<QJsonObject> revokeOrder(const QList<QJsonObject>& sessions)
{
    QList<QJsonObject> order;
    for (const QJsonObject& session : sessions)
        if (!isCurrentSession(session))
            order.append(session);
    for (const QJsonObject& session : sessions)
        if (isCurrentSession(session))
            order.append(session);
    return order;
}

SessionsPanel::SessionsPanel(QWidget* parent)
    : QWidget(parent),
      notice_(new InlineNotice(UiText(), BadgeTone::danger, this)),
      progress_(new QProgressBar(this)),
      rows_(new QVBoxLayout),
      empty_(new Tr(u"No active sessions found.", AppText::body().withColor(AppColors::muted), this)),
      refresh_(new AppButton(u"Refresh", AppButtonVariant::secondary, AppButtonSize::md, this)),
      revokeAll_(new AppButton(u"Log out all devices", AppButtonVariant::danger, AppButtonSize::md, this))
{
    setObjectName(QStringLiteral("sessionsPanel"));
    notice_->setObjectName(QStringLiteral("sessionsError"));
    progress_->setObjectName(QStringLiteral("sessionsLoading"));
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    progress_->setFixedHeight(AppSpacing::s4);
    empty_->setObjectName(QStringLiteral("sessionsEmpty"));
    refresh_->setObjectName(QStringLiteral("sessionsRefresh"));
    revokeAll_->setObjectName(QStringLiteral("sessionsRevokeAll"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(notice_);
    column->addWidget(progress_);
    rows_->setSpacing(AppSpacing::s8);
    column->addLayout(rows_);
    column->addWidget(empty_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    buttons->addWidget(refresh_);
    buttons->addWidget(revokeAll_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // The rows are built from texts of the current language.
    retranslate(this, [this] { render(); });
}

void SessionsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads by itself; later ones keep the list already there. Until then
    // loading_ has its initial true, so the panel starts with the progress bar and not with the
    // empty text.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        load();
    }
}

void SessionsPanel::load()
{
    runDetached(loadSessions(UiGuard<SessionsPanel>(this)), QStringLiteral("Loading the signed-in devices"));
}

// Collects the answer in local variables and touches the panel again only after the guard test.
// Both callers pass a live panel, which is why the first use needs no test.
QCoro::Task<> SessionsPanel::loadSessions(UiGuard<SessionsPanel> panel)
{
    panel->setLoading(true);
    QList<QJsonObject> sessions;
    std::optional<QString> failure;
    try {
        const QJsonValue data = co_await ApiClient::instance().get(kSessions);
        if (!data.isArray())
            throw StateError(QStringLiteral("The server returned an invalid response."));
        // One entry that is not an object rejects the whole answer, so a partly read list never
        // replaces the previous one.
        for (const QJsonValue& item : data.toArray()) {
            if (!item.isObject())
                throw StateError(QStringLiteral("The server returned an invalid response."));
            sessions.append(item.toObject());
        }
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!panel)
        co_return;
    if (failure) {
        // Only the error changes here; sessions_ keeps the last list that was read successfully.
        panel->error_ = failure;
    } else {
        panel->sessions_ = sessions;
        panel->error_.reset();
    }
    // Comes last because it renders, and the new list or error must be in place by then.
    panel->setLoading(false);
}

void SessionsPanel::revoke(std::optional<QJsonObject> session)
{
    UiActionOptions options;
    // The same key serves the revocation of one session and of all.
    options.key = QStringLiteral("revoke");
    runUiAction(
        this,
        [panel = UiGuard<SessionsPanel>(this), session]() -> QCoro::Task<> { co_await revokeSessions(panel, session); },
        std::move(options));
}

// Runs in fixed steps: confirm, delete each target in turn, then reload the list or sign out. An
// empty `one` means all sessions.
QCoro::Task<> SessionsPanel::revokeSessions(UiGuard<SessionsPanel> panel, std::optional<QJsonObject> one)
{
    const ConfirmDialogRequest request = confirmationFor(!one);
    const bool confirmed = co_await showConfirmDialog(panel.get(), request);
    // The panel may have gone while the question was open; then nothing is revoked, even if the
    // answer was yes.
    if (!confirmed || !panel)
        co_return;
    // A copy, so the loop below does not depend on the panel or on later changes to its list.
    const QList<QJsonObject> targets = one ? QList<QJsonObject>{*one} : revokeOrder(panel->sessions_);
    // Revoking all counts as ending this session even when no listed session is marked as current.
    const bool endsThisSession = !one || isCurrentSession(*one);
    panel->error_.reset();
    panel->setLoading(true);

    // Once started, the requests run to their end even if the sheet closes meanwhile.
    try {
        for (const QJsonObject& target : targets) {
            const QString path = recordPath(kSessions, json_text::textOr(target.value(QLatin1String("id"))));
            auto ending = ApiClient::instance().request(QStringLiteral("DELETE"), path, std::nullopt, std::nullopt,
                                                        ChangeTags::none());
            // Each request finishes before the next one starts, which is what makes the order from
            // revokeOrder() effective. The first failure leaves the loop, so the remaining targets
            // are not requested and the sign-out below is not reached.
            co_await std::move(ending);
        }
    } catch (const std::exception& error) {
        if (panel) {
            panel->error_ = failureText(error);
            panel->setLoading(false);
        }
        co_return;
    }

    if (!endsThisSession) {
        // The reload also ends the loading state set above.
        if (panel)
            co_await loadSessions(panel);
        co_return;
    }
    // This device's session is gone at the service: forget it here and sign out, sheet or not.
    try {
        co_await AccountStore::instanceHandle()->signOutCleanup();
    } catch (const std::exception& error) {
        // A failed cleanup is only logged, so the application still signs out below.
        qCWarning(lcSessions).noquote() << "could not delete the saved session:" << error.what();
    }
    AppSession::instance().signOut();
    // Tested again because the panel may have been destroyed during the requests or by the
    // sign-out.
    if (panel && inOpenOverlay(panel.get()))
        closeOverlay(panel.get());
}

// Renders on every call, even when the flag stays the same; callers rely on that to show a changed
// list or error.
void SessionsPanel::setLoading(bool loading)
{
    loading_ = loading;
    render();
}

void SessionsPanel::render()
{
    notice_->setMessage(UiText(error_.value_or(QString())));
    notice_->setVisible(error_.has_value());
    progress_->setVisible(loading_);

    // takeAt() passes ownership of the layout item to this loop, and deleting the item does not
    // delete its widget. The row itself goes through deleteLater(), so it stays valid until
    // control returns to the event loop, even if one of its own handlers is still running.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // These pointers belong to the rows just discarded. Anything obtained from revokeButtons() or
    // rowTitles() is therefore good only until the next render.
    rowButtons_.clear();
    rowTitles_.clear();
    for (const QJsonObject& session : sessions_) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
        layout->setSpacing(AppSpacing::s12);
        layout->addWidget(new Glyph(AppIcon("devices"), 20, AppColors::muted, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::s2);
        // Names and times come from the service: plain text, already put into the language.
        auto* title = plainLabel(sessionTitle(session), AppText::bodyStrong(), row);
        texts->addWidget(title);
        if (const std::optional<QString> subtitle = sessionSubtitle(session))
            texts->addWidget(plainLabel(*subtitle, AppText::caption(), row));
        layout->addLayout(texts, 1);
        auto* revoke = new AppButton(u"Revoke", AppButtonVariant::ghost, AppButtonSize::sm, row);
        // During loading the button is left without an action. Otherwise it captures its own copy
        // of the session, so a press does not depend on a position in sessions_.
        if (!loading_)
            revoke->setOnPressed(UiGuard(this).bind([session](SessionsPanel& panel) { panel.revoke(session); }));
        layout->addWidget(revoke, 0, Qt::AlignVCenter);
        rows_->addWidget(row);
        rowButtons_.append(revoke);
        rowTitles_.append(title);
    }

    // An empty list says nothing while a load is still running, so the text waits for its end.
    empty_->setVisible(!loading_ && sessions_.isEmpty());
    refresh_->setOnPressed(loading_ ? std::function<void()>()
                                    : UiGuard(this).bind([](SessionsPanel& panel) { panel.load(); }));
    // Needs a finished load and at least one session; std::nullopt is what tells revoke() to take
    // them all.
    revokeAll_->setOnPressed(loading_ || sessions_.isEmpty()
                                 ? std::function<void()>()
                                 : UiGuard(this).bind([](SessionsPanel& panel) { panel.revoke(std::nullopt); }));
}

}  // namespace settings
