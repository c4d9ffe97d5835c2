#pragma once

#include <QAnimationDriver>

namespace testing_support {

// While it lives, no animation of the process moves on: a sheet that closes stays on the screen
// in its closing state, so what a test checks meanwhile cannot come after it has gone. Its end
// hands the animations back to Qt's own driver, and they run on.
class HeldAnimations final : public QAnimationDriver {
public:
    HeldAnimations() { install(); }
    ~HeldAnimations() override { uninstall(); }
    HeldAnimations(const HeldAnimations&) = delete;
    HeldAnimations& operator=(const HeldAnimations&) = delete;

    qint64 elapsed() const override { return 0; }
};

}  // namespace testing_support
