/*
 * Serves cell pictures during painting: a request returns the kept image or starts a load, whose
 * end emits arrived so the cells can ask again. The states outlive the images in the cache, so a
 * URL may be marked loaded while its image is gone, and the next request loads it anew.
 */
#include "ui/table/table_pictures.h"

#include "platform/image_loader.h"

#include <QPointer>
#include <QUrl>

#include <QCoroTask>

namespace {

// About 2,000 pictures of a 34-pixel thumbnail at twice the density.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;

}  // namespace

TablePictures::TablePictures(QObject* parent) : QObject(parent), images_(kBudgetBytes) {}

TablePictures::State TablePictures::state(const QString& url) const
{
    return states_.value(url.trimmed(), State::none);
}

QImage TablePictures::picture(const QString& address, int pixels)
{
    const QString url = address.trimmed();
    if (url.isEmpty())
        return {};
    // Raised even during a load, so the finished image is scaled for the largest request so far.
    int& wanted = wanted_[url];
    wanted = qMax(wanted, pixels);
    switch (states_.value(url, State::none)) {
    case State::loading:
    case State::failed: return {};
    case State::loaded:
        if (const QImage* image = images_.object(url))
            return *image;
        break;  // pushed out of the budget: load it again
    case State::none: break;
    }
    load(url);
    return {};
}

void TablePictures::load(const QString& url)
{
    // Marked before the load starts, so further paints do not start a second one.
    states_.insert(url, State::loading);
    auto loader = platform::imageLoaderHandle();
    QPointer<TablePictures> self(this);
    QCoro::connect(loader->load(QUrl(url)), this, [self, url, loader](QImage image) {
        if (!self)
            return;
        if (image.isNull()) {
            self->states_.insert(url, State::failed);
        } else {
            // Kept at the size it is drawn at, cropped later to its box.
            const int side = qMax(1, self->wanted_.value(url, 64));
            // The shorter side decides: at 68, an image of 800 by 400 becomes 136 by 68 and still
            // covers its box.
            if (qMin(image.width(), image.height()) > side)
                image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            auto* kept = new QImage(std::move(image));
            // The cache owns the image from here and may delete it at once, so kept is not used
            // afterwards.
            self->images_.insert(url, kept, qMax<qsizetype>(1, kept->sizeInBytes()));
            self->states_.insert(url, State::loaded);
        }
        emit self->arrived();
    });
}
