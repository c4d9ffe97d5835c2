#pragma once

#include <QTest>

#include <memory>
#include <string>

namespace testing_support {

// A key's name for a failure message. QTest::toString hands over a copy of its own (qstrdup) that
// the caller frees.
inline std::string keyName(Qt::Key key)
{
    const std::unique_ptr<char[]> name(QTest::toString(key));
    return name ? std::string(name.get()) : std::string();
}

}  // namespace testing_support
