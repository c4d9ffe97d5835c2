#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Positions by record id, for one pass over a store's lists. The store's records share their
// party's id text, so a lookup first matches the text's storage without reading it; other texts
// are matched by their characters, with each key's hash kept so that strings are compared only
// when hashes agree (ids share long prefixes). Open addressing over small slots, so the tables
// stay in cache; at most 5/8 full.
class IdIndex {
public:
    explicit IdIndex(qsizetype size);

    // The position of `id`, or -1.
    qsizetype find(const QString& id) const;
    // Adds `id` at `position` unless it is known; the position that holds it either way. `id`
    // must outlive the index.
    qsizetype insert(const QString& id, qsizetype position);

private:
    struct TextSlot {
        quint32 hash = 0;
        qint32 position = -1;
        QStringView id;
    };
    struct StorageSlot {
        const QChar* data = nullptr;
        qint32 size = 0;
        qint32 position = -1;
    };
    static size_t storageHash(const QString& id);

    std::vector<TextSlot> byText_;
    std::vector<StorageSlot> byStorage_;
    size_t mask_ = 0;
};
