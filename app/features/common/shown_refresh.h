#pragma once

#include <QObject>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

// Runs a page's refresh for the store's changes that changed its lists' content: at once while the
// page is shown, else once when it shows again. A page of a large shop left behind in the workspace
// then does no work for changes nobody sees, and none for a save or load merely starting or ending.
class ShownRefresh : public QObject {
public:
    ShownRefresh(QWidget* page, std::shared_ptr<DemoStore> store, std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeChanged();
    void run();

    QWidget* page_;
    std::shared_ptr<DemoStore> store_;
    std::function<void()> refresh_;
    quint64 shownGeneration_ = 0;  // of the content the page last showed
    bool pending_ = false;
};
