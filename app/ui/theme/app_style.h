#pragma once

#include <QProxyStyle>

// Fusion with the kit's look for the stock widgets: flat inputs with rounded borders, thin scroll
// bars, dark tooltips after 400 ms, rounded menus, brand check boxes, radio buttons, switches,
// progress bars and tabs, and no press effects.
class AppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    // A check box with this dynamic property set to true is drawn as a switch.
    static constexpr const char* switchProperty = "appSwitch";
    // An input with this dynamic property set to true draws the error border.
    static constexpr const char* errorProperty = "appError";

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                         const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
};
