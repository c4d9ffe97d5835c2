#pragma once

#include "state/app_session.h"
#include "support/local_service_fixture.h"

#include <memory>

namespace testing_support {

// LocalServiceTest with the process-wide AppSession of the test installed as well.
class LocalSessionTest : public LocalServiceTest {
protected:
    bool startService(const QStringList& extraArgs)
    {
        if (!LocalServiceTest::startService(extraArgs))
            return false;
        AppSession::setInstance(session);
        undoAtTearDown([] { AppSession::setInstance(nullptr); });
        return true;
    }

    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
};

}  // namespace testing_support
