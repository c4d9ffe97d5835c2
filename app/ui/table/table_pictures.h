#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

// The pictures of one table's cells, by URL, loaded through the platform's image loader on the
// first paint that asks for them. A URL that failed is not asked for again; loaded pictures are
// kept scaled to the largest size they were drawn at, within a memory budget (a picture pushed
// out is loaded again when it is next drawn).
class TablePictures final : public QObject {
    Q_OBJECT
public:
    enum class State { none, loading, loaded, failed };

    explicit TablePictures(QObject* parent = nullptr);

    // The picture to draw `pixels` device pixels wide, or a null image while it loads or when it
    // failed. Starts the load the first time a URL is asked for.
    QImage picture(const QString& url, int pixels);
    State state(const QString& url) const;

signals:
    // A load ended (either way): the cells that ask for it should be drawn again.
    void arrived();

private:
    void load(const QString& url);

    QHash<QString, State> states_;
    QHash<QString, int> wanted_;
    QCache<QString, QImage> images_;
};
