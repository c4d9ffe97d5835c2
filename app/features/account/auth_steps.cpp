/*
 * Builds the login, register and blocked pages and sends the requests of the first two. Each page
 * fills a body widget and passes it to scaffold(), which sets it in the shared frame. Enter in the
 * last field and the button both lead to submit(): mayStart() checks the form, runRequest() runs
 * the store's task, and on success the step's callback receives the number. beginForm() and
 * addAction() must have run before the first request, which uses the notice and the button they
 * make.
 */
#include "features/account/auth_steps.h"

#include "core/detached_task.h"
#include "features/account/account.h"
#include "features/account/auth_scaffold.h"
#include "features/account/language_dialog.h"
#include "features/account/text_link.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/input_filter.h"
#include "ui/flow_layout.h"
#include "ui/inline_notice.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

#ifndef MINTORA_SUPPORT_EMAIL
// A definition given by the build wins over this one. It has to be a quoted literal, because
// supportLine() puts it inside QStringLiteral.
#define MINTORA_SUPPORT_EMAIL ""
#endif
#ifndef MINTORA_SUPPORT_PHONE
#define MINTORA_SUPPORT_PHONE ""
#endif

namespace account {

namespace {

QWidget* footerLine(const QString& words, const QString& link, std::function<void()> action, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s4);
    row->addWidget(new Tr(UiText(words), AppText::body().withColor(AppColors::muted), line));
    row->addWidget(new TextLink(link, std::move(action), false, line));
    // Takes the spare width, so the words and the link stay together at the left.
    row->addStretch(1);
    return line;
}

// Under the form: the line that switches to the other step, the legal line and, on the login
// step, the language button.
QWidget* stepFooter(const QString& words, const QString& link, std::function<void()> action, const QString& legalWords,
                    bool withLanguage)
{
    // Created without a parent: the scaffold's form column adopts it when the page is put
    // together.
    auto* footer = new QWidget;
    auto* lines = new QVBoxLayout(footer);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpacing::s10);
    lines->addWidget(footerLine(words, link, std::move(action), footer));
    lines->addWidget(makeLegalFooter(legalWords, footer));
    if (withLanguage)
        lines->addWidget(makeLanguageButton(footer), 0, Qt::AlignLeft);
    return footer;
}

// Installs the layout of `owner`, so it may run only once for each step: a widget that already has
// a layout does not take a second one.
AuthScaffold* scaffold(QWidget* owner, const QString& title, const QString& subtitle, const QString& headline,
                       QWidget* body, QWidget* footer)
{
    AuthScaffold::Content content;
    content.title = title;
    content.subtitle = subtitle;
    content.headline = headline;
    content.sellingPoints = AuthScaffold::standardSellingPoints();
    content.body = body;
    content.footer = footer;
    auto* page = new AuthScaffold(std::move(content), owner);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

// Checks only that there are enough characters. That they are digits, and at most 10, is the work
// of the filter and the length limit set in makePhoneField(). Blank text gives the caller's
// message, 9 characters give the 10-digit message, and 10 pass.
std::optional<UiText> phoneError(const QString& text, const UiText& emptyMessage)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return emptyMessage;
    if (trimmed.size() < 10)
        return UiText(u"Enter a valid 10-digit number");
    return std::nullopt;
}

// Text made of spaces counts as empty, in line with RegisterStep::submit(), which trims the values
// before it sends them.
std::optional<UiText> requiredError(const QString& text, const UiText& message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

// A round badge with the block icon.
class BlockBadge : public QWidget {
public:
    explicit BlockBadge(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::dangerSoft);
        painter.drawEllipse(rect());
        icons::paint(painter, QRectF(rect()), AppIcon("block"), 32, AppColors::danger);
    }
};

}  // namespace

AppTextField* makePhoneField(QWidget* parent, const UiText& emptyMessage)
{
    auto* field = new AppTextField(parent);
    field->setObjectName(QStringLiteral("mobileField"));
    field->setRequired(true);
    field->setPrefixText(QStringLiteral("+91  "));
    field->setInputFilters({InputFilters::digitsOnly()});
    field->setMaxLength(10);
    field->setKeyboardType(KeyboardType::phone);
    field->setLines(1);
    // The message is captured by value because the validator outlives this call. Login and
    // register each pass their own wording for an empty field.
    field->setValidator([emptyMessage](const QString& text) { return phoneError(text, emptyMessage); });
    field->setLabel(u"Mobile Number");
    field->setHint(u"Mobile number");
    return field;
}

QWidget* makeLegalFooter(const QString& words, QWidget* parent)
{
    // One line that wraps between its parts when the column is narrow.
    auto* line = new QWidget(parent);
    auto* flow = new FlowLayout(AppSpacing::s4, AppSpacing::s2, line);
    flow->setContentsMargins(0, 0, 0, 0);
    const TextStyle caption = AppText::caption().withColor(AppColors::muted);
    flow->addWidget(new Tr(UiText(words), caption, line));
    const UiGuard<QWidget> context(line);
    flow->addWidget(new TextLink(QStringLiteral("Terms"), context.bind([](QWidget& at) {
        // The flag picks the document: false opens the terms, true the Privacy Policy.
        runDetached(showLegalDialog(&at, false), QStringLiteral("Terms of service"));
    }),
                                 true, line));
    flow->addWidget(new Tr(u"and", caption, line));
    // The full stop stays with the last link.
    auto* last = new QWidget(line);
    auto* lastRow = new QHBoxLayout(last);
    lastRow->setContentsMargins(0, 0, 0, 0);
    lastRow->setSpacing(0);
    lastRow->addWidget(new TextLink(QStringLiteral("Privacy Policy"), context.bind([](QWidget& at) {
        runDetached(showLegalDialog(&at, true), QStringLiteral("Privacy policy"));
    }),
                                    true, last));
    auto* stop = new QLabel(QStringLiteral("."), last);
    applyTextStyle(stop, caption);
    lastRow->addWidget(stop);
    flow->addWidget(last);
    return line;
}

AppButton* makeLanguageButton(QWidget* parent)
{
    // Starts without a label; refresh() below sets it before the button is returned.
    auto* button = new AppButton(UiText(), AppButtonVariant::ghost, AppButtonSize::sm, parent);
    button->setObjectName(QStringLiteral("languageButton"));
    button->setIcon(AppIcon("language"));
    auto refresh = [button] {
        // The colon stays outside the translated word: a table row matches the word without it.
        button->setLabel(UiText::asIs(trText(QStringLiteral("Language")) + QStringLiteral(": ") +
                                      AccountStore::instance().language().englishName));
    };
    refresh();
    // Two things can make the label stale: the store's language, covered by this signal, and the
    // translation of the word, covered by retranslate(). With the button as context object the
    // connection ends when the button is destroyed, so the captured pointer is not used after
    // that.
    QObject::connect(&AccountStore::instance(), &AccountStore::changed, button, refresh);
    retranslate(button, refresh);
    button->setOnPressed(UiGuard<AppButton>(button).bind(
        [](AppButton& at) { runDetached(showLanguageDialog(&at), QStringLiteral("Language dialog")); }));
    return button;
}

// No flag is kept here. runRequest() starts its action under this same widget, and the question is
// put with the same key.
bool RequestStep::busy() const
{
    return uiActionRunning(this);
}

// isHidden() asks about the notice's own state. isVisible() would also be false while a parent is
// not shown, and an error on such a page would be missed.
std::optional<QString> RequestStep::errorText() const
{
    if (!notice_ || notice_->isHidden())
        return std::nullopt;
    return notice_->message();
}

// Call this first in a step's constructor. The scope is not stored: mayStart() finds it again
// through a field, so the fields have to be created inside this body.
QVBoxLayout* RequestStep::beginForm(QWidget* body)
{
    new FormScope(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    notice_ = new InlineNotice(UiText(), BadgeTone::danger, body);
    notice_->setObjectName(QStringLiteral("stepError"));
    // A hidden widget takes no room in the layout, so the first field sits at the top until there
    // is an error to show.
    notice_->hide();
    column->addWidget(notice_);
    return column;
}

// A step has one action button: action_ is what runRequest() hands on, so a second call would
// leave the earlier button out of the request's handling.
void RequestStep::addAction(QVBoxLayout* column, const UiText& label, std::function<void()> onPressed)
{
    action_ = new AppButton(label, AppButtonVariant::primary, AppButtonSize::lg);
    action_->setFullWidth(true);
    action_->setOnPressed(std::move(onPressed));
    column->addWidget(action_);
}

// The field is only the way to the form's scope, so one stands for all: RegisterStep passes just
// its mobile field. While a request runs, the check stops before validate().
bool RequestStep::mayStart(AppTextField* anyField) const
{
    // Enter runs the action too: never a second request while one runs.
    return !busy() && FormScope::of(anyField)->validate();
}

// Takes a function that makes the task, not the task itself: a task starts when it is created, so
// the action decides when the request begins. onDone is passed as the success handler and is not
// meant for cleanup after a failure.
void RequestStep::runRequest(std::function<QCoro::Task<>()> request, std::function<void()> onDone)
{
    runUiAction(this, std::move(request), {.button = action_, .notice = notice_, .onSuccess = std::move(onDone)});
}

// onCodeSent_ is kept because every submit may need it, while onRegister goes straight to the
// footer's link, its only user.
LoginStep::LoginStep(const QString& phone, std::function<void(QString)> onCodeSent, std::function<void()> onRegister,
                     QWidget* parent)
    : RequestStep(parent), onCodeSent_(std::move(onCodeSent))
{
    auto* body = new QWidget;
    QVBoxLayout* column = beginForm(body);
    mobile_ = makePhoneField(body, u"Please enter your mobile number");
    mobile_->setText(phone);
    mobile_->setAutofocus(true);
    connect(mobile_, &AppTextField::submitted, this, [this] { submit(); });
    column->addWidget(mobile_);
    addAction(column, u"Continue", [this] { submit(); });

    QWidget* footer = stepFooter(QStringLiteral("New to Mintora?"), QStringLiteral("Register here"),
                                 std::move(onRegister), QStringLiteral("By continuing you agree to our"), true);
    scaffold(this, QStringLiteral("Welcome Back!"), QStringLiteral("Enter your mobile number to continue"),
             QStringLiteral("Apki Dukan, Apka Hisaab"), body, footer);
}

void LoginStep::submit()
{
    if (!mayStart(mobile_))
        return;
    // One copy of the number serves both the request and the callback, so the next step gets the
    // number the code was requested for, even if the field's text changes in between.
    const QString number = mobile_->text().trimmed();
    // The request holds the store until it ends.
    runRequest([store = AccountStore::instanceHandle(), number] { return store->sendOtp(number, false); },
               [this, number] { onCodeSent_(number); });
}

RegisterStep::RegisterStep(std::function<void(QString)> onRegistered, std::function<void()> onLogin, QWidget* parent)
    : RequestStep(parent), onRegistered_(std::move(onRegistered))
{
    auto* body = new QWidget;
    QVBoxLayout* column = beginForm(body);

    name_ = new AppTextField(body);
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setRequired(true);
    name_->setPrefixIcon(AppIcon("person_outline"));
    name_->setKeyboardType(KeyboardType::name);
    name_->setAutofocus(true);
    name_->setValidator([](const QString& t) { return requiredError(t, u"Please enter your name"); });
    shop_ = new AppTextField(body);
    shop_->setObjectName(QStringLiteral("shopField"));
    shop_->setRequired(true);
    shop_->setPrefixIcon(AppIcon("storefront"));
    shop_->setValidator([](const QString& t) { return requiredError(t, u"Please enter your business name"); });
    name_->setLabel(u"Full Name");
    name_->setHint(u"e.g. Ramesh Kumar");
    shop_->setLabel(u"Business / Shop Name");
    shop_->setHint(u"e.g. Kumar General Store");
    // The keyboard's next action moves on to the following field.
    connect(name_, &AppTextField::submitted, this, [this] { shop_->editor()->setFocus(); });
    // mobile_ has not been created yet at this point. The lambda captures `this` and reads the
    // member when the signal comes, after the constructor has set it.
    connect(shop_, &AppTextField::submitted, this, [this] { mobile_->editor()->setFocus(); });
    column->addWidget(name_);
    column->addWidget(shop_);
    mobile_ = makePhoneField(body, u"Please enter mobile number");
    connect(mobile_, &AppTextField::submitted, this, [this] { submit(); });
    column->addWidget(mobile_);
    addAction(column, u"Send OTP", [this] { submit(); });

    QWidget* footer = stepFooter(QStringLiteral("Already have an account?"), QStringLiteral("Log in"),
                                 std::move(onLogin), QStringLiteral("By registering you agree to our"), false);

    scaffold(this, QStringLiteral("Create Account"), QStringLiteral("Fill in your details to create a free account"),
             QStringLiteral("Start managing your business today"), body, footer);
}

void RegisterStep::submit()
{
    if (!mayStart(mobile_))
        return;
    const QString number = mobile_->text().trimmed();
    // The values are trimmed and copied now, so later edits do not reach the request. The shop
    // goes before the name, the reverse of their order on the form; both are strings, so a swap
    // would still compile.
    runRequest([store = AccountStore::instanceHandle(), shop = shop_->text().trimmed(), name = name_->text().trimmed(),
                number] { return store->register_(shop, name, number); },
               [this, number] { onRegistered_(number); });
}

// The contact text is inserted after translation, so each language can place it where its sentence
// needs it. A translation has to keep the %1, or the contact details do not appear.
QString BlockedStep::supportLine()
{
    return trText(QStringLiteral("Contact support at %1 to get this reviewed."))
        .arg(QStringLiteral(MINTORA_SUPPORT_EMAIL) + QStringLiteral(" / ") + QStringLiteral(MINTORA_SUPPORT_PHONE));
}

// Sends no request and so does without the form scope, notice and busy state of the other two
// steps. The only way on is the back button, whose action comes from the caller.
BlockedStep::BlockedStep(std::function<void()> onBack, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addWidget(new BlockBadge(body), 0, Qt::AlignLeft);
    auto* text = new Tr(u"Your account has been blocked by Mintora.", AppText::bodyStrong(), body);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* support = new QLabel(body);
    support->setObjectName(QStringLiteral("supportLine"));
    // Plain text is forced because a QLabel otherwise guesses the format and could read a
    // translation or contact text as markup.
    support->setTextFormat(Qt::PlainText);
    support->setWordWrap(true);
    applyTextStyle(support, AppText::caption().withColor(AppColors::muted));
    retranslate(support, [support] { support->setText(supportLine()); });
    column->addWidget(support);
    back_ = new AppButton(u"Back to Login", AppButtonVariant::primary, AppButtonSize::lg, body);
    back_->setFullWidth(true);
    back_->setIcon(AppIcon("arrow_back"));
    back_->setOnPressed(std::move(onBack));
    column->addWidget(back_);

    // Without a footer the scaffold leaves out the gap above it too, so the button ends the
    // column.
    scaffold(this, QStringLiteral("Account Blocked"), QStringLiteral("Access to this account is currently suspended."),
             QStringLiteral("Your digital khata, built for the counter."), body, nullptr);
}

}  // namespace account
