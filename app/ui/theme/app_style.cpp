/*
 * Draws the application's widgets by overriding parts of Qt's Fusion style through a proxy. Qt
 * asks for sizes and hints first, then for sub-rectangles, then for painting, and these answers
 * have to agree: the scroll bar thumb is painted in the same rectangle that is reported for it,
 * and the menu mask uses the same corner radius as the menu frame. Cases not handled here go to
 * the base style. The style keeps no state of its own; a widget's variants come from the dynamic
 * properties for switches and errors, and its condition from the state flags in the style option.
 * Colours, radii and the calendar's heading font come from the token headers.
 */
#include "ui/theme/app_style.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"
#include "platform/services.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextCharFormat>

namespace {

// The scroll bar thickness also sets the thumb's corner radius, which is half of it. The switch
// sizes are used both for the reported indicator metrics and for painting, so layout and drawing
// change together.
constexpr int kScrollBarThickness = 6;
constexpr int kScrollBarMinSlider = 24;
constexpr int kIndicator = 18;
constexpr int kSwitchWidth = 34;
constexpr int kSwitchHeight = 20;

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// A switch is a check box carrying a dynamic property. An unset property gives an invalid
// QVariant, which reads as false, so plain check boxes need no setup; a null widget also counts as
// no switch.
bool isSwitch(const QWidget* widget)
{
    return widget && widget->property(AppStyle::switchProperty).toBool();
}

// The error property may sit on the widget or on a container around it, so marking a field's
// wrapper colours the input inside. The walk tests the window itself and then stops, so an error
// set on a parent window does not reach into a dialog it owns.
bool hasError(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(AppStyle::errorProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// A QRegion is made of whole pixels, so the curve is flattened to a polygon and rounded to
// integers. The result suits window masks; smooth edges need the antialiased painting in
// strokeRounded().
QRegion roundedRegion(const QRect& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Draws a rounded rectangle whose outline stays inside `rect`. A width of 0 means fill only, and
// must be turned into Qt::NoPen because a QPen of width 0 is a one-pixel cosmetic line. Painter
// state is saved and restored, so callers need not reset pen, brush or antialiasing.
void strokeRounded(QPainter* p, const QRectF& rect, qreal radius, const QColor& color, qreal width,
                   const QBrush& fill = Qt::NoBrush)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the path moves in by half the width: a 1.5 pen is inset
    // by 0.75, and its outer edge lands on the rectangle's edge.
    const qreal inset = width / 2;
    p->setPen(width > 0 ? QPen(color, width) : Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    p->restore();
}

void drawInputFrame(const QStyleOption* option, QPainter* p, const QWidget* widget)
{
    const bool focused = option->state & QStyle::State_HasFocus;
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool error = hasError(widget);
    QColor border = AppColors::border;
    qreal width = 1;
    // The error colour wins over the focus colour, so a focused field in error stays in the danger
    // colour and shows its focus only by the thicker line.
    if (error) {
        border = AppColors::danger;
        width = focused ? 1.5 : 1;
    } else if (focused && enabled) {
        border = AppColors::brand;
        width = 1.5;
    }
    strokeRounded(p, option->rect, AppRadius::br, border, width, AppColors::surface);
}

// The points are fractions of the box, so the mark scales with it. In a 16 by 16 box they fall at
// about (4, 8.3), (6.9, 11.2) and (12.2, 5.3) from the top left corner.
void drawCheckMark(QPainter* p, const QRectF& box, const QColor& color)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    path.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.33);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

// Paints the track at the left of the option's rectangle with its fixed size, whatever the width
// given. Only the on and off states exist here; the partial state of a check box is not drawn
// differently.
void drawSwitch(const QStyleOption* option, QPainter* p)
{
    const bool on = option->state & QStyle::State_On;
    const bool enabled = option->state & QStyle::State_Enabled;
    QRectF track(option->rect.left(), option->rect.center().y() - kSwitchHeight / 2.0 + 0.5, kSwitchWidth,
                 kSwitchHeight);
    QColor trackColor = on ? AppColors::brand : AppColors::borderStrong;
    if (!enabled)
        trackColor = withAlpha(trackColor, 0.45);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(trackColor);
    p->drawRoundedRect(track, kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    // The knob keeps a gap of 2 on each side of the track. With a track of 34 by 20 it is 16
    // across and starts at 2 when off and at 34 - 2 - 16 = 16 when on.
    const qreal d = kSwitchHeight - 4;
    const qreal x = on ? track.right() - 2 - d : track.left() + 2;
    p->setBrush(AppColors::white);
    p->drawEllipse(QRectF(x, track.top() + 2, d, d));
    // The ring needs both flags: focus alone, such as after a click, draws nothing. It is stroked
    // 2.5 outside the track, with the corner radius raised by 2 to follow the track's curve.
    if (option->state & QStyle::State_HasFocus && option->state & QStyle::State_KeyboardFocusChange) {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(AppColors::brand, 1.5));
        p->drawRoundedRect(track.adjusted(-2.5, -2.5, 2.5, 2.5), kSwitchHeight / 2.0 + 2, kSwitchHeight / 2.0 + 2);
    }
    p->restore();
}

}  // namespace

// QProxyStyle takes ownership of the Fusion style created here, and every call passed on to
// QProxyStyle below ends up there.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("AppStyle"));
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarThickness;
    case PM_ScrollBarSliderMin: return kScrollBarMinSlider;
    // Check box layout reserves the indicator's room from these two metrics, so a switch has to
    // report its wider size here or its label would run under the track.
    case PM_IndicatorWidth: return isSwitch(widget) ? kSwitchWidth : kIndicator;
    case PM_IndicatorHeight: return isSwitch(widget) ? kSwitchHeight : kIndicator;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return kIndicator;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing: return 8;
    case PM_ToolTipLabelFrameWidth: return 0;
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 4;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical: return 0;  // no press movement
    case PM_TabBarTabShiftVertical:
    case PM_TabBarTabShiftHorizontal: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Answers given here replace the base style's for every widget that asks; `returnData` is filled
// only for the two mask hints.
int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay: return 400;
    case SH_ToolTipLabel_Opacity: return 255;
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
        // A result of 1 tells the caller that the region was filled in. Without a mask structure
        // or an option there is no shape to give, so 0 is returned and no mask is applied.
        // Tooltips rely on this mask for their round corners, as their panel is painted as a plain
        // rectangle.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && option) {
            mask->region = roundedRegion(option->rect, hint == SH_ToolTip_Mask ? AppRadius::brSm : AppRadius::br);
            return 1;
        }
        return 0;
    case SH_UnderlineShortcut:
    case SH_EtchDisabledText:
    case SH_DitherDisabledText: return 0;
    case SH_ScrollBar_ContextMenu: return 0;
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_ScrollBar_LeftClickAbsolutePosition: return 1;
    // Makes an item's selection cover its icon as well as its text.
    case SH_ItemView_ShowDecorationSelected: return 1;
    case SH_Menu_SubMenuPopupDelay: return 150;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    switch (type) {
    case CT_LineEdit: {
        // Content padding 12 across and 11 down, as every text entry of the kit.
        const QSize s = QSize(size.width() + 24, size.height() + 22 - 2);
        return s.expandedTo(QSize(0, 38));
    }
    case CT_PushButton: {
        const QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The base style's width is kept when it is larger, but its height is ignored. Content of
        // 60 by 17 asks for at least 88 across and gets the minimum height of 36; a content height
        // of 20 gives 38.
        return QSize(qMax(s.width(), size.width() + 28), qMax(36, size.height() + 18));
    }
    default: return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

// Splits the scroll bar into the parts used for both painting and mouse hits. With the arrow
// buttons gone, the page area before the thumb, the thumb and the page area after it fill the
// whole length without gaps.
QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                               const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // No arrow buttons: the groove is the whole bar.
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QRect r = bar->rect;
            const int length = horizontal ? r.width() : r.height();
            const int range = bar->maximum - bar->minimum;
            // With nothing to scroll the thumb fills the bar, which also keeps the division below
            // from being reached with an empty range.
            int slider = length;
            if (range > 0) {
                // The thumb takes the share of the bar that one page takes of the whole content. A
                // bar of 200 with range 300 and page step 100 gets 200 * 100 / 400 = 50. The
                // 64-bit arithmetic keeps the product from overflowing on long content.
                slider = int(qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep));
                // Long content would shrink the thumb to almost nothing, so it is held at 24 or
                // more: 200 * 100 / 10000 = 2 becomes 24. On a bar shorter than 24 the lower bound
                // drops to the bar's length, since qBound needs its minimum to be no greater than
                // its maximum.
                slider = qBound(qMin(kScrollBarMinSlider, length), slider, length);
            }
            // The thumb can travel only the length it does not cover. With length 200, thumb 50
            // and a position of 150 in 0 to 300, it starts at 75, leaving 75 before it and 75
            // after it.
            const int pos = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - slider,
                                                    bar->upsideDown);
            // Turns a start and extent along the bar into a rectangle, so the cases below serve
            // both orientations.
            auto along = [&](int start, int extent) {
                return horizontal ? QRect(r.left() + start, r.top(), extent, r.height())
                                  : QRect(r.left(), r.top() + start, r.width(), extent);
            };
            switch (sc) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine: return QRect();
            case SC_ScrollBarGroove: return r;
            case SC_ScrollBarSlider: return along(pos, slider);
            case SC_ScrollBarSubPage: return along(0, pos);
            case SC_ScrollBarAddPage: return along(pos + slider, length - pos - slider);
            default: break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sc, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // Narrows the text area by 10 more on each side than the base style does. It belongs with the
    // CT_LineEdit padding in sizeFromContents(): widening this inset alone would leave less room
    // for the text than the size hint promised.
    if (element == SE_LineEditContents) {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        return r.adjusted(10, 0, -10, 0);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

// A case that returns has painted the element completely; one that breaks leaves it to the base
// style at the end.
void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                             const QWidget* widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // A line width of 0 means a line edit without a frame, such as an editor embedded in
        // another control. It gets only a plain background, so no second border appears inside its
        // host.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            drawInputFrame(option, p, widget);
        else
            p->fillRect(option->rect, option->palette.base());
        return;
    case PE_FrameLineEdit: drawInputFrame(option, p, widget); return;
    case PE_PanelTipLabel: p->fillRect(option->rect, AppColors::ink); return;
    case PE_PanelMenu:
    case PE_FrameMenu: strokeRounded(p, option->rect, AppRadius::br, AppColors::border, 1, AppColors::surface); return;
    case PE_IndicatorCheckBox: {
        if (isSwitch(widget)) {
            drawSwitch(option, p);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const bool partial = option->state & State_NoChange;
        // Moving the box in by 1 turns an 18 by 18 indicator into one of 16 by 16, and the outline
        // is then drawn inside that.
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        if (on || partial) {
            const QColor fill = enabled ? AppColors::brand : AppColors::faint;
            strokeRounded(p, box, 4, fill, 1.5, fill);
            // The on state gets the check mark and the partial state a dash. In a box 16 across
            // the dash starts at 4, is 8 long and 2 high.
            if (on)
                drawCheckMark(p, box, AppColors::white);
            else
                p->fillRect(QRectF(box.left() + 4, box.center().y() - 1, box.width() - 8, 2), AppColors::white);
        } else {
            const QColor outline =
                (option->state & State_MouseOver) && enabled ? AppColors::brand : AppColors::borderStrong;
            strokeRounded(p, box, 4, outline, 1.5, enabled ? AppColors::surface : AppColors::surfaceMuted);
        }
        return;
    }
    case PE_IndicatorRadioButton: {
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        // Disabled is tested first, so a disabled button shows the faint colour whether it is
        // chosen or not. The dot below reuses this colour and always matches its ring.
        const QColor ring = !enabled ? AppColors::faint : on ? AppColors::brand : AppColors::borderStrong;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(ring, 1.5));
        p->setBrush(AppColors::surface);
        p->drawEllipse(box);
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(ring);
            // This overload of drawEllipse takes radii, not a size. An 18 pixel indicator leaves a
            // ring 15 across, and radii of 15 / 4 = 3.75 make a dot half as wide as the ring.
            p->drawEllipse(box.center(), box.width() / 4, box.height() / 4);
        }
        p->restore();
        return;
    }
    case PE_FrameFocusRect:
        // Returning in either case also keeps the base style's focus rectangle away when focus
        // came by other means than the keyboard.
        if (option->state & State_KeyboardFocusChange)
            strokeRounded(p, option->rect, 4, AppColors::brand, 1);
        return;
    case PE_PanelButtonCommand: {
        // The cast is null when the option is not a button's; the element is then painted as an
        // ordinary, non-default button.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool primary = button && (button->features & QStyleOptionButton::DefaultButton);
        const bool enabled = option->state & State_Enabled;
        // Hover and press count only while the button is enabled, so the colour choices below need
        // no further check. State_On makes a checked toggle button look pressed for as long as it
        // stays checked.
        const bool hovered = enabled && (option->state & State_MouseOver);
        const bool pressed = enabled && (option->state & (State_Sunken | State_On));
        QColor fill, border;
        if (primary) {
            fill = !enabled ? AppColors::border
                : pressed   ? AppColors::brandPressed
                : hovered   ? AppColors::brandHover
                            : AppColors::brand;
            border = fill;
        } else {
            fill = pressed ? AppColors::brandSoftPressed : hovered ? AppColors::hover : AppColors::surface;
            border = hovered ? AppColors::borderStrong : AppColors::border;
        }
        strokeRounded(p, option->rect, AppRadius::br, border, 1, fill);
        // Drawn after the frame and without a fill, so the ring covers the one-pixel border and
        // leaves the button's face visible.
        if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange)
            strokeRounded(p, option->rect, AppRadius::br, AppColors::brand, 2);
        return;
    }
    // Draws nothing: a default button is already told apart by its fill in PE_PanelButtonCommand.
    case PE_FrameDefaultButton: return;
    case PE_PanelItemViewItem:
        // Selection is tested before hover, so a selected item does not change under the mouse.
        // Both return before the base style runs; an item in neither state goes on to it, which
        // can still paint the item's own background.
        if (option->state & State_Selected) {
            p->fillRect(option->rect, AppColors::brandSoft);
            return;
        }
        if ((option->state & State_MouseOver) && (option->state & State_Enabled)) {
            p->fillRect(option->rect, AppColors::hover);
            return;
        }
        break;
    case PE_FrameTabBarBase:
        p->fillRect(QRect(option->rect.left(), option->rect.bottom(), option->rect.width(), 1), AppColors::border);
        return;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, p, widget);
}

// Several cases recolour a copy of the option and let the base style draw the text and layout. The
// option itself is const and belongs to the caller, so the palette must be changed on the copy.
void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p, const QWidget* widget) const
{
    switch (element) {
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton copy(*button);
            const bool primary = button->features & QStyleOptionButton::DefaultButton;
            const QColor text = !(option->state & State_Enabled) ? AppColors::faint
                : primary                                        ? AppColors::white
                                                                 : AppColors::ink;
            // Setting a colour without naming a colour group sets it for the disabled group too,
            // which is why the disabled colour is already chosen above.
            copy.palette.setColor(QPalette::ButtonText, text);
            QProxyStyle::drawControl(element, &copy, p, widget);
            return;
        }
        break;
    case CE_ProgressBarGroove: {
        const QRect r = option->rect;
        // The bar is at most 6 high and thinner when the rectangle is. The contents case repeats
        // this height and vertical position, so the two must change together or the filled part
        // will leave its track.
        const qreal h = qMin(6, r.height());
        const QRectF track(r.left(), r.center().y() - h / 2 + 0.5, r.width(), h);
        strokeRounded(p, track, h / 2, Qt::transparent, 0, AppColors::border);
        return;
    }
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            // Equal limits are Qt's way to show a busy bar. Leaving here also keeps the division
            // below from dividing by zero.
            if (bar->minimum >= bar->maximum)
                break;  // busy: the stock animation
            const QRect r = option->rect;
            const qreal h = qMin(6, r.height());
            // The bounds keep the filled part within the track, including when the progress lies
            // below the minimum, as after a reset. With limits 0 and 200, progress 50 and a width
            // of 300, a quarter is filled: 75.
            const qreal fraction =
                qBound(0.0, qreal(bar->progress - bar->minimum) / (bar->maximum - bar->minimum), 1.0);
            QRectF chunk(r.left(), r.center().y() - h / 2 + 0.5, r.width() * fraction, h);
            // QRect::right() is the last pixel inside the rectangle, one less than left plus
            // width, so 1 is added to reach the real edge of the floating-point chunk.
            if (bar->invertedAppearance)
                chunk.moveRight(r.right() + 1);
            if (chunk.width() > 0)
                strokeRounded(p, chunk, h / 2, Qt::transparent, 0, AppColors::brand);
            return;
        }
        break;
    case CE_ProgressBarLabel:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            QStyleOptionProgressBar copy(*bar);
            // The base style can use the highlighted colour for the part of the text over the
            // filled bar. Giving both roles the same colour keeps the label even as the bar passes
            // under it.
            copy.palette.setColor(QPalette::Text, AppColors::ink);
            copy.palette.setColor(QPalette::HighlightedText, AppColors::ink);
            QProxyStyle::drawControl(element, &copy, p, widget);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem copy(*item);
            copy.palette.setColor(QPalette::Highlight, AppColors::hover);
            copy.palette.setColor(QPalette::HighlightedText, AppColors::ink);
            copy.palette.setColor(QPalette::Text, AppColors::ink);
            copy.palette.setColor(QPalette::ButtonText, AppColors::ink);
            copy.palette.setColor(QPalette::WindowText, AppColors::ink);
            // The background is filled first, because the separator returns early and the hover
            // shape below leaves a margin around itself.
            p->fillRect(option->rect, AppColors::surface);
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                p->fillRect(QRect(option->rect.left() + 8, option->rect.center().y(), option->rect.width() - 16, 1),
                            AppColors::border);
                return;
            }
            if (item->state & State_Selected && item->state & State_Enabled) {
                strokeRounded(p, QRectF(option->rect).adjusted(2, 1, -2, -1), AppRadius::brSm, Qt::transparent, 0,
                              AppColors::hover);
                // The highlight is already painted as a rounded shape, so the flag is cleared on
                // the copy to stop the base style from painting its own over it.
                copy.state &= ~State_Selected;
            }
            QProxyStyle::drawControl(element, &copy, p, widget);
            return;
        }
        break;
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            // Only the selected tab has a shape, a line over its two bottom pixel rows. The others
            // return without painting, and so the base style's tab frames do not appear.
            if (tab->state & State_Selected) {
                const QRect r = option->rect;
                p->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), AppColors::brand);
            }
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab copy(*tab);
            const QColor c = (tab->state & State_Selected) ? AppColors::brand : AppColors::muted;
            // Both text roles get the colour, so the label comes out the same whichever of them
            // the base style reads.
            copy.palette.setColor(QPalette::WindowText, c);
            copy.palette.setColor(QPalette::ButtonText, c);
            QProxyStyle::drawControl(element, &copy, p, widget);
            return;
        }
        break;
    default: break;
    }
    QProxyStyle::drawControl(element, option, p, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                                  const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        // Asks subControlRect() for the thumb, so what is painted is exactly what the mouse can
        // grab. Nothing is painted for the groove or the page areas, which leaves whatever is
        // behind the bar visible.
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (slider.isValid()) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            QColor thumb = AppColors::borderStrong;
            thumb.setAlphaF(0.8);
            // While the bar is pressed or the thumb is the active part, the translucent colour is
            // replaced by an opaque one.
            if (option->state & State_Sunken || option->activeSubControls & SC_ScrollBarSlider)
                thumb = AppColors::faint;
            p->setBrush(thumb);
            const qreal radius = kScrollBarThickness / 2.0;
            p->drawRoundedRect(QRectF(slider), radius, radius);
            p->restore();
        }
        return;
    }
    QProxyStyle::drawComplexControl(control, option, p, widget);
}

// Qt calls this for a widget when the style is applied to it. The base style goes first, so the
// settings below have the last word.
void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // QTipLabel is a private class of Qt with no public header, so it can be recognised only by
    // its class name.
    if (widget->inherits("QTipLabel")) {
        // Tooltip padding 8 across and 5 down; the label's own margin would add to it.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setMargin(0);
            label->setIndent(0);
            label->setContentsMargins(8, 5, 8, 5);
        }
    }
    if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
        QTextCharFormat header;
        header.setFont(AppText::overline().font());
        header.setForeground(AppColors::muted);
        calendar->setHeaderTextFormat(header);
        // The calendar gives weekend days a colour of their own by default; this makes them look
        // like the other days.
        QTextCharFormat weekend;
        weekend.setForeground(AppColors::ink);
        calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
        calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
        calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        QTextCharFormat today;
        today.setForeground(AppColors::brand);
        today.setFontWeight(QFont::DemiBold);
        calendar->setDateTextFormat(platform::clock().now().date(), today);
    }
    // Hover events go to the viewport, not to the view around it. The attribute has the viewport
    // updated as the mouse enters and leaves, so the hover fill in PE_PanelItemViewItem can follow
    // the mouse.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->viewport()->setAttribute(Qt::WA_Hover);
}

void AppStyle::unpolish(QWidget* widget)
{
    QProxyStyle::unpolish(widget);
}
