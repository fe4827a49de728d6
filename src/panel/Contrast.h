// The fixed colours of the window (the status kinds, the Shift time, the columns of the
// connection parameters) on a dark palette. They are chosen for a light one and stay exactly
// so there; on a dark one they are lightened (a text) or darkened (a background), keeping their
// hue, until text and background differ by the contrast ratio of 4.5:1 that small text needs.
#pragma once

#include <QColor>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace orvane {

inline constexpr double kReadableContrast = 4.5;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double Luminance(const QColor &C)
{
    const auto linear = [](double V) {
        return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = C.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// 1 (the same) to 21 (black on white), whichever is the lighter.
inline double ContrastRatio(const QColor &A, const QColor &B)
{
    const double a = Luminance(A), b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dark palette writes light text on a dark window.
inline bool IsDarkPalette(const QPalette &Palette)
{
    return Luminance(Palette.color(QPalette::Window)) <
           Luminance(Palette.color(QPalette::WindowText));
}

namespace detail {

// Fixed with its HSL lightness moved towards Target (1 lighter, 0 darker) by the least step,
// in 1/64ths, that makes Fits true; Target's end when none does.
template <typename Pred> QColor ShiftLightness(const QColor &Fixed, double Target, Pred Fits)
{
    if (Fits(Fixed))
        return Fixed;
    const QColor hsl = Fixed.toHsl();
    const double from = hsl.hslSaturationF() < 0 ? 0 : hsl.lightnessF();
    QColor c;
    for (int step = 1; step <= 64; ++step) {
        const double l = from + (Target - from) * step / 64.0;
        c = QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(l));
        if (Fits(c))
            break;
    }
    return c.toRgb();
}

} // namespace detail

// The text colour Fixed on Background: Fixed itself on a light palette (and wherever it is
// readable already), else lightened until it is.
inline QColor ReadableText(const QColor &Fixed, const QColor &Background, const QPalette &Palette)
{
    if (!IsDarkPalette(Palette))
        return Fixed;
    return detail::ShiftLightness(Fixed, 1.0, [&](const QColor &C) {
        return ContrastRatio(C, Background) >= kReadableContrast;
    });
}

// The background colour Fixed under the palette's texts (the normal and the disabled one):
// Fixed itself on a light palette, else darkened until both texts are readable on it.
inline QColor ReadableBackground(const QColor &Fixed, const QPalette &Palette)
{
    if (!IsDarkPalette(Palette))
        return Fixed;
    const QColor texts[] = {Palette.color(QPalette::Active, QPalette::Text),
                            Palette.color(QPalette::Disabled, QPalette::Text)};
    return detail::ShiftLightness(Fixed, 0.0, [&](const QColor &C) {
        return std::all_of(std::begin(texts), std::end(texts), [&](const QColor &T) {
            return ContrastRatio(C, T) >= kReadableContrast;
        });
    });
}

} // namespace orvane
