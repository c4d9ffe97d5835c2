#pragma once

// A small A4 PDF writer over cairo's PDF surface and pango's text layout: text is shaped (Devanagari
// conjuncts and matras), wrapped and measured, and the fonts are embedded as subsets with Unicode
// maps, so the PDF's text can be selected and extracted.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace svc::pdf {

struct Colour {
    double r = 0.098, g = 0.11, b = 0.118;  // ink
};
inline constexpr Colour kInk{};
inline constexpr Colour kMuted{0.4, 0.459, 0.447};
inline constexpr Colour kBrand{0.0, 0.204, 0.169};
inline constexpr Colour kSuccess{0.031, 0.49, 0.353};
inline constexpr Colour kDanger{0.78, 0.278, 0.278};
inline constexpr Colour kBorder{0.886, 0.91, 0.941};
inline constexpr Colour kShade{0.949, 0.957, 0.965};

// Bounds on one document's work, far above any document a shop makes: pages, lines of text, and
// the characters of one text drawn (a longer one, stored before texts had limits, is cut).
inline constexpr int kMaxPages = 250;
inline constexpr int kMaxLines = 25000;
inline constexpr std::size_t kMaxTextCharacters = 2000;

// A document past the bounds above.
struct TooLong : std::runtime_error {
    TooLong() : std::runtime_error("the document is too long") {}
};
// A render given up on the way: its client went away, or the service is stopping.
struct Abandoned : std::runtime_error {
    Abandoned() : std::runtime_error("the render was abandoned") {}
};

// What renders on this thread ask as they go: whether to give up (see Abandoned).
void setAbandonCheck(std::function<bool()> check);

// Renders take their font map from a pool of kRenderSlots, in arrival order, and one shop holds at
// most a quarter of them while another shop waits; alone it may use all but kSlotsKeptFree.
inline constexpr int kRenderSlots = 8;
inline constexpr int kSlotsKeptFree = 2;

// Runs `write` (which makes one Document and answers its finish()) twice on one slot of `shop`:
// first measuring only, so a document past the bounds is refused (TooLong) before anything is
// drawn, then drawing. Answers the PDF's bytes. It runs on the slot this thread holds through a
// Reservation, else it waits for one here.
std::string measuredThenDrawn(const std::string& shop, const std::function<std::string()>& write);

// A place in the queue for a render slot that keeps no thread waiting: whenReady's `go` is called
// once the slot is this render's (at once, or later on the thread that gave one back), in the
// queue's order and by its fairness between shops. The slot goes back (or the place in the queue
// is left) when the reservation ends.
class Reservation {
public:
    explicit Reservation(std::string shop);
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    void whenReady(std::function<void()> go);
    // While the render runs on this thread, measuredThenDrawn takes this slot.
    void enter();
    void leave();

    struct Waiter;

private:
    std::unique_ptr<Waiter> waiter_;
};
// Test switch: a render that draws exactly this text waits there until it is abandoned.
void setHoldText(std::string text);

enum class Align { left, right, center };

struct Style {
    double size = 10;
    int weight = 400;  // 400 regular, 600 semi-bold, 700 bold
    Colour colour = kInk;
    Align align = Align::left;
};

class Document {
public:
    static constexpr double kPageWidth = 595.276;  // A4 in points
    static constexpr double kPageHeight = 841.89;
    static constexpr double kMargin = 40;

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    double left() const { return kMargin; }
    double right() const { return kPageWidth - kMargin; }
    double width() const { return right() - left(); }
    double bottom() const { return kPageHeight - kMargin; }

    // The writing position from the top of the page; blocks move it down.
    double y = kMargin;

    // Draws plain text (never markup) in a box of width `w` at (x, top); answers its height.
    double text(double x, double top, double w, const std::string& text, const Style& style);
    double measure(double w, const std::string& text, const Style& style);
    void rule(double top, double x1, double x2, const Colour& colour = kBorder, double thickness = 0.6);
    void fill(double x, double top, double w, double h, const Colour& colour);
    void frame(double x, double top, double w, double h, const Colour& colour);
    // Starts a new page when `height` does not fit below `y`; answers whether it did. Past the
    // bounds, these and the drawing calls throw TooLong, and Abandoned once the render is given up.
    bool ensure(double height);
    void newPage();
    // Ends the document; answers the PDF's bytes (nothing while only measuring).
    std::string finish();

private:
    // Counts the drawn lines against the bound and gives up when asked to.
    void checkpoint(int lines);
    // The lines and height (in pango units) of a text laid out in width `w`.
    std::pair<int, int> size(double w, const std::string& text, const Style& style);

    std::string bytes_;
    PangoFontMap* fontMap_ = nullptr;
    bool ownMap_ = false;  // taken by this document, not by measuredThenDrawn
    bool drawing_ = true;  // false while measuredThenDrawn measures
    int pages_ = 1;
    int lines_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    PangoContext* context_ = nullptr;
};

}  // namespace svc::pdf
