/*
 * Keeps two hash tables over the same ids, one keyed by the address of the text's storage, the
 * other by its characters. insert() settles duplicates in the text table; find() tries the cheaper
 * storage table first.
 */
#include "core/id_index.h"

#include <QHashFunctions>

IdIndex::IdIndex(qsizetype size)
{
    size_t capacity = 16;
    // 10 ids fit 16 slots, 11 take 32. The tables never grow, and a probe for an unknown id ends
    // only at a free slot, so no more than `size` ids may be added.
    while (capacity * 5 < size_t(size) * 8)
        capacity *= 2;
    byText_.resize(capacity);
    byStorage_.resize(capacity);
    mask_ = capacity - 1;
}

size_t IdIndex::storageHash(const QString& id)
{
    return qHash(quintptr(id.constData()));
}

qsizetype IdIndex::find(const QString& id) const
{
    for (size_t at = storageHash(id) & mask_;; at = (at + 1) & mask_) {
        const StorageSlot& slot = byStorage_[at];
        if (slot.position < 0)
            break;
        if (slot.data == id.constData() && slot.size == id.size())
            return slot.position;
    }
    const quint32 hash = quint32(qHash(id));
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const TextSlot& slot = byText_[at];
        if (slot.position < 0)
            return -1;
        if (slot.hash == hash && slot.id == id)
            return slot.position;
    }
}

qsizetype IdIndex::insert(const QString& id, qsizetype position)
{
    const quint32 hash = quint32(qHash(id));
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
        TextSlot& slot = byText_[at];
        if (slot.position < 0) {
            slot = {hash, qint32(position), id};
            break;
        }
        // A known text returns here, so only its first storage is entered below; find() reaches
        // other copies by their characters.
        if (slot.hash == hash && slot.id == id)
            return slot.position;
    }
    for (size_t at = storageHash(id) & mask_;; at = (at + 1) & mask_) {
        StorageSlot& slot = byStorage_[at];
        if (slot.position < 0) {
            slot = {id.constData(), qint32(id.size()), qint32(position)};
            return position;
        }
    }
}
