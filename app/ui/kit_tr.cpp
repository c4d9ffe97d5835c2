/*
 * Connects a refresh callback to the textsChanged signal, with owner as context.
 */
#include "ui/kit_tr.h"

#include "i18n/i18n.h"

namespace kit {

void onLanguageChanged(QObject* owner, std::function<void()> refresh)
{
    QObject::connect(&I18n::instance(), &I18n::textsChanged, owner, std::move(refresh));
}

}  // namespace kit
