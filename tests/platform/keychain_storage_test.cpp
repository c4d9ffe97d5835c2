#include "platform/system/keychain_storage.h"
#include "support/run_sync.h"

#include <QUuid>

#include <gtest/gtest.h>

using testing_support::runSync;

TEST(KeychainStorage, RoundTripOnAPrivateKeyring)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_PRIVATE_KEYRING"))
        GTEST_SKIP() << "runs under tests/support/with-private-keyring.sh (ctest: keychain_roundtrip)";

    platform::KeychainStorage storage(QStringLiteral("Mintora test"));
    const QString key = QStringLiteral("roundtrip_") + QUuid::createUuid().toString(QUuid::Id128);

    runSync(storage.write(key, QStringLiteral("secret value ₹")));
    EXPECT_EQ(runSync(storage.read(key)), std::optional<QString>(QStringLiteral("secret value ₹")));
    runSync(storage.remove(key));
    EXPECT_EQ(runSync(storage.read(key)), std::nullopt);
    // Deleting what is not there is not a failure.
    EXPECT_NO_THROW(runSync(storage.remove(key)));
}
