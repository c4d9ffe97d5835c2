#include "features/parties/open_from.h"

#include "ui/ui_action.h"

namespace parties {

void openFrom(QWidget* screen, std::function<QCoro::Task<>()> open)
{
    // The task runs on by itself; nothing awaits an opener.
    (void)runUiAction(screen, std::move(open), {.exclusive = false});
}

}  // namespace parties
