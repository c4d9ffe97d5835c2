#include "state/saved_in_place.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

QList<EntryPtr> entriesWithSaved(const QList<EntryPtr>& list, const QString& oldId, const QString& newId,
                                 EntryPtr saved, qsizetype entriesPerPart)
{
    const qsizetype parts =
        std::clamp<qsizetype>(list.size() / std::max<qsizetype>(entriesPerPart, 1), 1, QThread::idealThreadCount());
    const auto part = [&list, &oldId, &newId](qsizetype from, qsizetype to, qsizetype room) {
        QList<EntryPtr> kept;
        kept.reserve(room);
        for (qsizetype i = from; i < to; ++i) {
            if (list[i]->id != oldId && list[i]->id != newId)
                kept.append(list[i]);
        }
        return kept;
    };
    std::vector<QFuture<QList<EntryPtr>>> aside;
    for (qsizetype at = 1; at < parts; ++at)
        aside.push_back(QtConcurrent::run(part, list.size() * at / parts, list.size() * (at + 1) / parts,
                                          list.size() * (at + 1) / parts - list.size() * at / parts));
    // The first part is made in the list returned, with room for every part: nothing is copied twice.
    QList<EntryPtr> next = part(0, list.size() / parts, list.size() + 1);
    for (QFuture<QList<EntryPtr>>& read : aside)
        next.append(read.takeResult());
    next.append(std::move(saved));
    return next;
}
