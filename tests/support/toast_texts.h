#pragma once

// The toasts a screen showed, for tests that read them (closeAllOverlays clears them between tests).
#include "ui/toast.h"

#include <QStringList>

namespace testing_support {

// The messages of the visible toasts of one tone, oldest first.
inline QStringList toastMessages(ToastTone tone)
{
    QStringList texts;
    for (const ToastData& toast : AppToast::items())
        if (toast.tone == tone)
            texts.append(toast.message.shown());
    return texts;
}

// "title: message" of each visible toast (the message alone without a title), oldest first.
inline QStringList toastLines()
{
    QStringList texts;
    for (const ToastData& toast : AppToast::items())
        texts.append(toast.title.isEmpty() ? toast.message.shown()
                                           : toast.title.shown() + QStringLiteral(": ") + toast.message.shown());
    return texts;
}

// Removes every visible toast.
inline void dismissToasts()
{
    for (const ToastData& toast : AppToast::items())
        AppToast::dismiss(toast.id);
}

}  // namespace testing_support
