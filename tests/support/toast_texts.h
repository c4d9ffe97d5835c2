#pragma once

// The toasts a screen showed, for tests that read them: toasts are process-wide, so a test clears
// them when it ends.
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

inline void dismissToasts()
{
    for (const ToastData& toast : AppToast::items())
        AppToast::dismiss(toast.id);
}

}  // namespace testing_support
