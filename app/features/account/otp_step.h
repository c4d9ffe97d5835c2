#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppButton;
class InlineNotice;
class QLabel;
class QVBoxLayout;

namespace account {

// One digit box of the code step: paints its own border (red while an error shows, brand while
// focused) around a frameless entry. A click or the focus puts the caret after the digit, so
// Backspace deletes it and a typed digit flows on to the next box.
class OtpBox : public QLineEdit {
    Q_OBJECT
public:
    explicit OtpBox(QWidget* parent = nullptr);
    void setErrorLook(bool error);
    bool errorLook() const { return error_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void caretAfterDigit();

    bool error_ = false;
};

// The one-time code step: six boxes, verify, and a new code 45 seconds after the last one.
class OtpStep : public QWidget {
    Q_OBJECT
public:
    struct Events {
        std::function<void()> back;
        std::function<void()> verified;
        std::function<void()> blocked;
    };

    OtpStep(QString phone, bool registration, Events events, QWidget* parent = nullptr,
            std::chrono::milliseconds tick = std::chrono::seconds(1));
    ~OtpStep() override;

    static constexpr int boxCount = 6;

    QString code() const;
    OtpBox* box(int index) const { return boxes_.at(index); }
    AppButton* verifyButton() const { return verify_; }
    AppButton* resendButton() const { return resend_; }
    AppButton* backButton() const { return back_; }
    QWidget* changeLink() const { return change_; }
    QLabel* countdownLabel() const { return countdownLabel_; }
    int secondsLeft() const { return secondsLeft_; }
    bool verifying() const { return verifying_; }
    std::optional<QString> errorText() const { return error_; }
    std::optional<QString> infoText() const { return info_; }
    // Shown while the sign-in waits for the keyring's prompt.
    InlineNotice* keyringWaitNotice() const { return keyringWait_; }

    void verify();
    void resend();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody();
    void onDigit(int index, const QString& text);
    void fillFrom(int index, const QString& text);
    void startTimer();
    void setError(std::optional<QString> error);
    void refresh();
    void refreshCountdown();

    QString phone_;
    bool registration_;
    Events events_;
    std::chrono::milliseconds tick_;
    QList<OtpBox*> boxes_;
    std::unique_ptr<QTimer> countdown_;
    int secondsLeft_ = 45;
    bool verifying_ = false;
    bool resending_ = false;
    std::optional<QString> error_;
    std::optional<QString> info_;
    bool filling_ = false;
    int lastFocusedBox_ = 0;

    QVBoxLayout* notices_ = nullptr;
    InlineNotice* errorNotice_ = nullptr;
    InlineNotice* infoNotice_ = nullptr;
    InlineNotice* keyringWait_ = nullptr;
    AppButton* verify_ = nullptr;
    AppButton* resend_ = nullptr;
    AppButton* back_ = nullptr;
    QWidget* change_ = nullptr;
    QLabel* countdownLabel_ = nullptr;
};

}  // namespace account
