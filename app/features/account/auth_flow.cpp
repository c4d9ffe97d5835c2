/*
 * Shows one sign-in step at a time in a single layout and swaps it for the next. Steps know
 * nothing of each other: each gets callbacks that lead back into go() or toCode(). The accepted
 * number and the kind of request are kept here for the code step, and a verified code ends in the
 * session's signIn().
 */
#include "features/account/auth_flow.h"

#include "features/account/auth_steps.h"
#include "features/account/otp_step.h"
#include "state/app_session.h"

#include <QVBoxLayout>

AccountAuthFlow::AccountAuthFlow(AppSession& session, QWidget* parent)
    : QWidget(parent), session_(session), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    go(Step::login);
}

// Both members are set before go(), which reads them while it builds the code step: the number to
// verify, and whether going back leads to the register or the login step.
void AccountAuthFlow::toCode(const QString& phone, bool registration)
{
    phone_ = phone;
    registration_ = registration;
    go(Step::otp);
}

void AccountAuthFlow::go(Step step)
{
    step_ = step;
    QWidget* next = nullptr;
    switch (step) {
    case Step::login:
        // phone_ is empty at the start; after a return from the code step it fills the field
        // again.
        next = new account::LoginStep(
            phone_, [this](QString phone) { toCode(phone, false); }, [this] { go(Step::register_); }, this);
        break;
    case Step::register_:
        next = new account::RegisterStep([this](QString phone) { toCode(phone, true); }, [this] { go(Step::login); },
                                         this);
        break;
    case Step::otp:
        next = new account::OtpStep(phone_, registration_,
                                    {[this] { go(registration_ ? Step::register_ : Step::login); },
                                     [this] { session_.signIn(); }, [this] { go(Step::blocked); }},
                                    this);
        // A code step for another number never reuses the state of the previous one.
        next->setObjectName(QStringLiteral("otp-") + phone_);
        break;
    case Step::blocked: next = new account::BlockedStep([this] { go(Step::login); }, this); break;
    }
    layout_->addWidget(next);
    if (current_) {
        // Later: the step may be inside one of its own callbacks.
        layout_->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    current_ = next;
    next->show();
}
