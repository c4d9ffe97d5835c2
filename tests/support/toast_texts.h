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
            texts.append(toast.message);
    return texts;
}

}  // namespace testing_support
