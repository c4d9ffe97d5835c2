#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace testing_support {

// What a test holds a piece of work on until it lets it go: the work awaits the opening as an
// event, so nothing in the test waits for a time.
class Latch : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open()
    {
        open_ = true;
        emit opened();
    }
    // Completes once the latch is open: at once when it is open already.
    QCoro::Task<> wait()
    {
        if (!open_)
            co_await qCoro(this, &Latch::opened);
    }

signals:
    void opened();

private:
    bool open_ = false;
};

}  // namespace testing_support
