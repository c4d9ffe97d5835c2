#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace testing_support {

class FakeHttpServer;

// Keeps a fake server's answers until the test releases it; they then go as scripted, and any later
// one goes at once. A test holds an answer instead of delaying it, so what it checks meanwhile
// cannot come too late on a busy machine.
class FakeHold {
public:
    void release()
    {
        released_ = true;
        for (auto& send : std::exchange(waiting_, {}))
            send();
    }
    bool released() const { return released_; }
    // For the server: `send` runs at the release, or at once when released already.
    void whenReleased(std::function<void()> send)
    {
        if (released_)
            send();
        else
            waiting_.push_back(std::move(send));
    }

private:
    bool released_ = false;
    std::vector<std::function<void()>> waiting_;
};

// From now on the answers of one method and path (as scripted with on()) wait for `hold`.
void holdAnswers(FakeHttpServer& server, const QByteArray& method, const QString& path, std::shared_ptr<FakeHold> hold);

}  // namespace testing_support
