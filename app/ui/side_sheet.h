#pragma once

#include "i18n/ui_text.h"
#include "ui/overlay_outcome.h"
#include "ui/overlay_route.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

// Builders receive the sheet itself: closeOverlay(sheet, value) closes it with a value.
using SheetBodyBuilder = std::function<QWidget*(QWidget* sheet)>;
using SheetActionsBuilder = std::function<QList<QWidget*>(QWidget* sheet)>;

// A sheet's title and subtitle are texts to translate or data (a party's name) shown as it is.
struct SideSheetOptions {
    UiText subtitle;
    SheetActionsBuilder actionsBuilder;  // none: no footer
    // Released (deleted, in list order) once the closed sheet has left the screen, whichever
    // way it closed. They belong to the sheet from the call on.
    QList<QObject*> owns;
};

// The panel of a side sheet: exactly its width, the window's full height, at the right edge.
class SideSheet : public QWidget {
    Q_OBJECT
public:
    SideSheet(const UiText& title, int width, SideSheetOptions& options, const SheetBodyBuilder& body,
              QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QWidget* footer() const { return footer_; }
    QWidget* closeButton() const { return closeButton_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* body_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* closeButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// Slides the sheet in from the right edge of the window of `context` over 220 ms. The outcome
// is null when `context` is in no window (the owned objects are then released at once).
std::shared_ptr<OverlayOutcome> openSideSheet(QWidget* context, SheetBodyBuilder body, const UiText& title,
                                              double width, SideSheetOptions options);

// Completes with the value the sheet was closed with; none after its close button, Esc or a
// click on the barrier.
template <typename T>
QCoro::Task<std::optional<T>> showSideSheet(QWidget* context, SheetBodyBuilder body, UiText title, double width,
                                            SideSheetOptions options = {})
{
    auto outcome = openSideSheet(context, std::move(body), title, width, std::move(options));
    if (!outcome)
        co_return std::nullopt;
    co_return overlayValue<T>(co_await waitFor(outcome));
}
