#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// A local precondition failed. what() is the user-facing message, shown as it is.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The text a screen shows for a failure: the message alone, for a service error as for a
// state error.
inline QString failureText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}
