// The C entry point of data/app.so: the host's embedding layer calls it to start the application.
#include "platform/embedding/engine.h"
#include "root/application_root.h"

extern "C" __attribute__((visibility("default"))) embedding::Engine* mintora_engine_create(int width, int height,
                                                                                           const QStringList* arguments)
{
    auto* view = new QWidget;
    view->resize(width, height);
    startApplication(view, arguments ? *arguments : QStringList());
    return new embedding::StandardEngine(view);
}
