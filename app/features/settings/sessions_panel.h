#pragma once

#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class AppButton;
class InlineNotice;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class Tr;

namespace settings {

// A session of the service's list counts as this device only when its "current" is exactly true.
bool isCurrentSession(const QJsonObject& session);
// The "deviceName", else the "platform", else "Device" (a blank name counts as none), followed by
// " (This device)" for the current session; translated.
QString sessionTitle(const QJsonObject& session);
// "Last active: " and the "lastUsedAt" text as received; none without it.
std::optional<QString> sessionSubtitle(const QJsonObject& session);
// What "Log out all devices" revokes, in order: the other sessions as listed, then the current
// one(s), so the device in use goes last.
QList<QJsonObject> revokeOrder(const QList<QJsonObject>& sessions);

// The devices signed in to the account, as the service lists them, in the "Active sessions"
// sheet: revoke one, or all of them; revoking the device in use signs this application out.
// Its errors show inside it, never as toasts.
class SessionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionsPanel(QWidget* parent = nullptr);

    const QList<QJsonObject>& sessions() const { return sessions_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }

    // Reads the list again ("Refresh"); the previous list stays when that fails.
    void load();
    // Asks, then revokes one session, or every session when none is given.
    void revoke(std::optional<QJsonObject> session);

    AppButton* refreshButton() const { return refresh_; }
    AppButton* revokeAllButton() const { return revokeAll_; }
    // The "Revoke" button of each row, in list order.
    QList<AppButton*> revokeButtons() const { return rowButtons_; }
    QList<QLabel*> rowTitles() const { return rowTitles_; }
    InlineNotice* notice() const { return notice_; }
    Tr* emptyText() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loadSessions(UiGuard<SessionsPanel> panel);
    static QCoro::Task<> revokeSessions(UiGuard<SessionsPanel> panel, std::optional<QJsonObject> one);
    void setLoading(bool loading);
    void render();

    QList<QJsonObject> sessions_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool loadedOnce_ = false;

    InlineNotice* notice_;
    QProgressBar* progress_;
    QVBoxLayout* rows_;
    Tr* empty_;
    AppButton* refresh_;
    AppButton* revokeAll_;
    QList<AppButton*> rowButtons_;
    QList<QLabel*> rowTitles_;
};

}  // namespace settings
