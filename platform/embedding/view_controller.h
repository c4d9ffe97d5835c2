#pragma once

#include "platform/embedding/engine.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QEvent;

namespace embedding {

// Where the application lies: data/app.so beside the program, and the arguments it receives.
class EngineProject {
public:
    explicit EngineProject(QString dataFolder);
    QString dataFolder() const { return dataFolder_; }
    QString assetsPath() const;
    QString applicationLibraryPath() const;
    QStringList entryPointArguments() const { return arguments_; }
    void setEntryPointArguments(QStringList arguments) { arguments_ = std::move(arguments); }

private:
    QString dataFolder_;
    QStringList arguments_;
};

// Loads the application library, creates its engine and root view, and tells when the first
// frame has been painted. A frame counts once the view holds the application's content (a
// visible child widget): the paints of the still empty view before that show nothing worth a
// window.
class ViewController final : public QObject {
public:
    // Null, with "Failed to create view controller." on standard error, when the library cannot be
    // loaded or its entry point gives no engine or no view.
    static std::unique_ptr<ViewController> create(int width, int height, const EngineProject& project);
    ~ViewController() override;

    Engine* engine() const { return engine_.get(); }
    QWidget* view() const { return engine_ ? engine_->view() : nullptr; }

    // Runs `action` once, after the next frame of the view with content has been painted.
    void setNextFrameCallback(std::function<void()> action);
    // Paints a frame soon, also while the window is still hidden (then off screen, laid out at
    // the window's current size).
    void forceRedraw();
    // Whether the view holds content: a child widget that is shown within it.
    bool hasContent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ViewController(std::unique_ptr<Engine> engine);
    void framePainted();

    std::unique_ptr<Engine> engine_;
    std::function<void()> nextFrame_;
    bool redrawPending_ = false;
};

}  // namespace embedding
