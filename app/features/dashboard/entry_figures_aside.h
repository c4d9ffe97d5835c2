#pragma once

#include "features/dashboard/entry_figures.h"
#include "state/read_aside.h"

#include <QDate>
#include <QObject>

#include <memory>
#include <optional>

class DemoStore;

namespace dashboard {

// The entry figures of the store's content, kept for the dashboard's panels to share. A large
// shop's are read on a worker from the lists as they were, and taken only while the store still
// holds that content on that day: a newer content's figures are on their way then.
class EntryFiguresAside : public QObject {
    Q_OBJECT
public:
    explicit EntryFiguresAside(std::shared_ptr<DemoStore> store, QObject* parent = nullptr);

    // The figures of the store's content on `now`'s day: read at once for a small shop; for a
    // large one the last taken (none at first) while a worker reads the current ones, which
    // ready() announces.
    const EntryFigures& of(const QDateTime& now);

signals:
    void ready();

private:
    struct Key {
        quint64 content = 0;
        QDate day;
        bool operator==(const Key&) const = default;
    };
    std::shared_ptr<DemoStore> store_;
    ReadAside reads_;
    EntryFigures figures_;
    std::optional<Key> read_;  // of figures_
    std::optional<Key> reading_;  // on a worker
};

}  // namespace dashboard
