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

// Reads sent ahead answer the next read of their key, once; a write or removal in between, or an
// answer that has grown old, makes the key be read again. A second storage stands for another
// window on the same keyring, whose change shows only where the keyring is asked again.
TEST(KeychainStorage, ReadsSentAheadAnswerTheNextReadOnce)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_PRIVATE_KEYRING"))
        GTEST_SKIP() << "runs under tests/support/with-private-keyring.sh (ctest: keychain_roundtrip)";

    const QString service = QStringLiteral("Mintora test");
    platform::KeychainStorage storage(service);
    platform::KeychainStorage elsewhere(service);
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    const QString kept = QStringLiteral("kept_") + id, written = QStringLiteral("written_") + id,
                  removed = QStringLiteral("removed_") + id, absent = QStringLiteral("absent_") + id;
    runSync(storage.write(kept, QStringLiteral("first")));
    runSync(storage.write(written, QStringLiteral("first")));
    runSync(storage.write(removed, QStringLiteral("first")));

    runSync(storage.prefetch({kept, written, removed, absent}));
    runSync(elsewhere.write(kept, QStringLiteral("changed elsewhere")));
    runSync(storage.write(written, QStringLiteral("written here")));
    runSync(storage.remove(removed));

    EXPECT_EQ(runSync(storage.read(kept)), std::optional<QString>(QStringLiteral("first"))) << "the answer read ahead";
    EXPECT_EQ(runSync(storage.read(kept)), std::optional<QString>(QStringLiteral("changed elsewhere")))
        << "used once, then the keyring is asked again";
    EXPECT_EQ(runSync(storage.read(written)), std::optional<QString>(QStringLiteral("written here")));
    EXPECT_EQ(runSync(storage.read(removed)), std::nullopt);
    EXPECT_EQ(runSync(storage.read(absent)), std::nullopt);

    // An answer kept longer than its life is not used.
    platform::KeychainStorage forgetful(service, std::chrono::minutes(1), std::chrono::milliseconds(0));
    runSync(forgetful.prefetch({kept}));
    runSync(elsewhere.write(kept, QStringLiteral("changed again")));
    EXPECT_EQ(runSync(forgetful.read(kept)), std::optional<QString>(QStringLiteral("changed again")));

    for (const QString& key : {kept, written, removed, absent})
        runSync(storage.remove(key));
}

// Processes that share the keyring take turns: a second taker waits while the first holds its
// turn, gives up once its patience is over, and gets the turn once the first lets go.
TEST(KeychainStorage, ASecondTakerWaitsForTheTurn)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_PRIVATE_KEYRING"))
        GTEST_SKIP() << "runs under tests/support/with-private-keyring.sh (ctest: keychain_roundtrip)";

    using namespace std::chrono_literals;
    platform::KeychainStorage one(QStringLiteral("Mintora test")), other(QStringLiteral("Mintora test"));
    std::shared_ptr<void> first = runSync(one.takeTurn(QStringLiteral("turn"), 5s));
    ASSERT_NE(first, nullptr);
    // No patience left: refused at the first try while the turn is held, given when it is free.
    EXPECT_EQ(runSync(other.takeTurn(QStringLiteral("turn"), 0ms)), nullptr);
    EXPECT_NE(runSync(other.takeTurn(QStringLiteral("another turn"), 0ms)), nullptr);

    // A patient taker tried once, found the turn held and waits; the turn let go, it has it.
    auto waiting = other.takeTurn(QStringLiteral("turn"), 5min);
    EXPECT_FALSE(waiting.isReady());
    first.reset();
    EXPECT_NE(runSync(std::move(waiting)), nullptr);
}

// Without a session bus (tests/support/without-session-bus.sh) a read sent ahead fails at once,
// and its failure reaches the read that takes its answer: the keyring trouble is not lost as
// "nothing stored".
TEST(KeychainStorageWithoutBus, AFailedReadAheadFailsTheReadThatTakesIt)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_NO_SESSION_BUS"))
        GTEST_SKIP() << "runs under tests/support/without-session-bus.sh (ctest: keychain_without_session_bus)";

    platform::KeychainStorage storage(QStringLiteral("Mintora test"));
    runSync(storage.prefetch({QStringLiteral("mintora_refresh")}));
    try {
        runSync(storage.read(QStringLiteral("mintora_refresh")));
        ADD_FAILURE() << "read without a session bus";
    } catch (const platform::SecureStorageError& failure) {
        EXPECT_EQ(failure.trouble(), platform::SecureStorageTrouble::unavailable);
    }
}
