#include "pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace svc::pdf {

namespace {

// Pango's font maps are not for use from two threads at once: each render takes a map of its own
// from a small pool, so renders of different shops never wait for each other's (a ninth render at
// once waits for a map to come back).
class FontMaps {
public:
    PangoFontMap* take()
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !free_.empty() || made_ < kMaps; });
        if (!free_.empty()) {
            PangoFontMap* map = free_.back();
            free_.pop_back();
            return map;
        }
        ++made_;
        return pango_cairo_font_map_new();
    }
    void give(PangoFontMap* map)
    {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(map);
        }
        returned_.notify_one();
    }

private:
    static constexpr int kMaps = 8;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PangoFontMap*> free_;
    int made_ = 0;
};

FontMaps& fontMaps()
{
    static FontMaps* maps = new FontMaps;  // never destroyed: renders may run while the program ends
    return *maps;
}

thread_local std::function<bool()> abandonCheck;

std::string& holdText()
{
    static std::string text;
    return text;
}

bool abandoned()
{
    return abandonCheck && abandonCheck();
}

// The text cut to the bound on one text's characters.
std::string bounded(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kMaxTextCharacters) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Layout {
    PangoLayout* layout;
    ~Layout() { g_object_unref(layout); }
};

Layout makeLayout(PangoContext* context, double w, const std::string& text, const Style& style)
{
    Layout l{pango_layout_new(context)};
    PangoFontDescription* font = pango_font_description_from_string("Inter, Noto Sans Devanagari");
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(l.layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(l.layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(l.layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l.layout, style.align == Align::right    ? PANGO_ALIGN_RIGHT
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

Document::Document() : fontMap_(fontMaps().take())
{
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
    if (context_) {
        g_object_unref(context_);
    }
    if (cr_) {
        cairo_destroy(cr_);
    }
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
    fontMaps().give(fontMap_);
}

void Document::checkpoint(int lines)
{
    lines_ += lines;
    if (lines_ > kMaxLines) {
        throw TooLong();
    }
    if (abandoned()) {
        throw Abandoned();
    }
}

double Document::text(double x, double top, double w, const std::string& text, const Style& style)
{
    if (!holdText().empty() && text == holdText()) {
        std::clog << "test switch: a render is held (--hold-render)" << std::endl;
        while (!abandoned()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Layout l = makeLayout(context_, w, bounded(text), style);
    checkpoint(pango_layout_get_line_count(l.layout));
    cairo_set_source_rgb(cr_, style.colour.r, style.colour.g, style.colour.b);
    cairo_move_to(cr_, x, top);
    pango_cairo_show_layout(cr_, l.layout);
    int width = 0, height = 0;
    pango_layout_get_size(l.layout, &width, &height);
    return static_cast<double>(height) / PANGO_SCALE;
}

double Document::measure(double w, const std::string& text, const Style& style)
{
    Layout l = makeLayout(context_, w, bounded(text), style);
    checkpoint(0);
    int width = 0, height = 0;
    pango_layout_get_size(l.layout, &width, &height);
    return static_cast<double>(height) / PANGO_SCALE;
}

void Document::rule(double top, double x1, double x2, const Colour& colour, double thickness)
{
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr_, thickness);
    cairo_move_to(cr_, x1, top);
    cairo_line_to(cr_, x2, top);
    cairo_stroke(cr_);
}

void Document::fill(double x, double top, double w, double h, const Colour& colour)
{
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_rectangle(cr_, x, top, w, h);
    cairo_fill(cr_);
}

void Document::frame(double x, double top, double w, double h, const Colour& colour)
{
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr_, 0.8);
    cairo_rectangle(cr_, x, top, w, h);
    cairo_stroke(cr_);
}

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
    if (++pages_ > kMaxPages) {
        throw TooLong();
    }
    checkpoint(0);
    cairo_show_page(cr_);
    y = kMargin;
}

std::string Document::finish()
{
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF: ") + cairo_status_to_string(status));
    }
    return std::move(bytes_);
}

}  // namespace svc::pdf
