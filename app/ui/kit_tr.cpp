#include "ui/kit_tr.h"

namespace kit {

QString tr(const QString& english)
{
    return english;
}

void onLanguageChanged(QObject* owner, std::function<void()> refresh)
{
    Q_UNUSED(owner);
    Q_UNUSED(refresh);
}

}  // namespace kit
