/*
 * Collects a six-digit code, one digit per box, and sends it to the account store for checking.
 * Edits reach onDigit, which moves the focus on or hands longer text to fillFrom; Backspace in an
 * empty box is caught by eventFilter. verify and resend set their busy flag, run a store call
 * through runUiAction and report back through the error, the info line or the Events callbacks.
 * The visible state follows from the fields: change them first, then call refresh, which redraws
 * notices, boxes and buttons. Countdown ticks take the narrower refreshCountdown.
 */
#include "features/account/otp_step.h"

#include "api/api_exception.h"
#include "core/state_error.h"
#include "features/account/auth_scaffold.h"
#include "features/account/text_link.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace account {

namespace {

// Keeps the ASCII digits and drops everything else, so "12 34-56" gives "123456". The explicit
// range also turns away digits of other scripts, which QChar::isDigit would let through.
QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

}  // namespace

// No maximum length is set: a pasted code or a second typed digit has to arrive whole in
// textEdited, so that onDigit can spread it over the boxes.
OtpBox::OtpBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFont(AppText::pageTitle().font());
    setInputMethodHints(Qt::ImhDigitsOnly);
    setFixedHeight(52);
    setMinimumWidth(36);
    QPalette palette = this->palette();
    // The line edit would otherwise fill its own background over the rounded box that paintEvent
    // draws beneath it.
    palette.setColor(QPalette::Base, AppColors::transparent);
    setPalette(palette);
    setTextMargins(0, 0, 0, 0);
}

void OtpBox::setErrorLook(bool error)
{
    // refresh calls this for every box on each redraw, so an unchanged look costs no repaint.
    if (error_ == error)
        return;
    error_ = error;
    update();
}

void OtpBox::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own: Qt allows one
        // active painter on a widget at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focus = hasFocus();
        const qreal width = focus ? 1.6 : 1.0;
        // Focus outranks the error for the border, while the fill below still shows the error, so
        // a focused wrong box is brand-edged on a soft red ground.
        const QColor border = focus ? AppColors::brand : (error_ ? AppColors::danger : AppColors::borderStrong);
        painter.setPen(QPen(border, width));
        painter.setBrush(error_ ? AppColors::dangerSoft : AppColors::white);
        // A stroke is centred on its path. Moving the path in by half the pen, 0.8 for the focused
        // 1.6, keeps the whole line inside the widget.
        const qreal inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppRadius::br, AppRadius::br);
    }
    QLineEdit::paintEvent(event);
}

// With the caret after the digit, typing 7 into a box that holds 3 gives "37", which fillFrom
// splits into this box and the next.
void OtpBox::caretAfterDigit()
{
    deselect();
    setCursorPosition(text().size());
}

void OtpBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Tab would select the digit and a click may land before it.
    caretAfterDigit();
    update();
}

bool OtpBox::event(QEvent* event)
{
    // The line edit acts first, because it places the caret and selects on a double click itself;
    // caretAfterDigit must have the last word.
    const bool handled = QLineEdit::event(event);
    // A click, wherever it lands in the box and whatever it selects, leaves the caret after the
    // digit.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: caretAfterDigit(); break;
    default: break;
    }
    return handled;
}

void OtpBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

// The step works with empty callbacks, as each is tested before it is called. The tick is the
// interval handed to the store's countdown, so a caller can make the 45 steps run faster.
OtpStep::OtpStep(QString phone, bool registration, Events events, QWidget* parent, std::chrono::milliseconds tick)
    : QWidget(parent), phone_(std::move(phone)), registration_(registration), events_(std::move(events)), tick_(tick)
{
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    back_ = new AppButton(u"Back", AppButtonVariant::ghost, AppButtonSize::sm, footer);
    back_->setIcon(AppIcon("arrow_back"));
    back_->setOnPressed([this] {
        if (events_.back)
            events_.back();
    });
    footerRow->addWidget(back_);
    footerRow->addStretch(1);

    AuthScaffold::Content content;
    content.title = QStringLiteral("Verify Your Number");
    content.subtitle = registration_ ? QStringLiteral("Enter the 6-digit code to finish creating your account")
                                     : QStringLiteral("Enter the 6-digit code to log in");
    content.headline = QStringLiteral("One quick step to keep your account secure");
    content.sellingPoints = AuthScaffold::standardSellingPoints();
    content.body = buildBody();
    content.footer = footer;
    auto* scaffold = new AuthScaffold(std::move(content), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Needs back_ and everything buildBody creates, as refresh uses those pointers without a
    // check.
    refresh();
    startTimer();
    boxes_.first()->setFocus();
    // Asks for the focus again on the next turn of the event loop, once the caller has had the
    // chance to place and show the step. With this as context the call is dropped if the step is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { boxes_.first()->setFocus(); });
}

OtpStep::~OtpStep() = default;

// Creates the widgets that refresh and refreshCountdown work on, and returns the page without a
// parent for the scaffold's content.
QWidget* OtpStep::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(AppSpacing::s8);
    auto* number = new QLabel(QStringLiteral("+91 ") + phone_, body);
    // The number is joined into the text, so Qt must not go looking for markup in it.
    number->setTextFormat(Qt::PlainText);
    number->setFont(AppText::body().withWeight(600).font());
    numberRow->addWidget(number);
    auto* change = new TextLink(
        QStringLiteral("Change"),
        [this] {
            if (events_.back)
                events_.back();
        },
        false, body);
    // Kept as a plain QWidget pointer, but refresh casts it back to TextLink, so nothing else may
    // be stored here.
    change_ = change;
    numberRow->addWidget(change);
    numberRow->addStretch(1);
    auto* badge = new StatusBadge(u"Sent on WhatsApp", BadgeTone::success, body);
    badge->setIcon(AppIcon("chat_bubble_outline"));
    numberRow->addWidget(badge);
    column->addLayout(numberRow);

    // Holds the error and info notices, which refresh deletes and makes anew; the keyring notice
    // stays outside it and is only shown or hidden.
    notices_ = new QVBoxLayout;
    notices_->setSpacing(AppSpacing::s8);
    column->addLayout(notices_);
    // The keyring's own prompt may sit behind the window: the page says what the sign-in waits for.
    keyringWait_ = new InlineNotice(u"Waiting for the keyring: answer the system's prompt to save your sign-in.",
                                    BadgeTone::info, body);
    keyringWait_->setObjectName(QStringLiteral("otpKeyringWait"));
    keyringWait_->hide();
    column->addWidget(keyringWait_);
    // Both conditions count: a keyring save matters here just while this step's own check is
    // running. The notice is the context object, so the connection ends with it.
    connect(&AccountStore::instance(), &AccountStore::changed, keyringWait_,
            [this] { keyringWait_->setVisible(verifying_ && AccountStore::instance().keyringSaving()); });

    auto* boxRow = new QHBoxLayout;
    boxRow->setSpacing(AppSpacing::s8);
    for (int i = 0; i < boxCount; ++i) {
        auto* box = new OtpBox(body);
        box->setObjectName(QStringLiteral("otpBox%1").arg(i + 1));
        // Each box is named by its place, as the row of boxes shows it.
        retranslate(box, [box, i] {
            box->setAccessibleName(UiText(u"Digit %1 of %2").arg(qint64(i + 1)).arg(qint64(boxCount)).shown());
        });
        // Lets the step see the box's focus and key events before the box does.
        box->installEventFilter(this);
        // textEdited reports the user's edits but not setText, so the digits written by onDigit
        // and fillFrom do not come back in here as new input.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { onDigit(i, text); });
        // The position in this list is the index used by onDigit, fillFrom and eventFilter, so the
        // boxes must be appended in display order.
        boxes_.append(box);
        boxRow->addWidget(box, 1);
    }
    column->addLayout(boxRow);

    verify_ = new AppButton(u"Verify and Continue", AppButtonVariant::primary, AppButtonSize::lg, body);
    verify_->setObjectName(QStringLiteral("otpVerify"));
    verify_->setFullWidth(true);
    verify_->setOnPressed([this] { verify(); });
    column->addWidget(verify_);

    countdownLabel_ = new QLabel(body);
    countdownLabel_->setTextFormat(Qt::PlainText);
    countdownLabel_->setFont(AppText::caption().font());
    countdownLabel_->setAlignment(Qt::AlignCenter);
    column->addWidget(countdownLabel_);
    resend_ = new AppButton(u"Resend OTP", AppButtonVariant::ghost, AppButtonSize::sm, body);
    resend_->setOnPressed([this] { resend(); });
    column->addWidget(resend_, 0, Qt::AlignHCenter);

    auto* note = new Tr(u"This helps us keep your account secure", AppText::caption(), body);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);

    // Registered after resend_ exists, since refreshCountdown touches the button as well as the
    // label.
    retranslate(countdownLabel_, [this] { refreshCountdown(); });
    return body;
}

// An empty box adds nothing, so a gap shortens the result: 1, 2, blank, 4, 5, 6 gives "12456".
// verify relies on this when it compares the length with boxCount.
QString OtpStep::code() const
{
    QString code;
    for (const OtpBox* box : boxes_)
        code += box->text();
    return code;
}

// The text is the box's whole content after the edit. One character or none is handled here;
// anything longer, from a paste or a digit typed behind another, goes to fillFrom.
void OtpStep::onDigit(int index, const QString& text)
{
    if (filling_)
        return;
    if (text.size() <= 1) {
        const QString digit = digitsOf(text);
        if (digit != text) {
            // Not a digit: the box keeps what it had.
            boxes_[index]->setText(digit);
            // A refused character leaves the error and the focus alone. An emptied box goes on, so
            // deleting a digit also clears the error.
            if (digit.isEmpty() && !text.isEmpty())
                return;
        }
        setError(std::nullopt);
        // The last box keeps the focus, as there is no next one.
        if (digit.size() == 1 && index < boxCount - 1)
            boxes_[index + 1]->setFocus();
        return;
    }
    fillFrom(index, text);
}

// Writes the digits from this box onwards, over what the later boxes held, and drops those that do
// not fit. Text without a digit empties the box.
void OtpStep::fillFrom(int index, const QString& text)
{
    const QString digits = digitsOf(text);
    // onDigit ignores edits while this is set, so it has to be reset on both ways out.
    filling_ = true;
    if (digits.isEmpty()) {
        boxes_[index]->clear();
        filling_ = false;
        return;
    }
    int written = 0;
    for (int i = index; i < boxCount && written < digits.size(); ++i, ++written)
        boxes_[i]->setText(digits.at(written));
    filling_ = false;
    refresh();
    // The focus goes to the box after the last one written, capped at the end. Two digits from
    // index 2 fill 2 and 3 and focus 4; six from index 0 would give 6, so index 5 is taken.
    OtpBox* target = boxes_[std::min(index + written, boxCount - 1)];
    target->setFocus();
    target->setCursorPosition(target->text().size());
}

// The cast pointers are used just for the lookup in boxes_; an object that is not a box gives -1
// and passes through.
bool OtpStep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // resend returns the focus to this box when its button was pressed from the keyboard.
        if (const int index = boxes_.indexOf(static_cast<OtpBox*>(watched)); index >= 0)
            lastFocusedBox_ = index;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int index = boxes_.indexOf(static_cast<OtpBox*>(watched));
        // Backspace in an empty box steps back and deletes the digit before it. A held key does
        // not step back, so it cannot run through the whole code, and the first box has nowhere to
        // go.
        if (index >= 0 && key->key() == Qt::Key_Backspace && !key->isAutoRepeat() && index > 0 &&
            boxes_[index]->text().isEmpty()) {
            boxes_[index - 1]->setFocus();
            boxes_[index - 1]->clear();
            // The key is used up here; the empty box has nothing left to do with it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// verifying_ blocks a second check while one runs. It is released when an ordinary failure comes
// back, and stays set after success or a blocked account.
void OtpStep::verify()
{
    if (verifying_)
        return;
    if (code().size() != boxCount) {
        setError(trKey(QStringLiteral("Please enter the 6-digit OTP")));
        return;
    }
    verifying_ = true;
    // Old notices go before the request starts, and this refresh also shows the button busy and
    // disables Back and Change.
    error_.reset();
    info_.reset();
    refresh();

    runUiAction(this,
                [store = AccountStore::instanceHandle(), phone = phone_, code = code(), registration = registration_] {
                    return store->verify(phone, code, registration);
                },
                {.key = QStringLiteral("verify"),
                 .onFailure =
                     [this](const std::exception& failure) {
                         // A refused account is not a wrong code: the flow shows the blocked step.
                         const auto* refused = dynamic_cast<const ApiException*>(&failure);
                         // The cast gives null for failures that are not an ApiException, and
                         // those fall through to the error text below.
                         if (refused && refused->status() == 403) {
                             if (events_.blocked)
                                 events_.blocked();
                             return;
                         }
                         // Reset before setError, whose refresh then shows the message and enables
                         // the buttons together.
                         verifying_ = false;
                         setError(failureText(failure));
                     },
                 // Verifying stays set: the flow leaves this step.
                 .onSuccess =
                     [this] {
                         if (events_.verified)
                             events_.verified();
                     }});
}

// Does nothing during the countdown or while a request runs. A failure leaves secondsLeft_ at
// zero, so the button returns for another try; success starts a new countdown.
void OtpStep::resend()
{
    if (secondsLeft_ > 0 || resending_)
        return;
    // The button goes busy, then away: a keyboard press must not leave the focus with it. The
    // box the user was in keeps it (a click never takes it from there).
    if (resend_->hasFocus())
        boxes_[lastFocusedBox_]->setFocus(Qt::OtherFocusReason);
    resending_ = true;
    error_.reset();
    refresh();

    runUiAction(this,
                [store = AccountStore::instanceHandle(), phone = phone_, registration = registration_] {
                    return store->sendOtp(phone, registration);
                },
                {.key = QStringLiteral("resend"),
                 .onFailure =
                     [this](const std::exception& failure) {
                         resending_ = false;
                         setError(failureText(failure));
                     },
                 .onSuccess =
                     [this] {
                         // The digits belong to the earlier code, so the boxes start empty for the
                         // new one.
                         for (OtpBox* box : boxes_) {
                             box->clear();
                             box->setCursorPosition(0);
                         }
                         resending_ = false;
                         // Must be set before startTimer, whose refresh draws it.
                         info_ = trKey(QStringLiteral("A new OTP has been sent."));
                         startTimer();
                     }});
}

void OtpStep::startTimer()
{
    // The old countdown is dropped first, so that it cannot tick into the new one's seconds.
    countdown_.reset();
    secondsLeft_ = 45;
    refresh();
    // The step owns the returned timer through countdown_. A tick stores the remaining seconds and
    // updates the countdown widgets alone.
    countdown_ = AccountStore::countdown(UiGuard(this).bind([](OtpStep& step, int left) {
        step.secondsLeft_ = left;
        step.refreshCountdown();
    }),
                                         tick_);
}

// Passing nullopt removes the error. The info text is left as it was.
void OtpStep::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    refresh();
}

// Brings the widgets in line with error_, info_, verifying_, resending_ and secondsLeft_. It may
// be called at any time after construction has made the widgets, and repeating it does no harm.
void OtpStep::refresh()
{
    if (errorNotice_) {
        // Deleting a widget also takes it out of its layout, so an old notice does not stay beside
        // the new one.
        delete errorNotice_;
        errorNotice_ = nullptr;
    }
    if (infoNotice_) {
        delete infoNotice_;
        infoNotice_ = nullptr;
    }
    if (error_) {
        errorNotice_ = new InlineNotice(UiText(*error_), BadgeTone::danger);
        errorNotice_->setObjectName(QStringLiteral("otpError"));
        notices_->addWidget(errorNotice_);
    }
    if (info_) {
        infoNotice_ = new InlineNotice(UiText(*info_), BadgeTone::success);
        infoNotice_->setObjectName(QStringLiteral("otpInfo"));
        notices_->addWidget(infoNotice_);
    }
    for (OtpBox* box : boxes_)
        box->setErrorLook(error_.has_value());
    verify_->setLoading(verifying_);
    resend_->setLoading(resending_);
    // While a code is checked, leaving would drop a sign-in the service may already have accepted.
    back_->setOnPressed(verifying_ ? std::function<void()>() : [this] {
        // This replaces the handler set in the constructor; an empty function takes its place
        // while verifying_ is set.
        if (events_.back)
            events_.back();
    });
    static_cast<TextLink*>(change_)->setEnabledAction(!verifying_);
    refreshCountdown();
}

// Each tick changes only these, so a notice (and any text selected in it) stays as it is.
void OtpStep::refreshCountdown()
{
    // The label and the button take turns: from 45 down to 1 the label shows, at 0 the button.
    countdownLabel_->setVisible(secondsLeft_ > 0);
    resend_->setVisible(secondsLeft_ <= 0);
    // Padded to two places with zeros, so 7 reads 0:07. The fixed minute 0 holds because the count
    // starts at 45, below a full minute.
    countdownLabel_->setText(trText(QStringLiteral("Resend OTP in 0:%1")).arg(secondsLeft_, 2, 10, QLatin1Char('0')));
}

}  // namespace account
