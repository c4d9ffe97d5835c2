#include "state/change_intent.h"

#include "state/quiet_reload.h"

bool ChangeIntent::press(const QJsonObject& input)
{
    pressed_ = true;
    resumed_ = resends(input);
    if (!resumed_) {
        input_ = input;
        kept_.reset();
        lost_ = false;
    }
    return resumed_;
}

ChangeIntent::Send ChangeIntent::send(const QJsonObject& body, const QString& version)
{
    if (!pressed_)
        press(body);
    if (!resumed_ || !kept_)
        kept_ = Send{body, ChangeTags{newIdempotencyKey(), version}};
    sending_ = true;
    return *kept_;
}

void ChangeIntent::finish(const std::exception_ptr& failure)
{
    pressed_ = false;
    resumed_ = false;
    sending_ = false;
    lost_ = failure && answerLost(failure);
    if (!lost_) {
        kept_.reset();
        input_ = QJsonObject();
    }
}
