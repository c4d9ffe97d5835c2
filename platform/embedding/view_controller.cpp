#include "platform/embedding/view_controller.h"

#include <QDir>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace embedding {

EngineProject::EngineProject(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

QString EngineProject::assetsPath() const
{
    return QDir(dataFolder_).filePath(QStringLiteral("assets"));
}

QString EngineProject::applicationLibraryPath() const
{
    return QDir(dataFolder_).filePath(QStringLiteral("app.so"));
}

std::unique_ptr<ViewController> ViewController::create(int width, int height, const EngineProject& project)
{
    // Kept loaded for the life of the process: the library's code outlives any one engine. Held
    // in a list the process can reach to its end, so it is kept, not lost.
    static auto* const keptLibraries = new QList<QLibrary*>;
    auto* library = keptLibraries->emplace_back(new QLibrary(project.applicationLibraryPath()));
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    std::unique_ptr<Engine> engine;
    if (library->load()) {
        if (auto entry = reinterpret_cast<EntryPoint>(library->resolve(kEntryPointName))) {
            const QStringList arguments = project.entryPointArguments();
            engine.reset(entry(width, height, &arguments));
        }
    }
    if (!engine || !engine->view()) {
        std::fprintf(stderr, "Failed to create view controller.\n");
        if (!library->isLoaded())
            std::fprintf(stderr, "%s\n", qPrintable(library->errorString()));
        std::fflush(stderr);
        return nullptr;
    }
    return std::unique_ptr<ViewController>(new ViewController(std::move(engine)));
}

ViewController::ViewController(std::unique_ptr<Engine> engine) : engine_(std::move(engine))
{
    view()->installEventFilter(this);
}

ViewController::~ViewController() = default;

void ViewController::setNextFrameCallback(std::function<void()> action)
{
    nextFrame_ = std::move(action);
}

void ViewController::forceRedraw()
{
    if (redrawPending_)
        return;
    redrawPending_ = true;
    // After the current turn of the event loop, once the view has laid itself out.
    QTimer::singleShot(0, this, [this] {
        redrawPending_ = false;
        QWidget* v = view();
        if (!v)
            return;
        if (v->isVisible()) {
            v->update();
        } else if (hasContent()) {
            // A hidden window paints nothing on screen: draw the frame off screen, at the size
            // the window will show (a hidden window's layout waits for the show otherwise). An
            // empty view's frame would show nothing, so it is not drawn.
            if (QLayout* layout = v->window()->layout())
                layout->activate();
            QImage frame(v->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            v->render(&frame);
        }
    });
}

bool ViewController::hasContent() const
{
    const QWidget* v = view();
    if (!v)
        return false;
    for (const QObject* child : v->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisibleTo(v))
            return true;
    }
    return false;
}

bool ViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view() || !nextFrame_)
        return false;
    if (event->type() == QEvent::Paint && hasContent())
        QTimer::singleShot(0, this, [this] { framePainted(); });
    else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)
        forceRedraw();  // the content arrived: draw its first frame, though the window is hidden
    return false;
}

void ViewController::framePainted()
{
    if (auto action = std::exchange(nextFrame_, {}))
        action();
}

}  // namespace embedding
