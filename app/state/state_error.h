#pragma once

#include <QString>

#include <stdexcept>

// A local precondition failed. what() is the user-facing message, shown as it is.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
