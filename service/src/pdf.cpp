/*
 * Lays out text with pango, draws it with cairo into a PDF held in memory, and shares out the font
 * maps this needs. A render gets its map by blocking in take or through a Reservation whose
 * callback runs once a map is granted. measuredThenDrawn puts that map in a thread-local Pass,
 * where the writer's Document picks it up, first to count lines and pages and then to draw. One
 * mutex guards the queue and the map counts, while the Pass, the entered reservation and the
 * abandon check belong to one thread.
 */
#include "pdf.h"

#include "util.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace svc::pdf {

// One entry of the queue. An empty go marks a thread blocked in take, which finds its own turn; a
// filled one marks a reservation, served by grantReady. The queue holds plain pointers, so an
// entry must outlive its place there.
struct Reservation::Waiter {
    std::string shop;
    std::function<void()> go;
    PangoFontMap* map = nullptr;
};

namespace {

// Covers only renders on the thread that set it; with no check set, abandoned() answers false.
thread_local std::function<bool()> abandonCheck;

bool abandoned()
{
    return abandonCheck && abandonCheck();
}

// Pango's font maps are not for use from two threads at once: each render takes a map of its own
// from a small pool. Renders that wait are served in arrival order, except that a shop holding a
// quarter of the maps lets another shop's waiting render go first: one shop's many renders keep
// another's one waiting for at most one render.
class FontMaps {
public:
    using Waiter = Reservation::Waiter;

    PangoFontMap* take(const std::string& shop)
    {
        // The entry lives on this stack, so both ways out erase it from the queue first.
        Waiter waiter{shop, {}, nullptr};
        std::unique_lock lock(mutex_);
        auto me = waiting_.insert(waiting_.end(), &waiter);
        while (!mayTake(me)) {
            if (abandoned()) {
                waiting_.erase(me);
                // Leaving can open the way for entries further back, so they are granted or woken
                // before the throw.
                auto ready = grantReady();
                lock.unlock();
                changed_.notify_all();
                run(ready);
                throw Abandoned();
            }
            // The wait ends every 50 ms even without a notify, because nothing signals changed_
            // when the abandon check turns true.
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
        waiting_.erase(me);
        PangoFontMap* map = grab(shop);
        auto ready = grantReady();
        lock.unlock();
        changed_.notify_all();
        run(ready);
        return map;
    }
    // Queues a waiter whose `go` is called once it holds a map (perhaps before this returns).
    void reserve(Waiter* waiter)
    {
        std::unique_lock lock(mutex_);
        waiting_.push_back(waiter);
        auto ready = grantReady();
        lock.unlock();
        run(ready);
    }
    // A waiter leaves the queue, or gives back the map it was granted.
    void release(Waiter* waiter)
    {
        std::unique_lock lock(mutex_);
        // Clearing the map keeps a second release, by the Reservation's destructor after a Lease
        // has ended, from giving it back twice.
        if (waiter->map) {
            putBack(waiter->map, waiter->shop);
            waiter->map = nullptr;
        } else {
            // Does nothing when the waiter was never queued or has already left.
            waiting_.remove(waiter);
        }
        auto ready = grantReady();
        lock.unlock();
        changed_.notify_all();
        run(ready);
    }
    void give(PangoFontMap* map, const std::string& shop)
    {
        std::unique_lock lock(mutex_);
        putBack(map, shop);
        auto ready = grantReady();
        lock.unlock();
        changed_.notify_all();
        run(ready);
    }

private:
    // Call only after unlocking: the mutex is not recursive, and a go that uses the pool would
    // lock it again.
    static void run(std::vector<std::function<void()>>& ready)
    {
        for (auto& go : ready) {
            go();
        }
    }
    // Needs the lock and a yes from mayTake, which keeps made_ within kRenderSlots. The shop's
    // count rises here and falls in putBack, so both must get the same name.
    PangoFontMap* grab(const std::string& shop)
    {
        ++held_[shop];
        if (!free_.empty()) {
            PangoFontMap* map = free_.back();
            free_.pop_back();
            return map;
        }
        ++made_;
        return pango_cairo_font_map_new();
    }
    void putBack(PangoFontMap* map, const std::string& shop)
    {
        free_.push_back(map);
        // held_ keeps only shops that hold a map now, so it does not grow with each shop served.
        if (--held_[shop] == 0) {
            held_.erase(shop);
        }
    }
    // Grants a map to each queued reservation whose turn it is; answers their calls, made after
    // the lock is let go.
    std::vector<std::function<void()>> grantReady()
    {
        std::vector<std::function<void()>> ready;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            // A blocked take is passed over here, yet it still stands ahead of later entries in
            // mayTake until its thread wakes.
            if ((*it)->go && mayTake(it)) {
                (*it)->map = grab((*it)->shop);
                ready.push_back(std::move((*it)->go));
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
        return ready;
    }
    // Whether `shop` must let other shops' waiting renders go first. A shop never holds the last
    // slots: another shop's render finds one free at once, and the cores they leave serve the rest.
    bool capped(const std::string& shop) const
    {
        // With 8 slots and 2 kept free, a shop holding 6 is refused whatever the queue holds. From
        // 2 to 5 it is refused only while another shop waits, and below 2 it is not capped.
        auto it = held_.find(shop);
        if (it != held_.end() && it->second >= kRenderSlots - kSlotsKeptFree) {
            return true;
        }
        if (it == held_.end() || it->second < kRenderSlots / 4) {
            return false;
        }
        return std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiter* other) { return other->shop != shop; });
    }
    // An entry's turn comes when a map is free or can still be made, its own shop is not capped,
    // and each entry ahead belongs to a capped shop. With A, A, B queued, A holding 2 and B none,
    // B's waiting caps A, so B passes both.
    bool mayTake(std::list<Waiter*>::iterator me) const
    {
        if (free_.empty() && made_ >= kRenderSlots) {
            return false;
        }
        for (auto it = waiting_.begin(); it != me; ++it) {
            if (!capped((*it)->shop)) {
                return false;  // an earlier render goes first
            }
        }
        return !capped((*me)->shop);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PangoFontMap*> free_;
    // Maps created so far, free or held; it does not go down, as maps are reused.
    int made_ = 0;
    std::list<Waiter*> waiting_;  // the waiting renders, in arrival order
    // Maps held per shop; a Document made outside measuredThenDrawn counts under the empty name.
    std::map<std::string, int> held_;
};

FontMaps& fontMaps()
{
    static FontMaps* maps = new FontMaps;  // never destroyed: renders may run while the program ends
    return *maps;
}

// The Reservation whose render runs on this thread.
thread_local Reservation::Waiter* reserved = nullptr;

// The slot of measuredThenDrawn on this thread, and whether its pass draws. Texts measured in the
// first pass are not laid out again for their height.
struct Pass {
    PangoFontMap* map = nullptr;
    bool drawing = false;
    std::unordered_map<std::string, std::pair<int, int>> sizes;  // key: lines and height
};
// Null outside measuredThenDrawn, which tells a Document to take a map of its own.
thread_local Pass* currentPass = nullptr;

std::string& holdText()
{
    static std::string text;
    return text;
}

// The text cut to the bound on one text's characters.
std::string bounded(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // falls before character 2001 and splits none. A text of exactly 2000 comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kMaxTextCharacters) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

// cairo hands over the PDF in pieces; closure is the Document's bytes_.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Drops the layout when the scope ends, also when checkpoint throws before the drawing.
struct Layout {
    PangoLayout* layout;
    ~Layout() { g_object_unref(layout); }
};

Layout makeLayout(PangoContext* context, double w, const std::string& text, const Style& style)
{
    Layout l{pango_layout_new(context)};
    PangoFontDescription* font = pango_font_description_from_string("Inter, Noto Sans Devanagari");
    // An absolute size is in the surface's units, here points; a plain one would be scaled by the
    // font map's resolution.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(l.layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(l.layout, static_cast<int>(w * PANGO_SCALE));
    // Breaks inside a word only when the word does not fit on a line by itself.
    pango_layout_set_wrap(l.layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l.layout,
                               style.align == Align::right        ? PANGO_ALIGN_RIGHT
                                   : style.align == Align::center ? PANGO_ALIGN_CENTER
                                                                  : PANGO_ALIGN_LEFT);
    pango_layout_set_text(l.layout, text.data(), static_cast<int>(text.size()));
    return l;
}

}  // namespace

void setAbandonCheck(std::function<bool()> check)
{
    abandonCheck = std::move(check);
}

void setHoldText(std::string text)
{
    holdText() = std::move(text);
}

Reservation::Reservation(std::string shop) : waiter_(std::make_unique<Waiter>(Waiter{std::move(shop), {}, nullptr})) {}

Reservation::~Reservation()
{
    fontMaps().release(waiter_.get());
}

void Reservation::whenReady(std::function<void()> go)
{
    // go must be in place before queueing, as grantReady may call it before reserve returns.
    waiter_->go = std::move(go);
    fontMaps().reserve(waiter_.get());
}

void Reservation::enter()
{
    // Without a granted map, measuredThenDrawn goes through take and waits there.
    reserved = waiter_->map ? waiter_.get() : nullptr;
}

void Reservation::leave()
{
    reserved = nullptr;
}

std::string measuredThenDrawn(const std::string& shop, const std::function<std::string()>& write)
{
    // The reserved slot goes back as soon as the document is made, before its bytes are sent.
    struct Lease {
        std::string shop;
        PangoFontMap* map;
        Reservation::Waiter* waiter;
        // Runs after Reset, being declared earlier, so the map goes back once no Pass on this
        // thread names it. The exchange below has cleared reserved, so a further call on this
        // thread does not use the slot again.
        ~Lease()
        {
            if (waiter) {
                fontMaps().release(waiter);
            } else {
                fontMaps().give(map, shop);
            }
        }
    } lease = reserved ? Lease{shop, reserved->map, std::exchange(reserved, nullptr)}
                       : Lease{shop, fontMaps().take(shop), nullptr};
    Pass pass;
    pass.map = lease.map;
    currentPass = &pass;
    struct Reset {
        ~Reset() { currentPass = nullptr; }
    } reset;
    // The answer is dropped; what stays is the cache of sizes, so write must lay out the same
    // document both times.
    write();
    pass.drawing = true;
    return write();
}

Document::Document()
{
    if (currentPass) {
        fontMap_ = currentPass->map;
        drawing_ = currentPass->drawing;
    } else {
        fontMap_ = fontMaps().take({});
        ownMap_ = true;
    }
    // cairo keeps the address of bytes_ and writes there until the surface is finished.
    surface_ = cairo_pdf_surface_create_for_stream(appendBytes, &bytes_, kPageWidth, kPageHeight);
    cr_ = cairo_create(surface_);
    context_ = pango_font_map_create_context(fontMap_);
    pango_cairo_update_context(cr_, context_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot start a PDF");
    }
}

Document::~Document()
{
    // Also releases what a throw before finish left behind. The map goes back last, because
    // another thread may take it at once.
    if (context_) {
        g_object_unref(context_);
    }
    if (cr_) {
        cairo_destroy(cr_);
    }
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
    if (ownMap_) {
        fontMaps().give(fontMap_, {});
    }
}

void Document::checkpoint(int lines)
{
    lines_ += lines;
    // Exactly 25000 lines pass; the next one throws.
    if (lines_ > kMaxLines) {
        throw TooLong();
    }
    if (abandoned()) {
        throw Abandoned();
    }
}

namespace {

// Colour is left out as it does not change the size. The text stands last, so a bar inside it
// cannot be mistaken for a separator.
std::string sizeKey(double w, const std::string& text, const Style& style)
{
    char head[64];
    std::snprintf(head, sizeof head, "%.3f|%.2f|%d|%d|", w, style.size, style.weight, static_cast<int>(style.align));
    return head + text;
}

}  // namespace

double Document::text(double x, double top, double w, const std::string& text, const Style& style)
{
    if (!holdText().empty() && text == holdText()) {
        logLine(std::clog, "test switch: a render is held (--hold-render)");
        while (!abandoned()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!drawing_) {
        auto [lines, height] = size(w, text, style);
        checkpoint(lines);
        return static_cast<double>(height) / PANGO_SCALE;
    }
    // Drawing needs the layout itself, so the cached size does not help here.
    Layout l = makeLayout(context_, w, bounded(text), style);
    checkpoint(pango_layout_get_line_count(l.layout));
    cairo_set_source_rgb(cr_, style.colour.r, style.colour.g, style.colour.b);
    // The current point is the layout's top left corner, not its baseline.
    cairo_move_to(cr_, x, top);
    pango_cairo_show_layout(cr_, l.layout);
    int width = 0, height = 0;
    pango_layout_get_size(l.layout, &width, &height);
    // Pango counts 1024 units to the point, so 12288 answers 12.
    return static_cast<double>(height) / PANGO_SCALE;
}

std::pair<int, int> Document::size(double w, const std::string& text, const Style& style)
{
    std::string key = currentPass ? sizeKey(w, text, style) : std::string();
    if (currentPass) {
        auto found = currentPass->sizes.find(key);
        if (found != currentPass->sizes.end()) {
            return found->second;
        }
    }
    Layout l = makeLayout(context_, w, bounded(text), style);
    int width = 0, height = 0;
    pango_layout_get_size(l.layout, &width, &height);
    std::pair<int, int> out{pango_layout_get_line_count(l.layout), height};
    if (currentPass) {
        currentPass->sizes.emplace(std::move(key), out);
    }
    return out;
}

double Document::measure(double w, const std::string& text, const Style& style)
{
    int height = size(w, text, style).second;
    // Adds no lines, since text counts them when the same text is placed.
    checkpoint(0);
    return static_cast<double>(height) / PANGO_SCALE;
}

void Document::rule(double top, double x1, double x2, const Colour& colour, double thickness)
{
    if (!drawing_) {
        return;
    }
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr_, thickness);
    cairo_move_to(cr_, x1, top);
    cairo_line_to(cr_, x2, top);
    cairo_stroke(cr_);
}

void Document::fill(double x, double top, double w, double h, const Colour& colour)
{
    if (!drawing_) {
        return;
    }
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_rectangle(cr_, x, top, w, h);
    cairo_fill(cr_);
}

void Document::frame(double x, double top, double w, double h, const Colour& colour)
{
    if (!drawing_) {
        return;
    }
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr_, 0.8);
    cairo_rectangle(cr_, x, top, w, h);
    cairo_stroke(cr_);
}

// bottom() is 801.89, so at y 760 a block of 40 fits and one of 50 starts a new page with y at 40.
// Callers must read y after this call.
bool Document::ensure(double height)
{
    if (y + height <= bottom()) {
        return false;
    }
    newPage();
    return true;
}

void Document::newPage()
{
    // pages_ starts at 1 for the first page, so page 250 is made and the 251st throws.
    if (++pages_ > kMaxPages) {
        throw TooLong();
    }
    checkpoint(0);
    if (drawing_) {
        cairo_show_page(cr_);
    }
    y = kMargin;
}

std::string Document::finish()
{
    if (!drawing_) {
        return {};
    }
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes the last page and the rest of the file through appendBytes, so the status
    // and bytes_ are final only after it.
    cairo_surface_finish(surface_);
    cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    // Null keeps the destructor from releasing it a second time.
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF: ") + cairo_status_to_string(status));
    }
    return std::move(bytes_);
}

}  // namespace svc::pdf
