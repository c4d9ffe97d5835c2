// A stand-in application library for the host's tests. Its view gets its content (a child widget)
// at once, or, with FAKE_APP_CONTENT_HELD set, when the test sets the view's (object name
// "fakeAppView") property "fakeAppRelease", after moving its window to its final place and size
// (300, 200, 1000 x 700), as the application's start-up does. With FAKE_APP_CLOSE_WHEN_SHOWN set it closes the window
// as soon as the host shows it; with FAKE_APP_NO_ENGINE it fails to start.
#include "platform/embedding/engine.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class CloseWhenShown final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* view = static_cast<QWidget*>(watched);
            QTimer::singleShot(50, view, [view] { view->window()->close(); });
        }
        return false;
    }
};

void addContent(QWidget* view)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("fakeAppContent"));
    auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->show();
}

// Puts the content in when the test releases it.
class HeldContent final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "fakeAppRelease") {
            auto* view = static_cast<QWidget*>(watched);
            view->removeEventFilter(this);
            view->window()->setGeometry(300, 200, 1000, 700);
            addContent(view);
        }
        return false;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) embedding::Engine* mintora_engine_create(int width, int height,
                                                                                           const QStringList*)
{
    if (qEnvironmentVariableIsSet("FAKE_APP_NO_ENGINE"))
        return nullptr;
    auto* view = new QWidget;
    view->resize(width, height);
    if (qEnvironmentVariableIsSet("FAKE_APP_CLOSE_WHEN_SHOWN"))
        view->installEventFilter(new CloseWhenShown(view));
    view->setObjectName(QStringLiteral("fakeAppView"));
    if (qEnvironmentVariableIsSet("FAKE_APP_CONTENT_HELD"))
        view->installEventFilter(new HeldContent(view));
    else
        addContent(view);
    return new embedding::StandardEngine(view);
}
