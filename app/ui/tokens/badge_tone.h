#pragma once

#include "ui/tokens/app_colors.h"

// The six tones of a status badge or inline notice, in display order.
enum class BadgeTone { neutral, success, warning, danger, info, brand };

struct BadgeToneColors {
    QColor fill;
    QColor foreground;  // text, icon and dot
};

constexpr BadgeToneColors badgeToneColors(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::neutral: return {AppColors::surfaceMuted, AppColors::inkSoft};
    case BadgeTone::success: return {AppColors::successSoft, AppColors::success};
    case BadgeTone::warning: return {AppColors::warningSoft, AppColors::warning};
    case BadgeTone::danger: return {AppColors::dangerSoft, AppColors::danger};
    case BadgeTone::info: return {AppColors::infoSoft, AppColors::info};
    case BadgeTone::brand: return {AppColors::brandSoft, AppColors::brand};
    }
    return {AppColors::surfaceMuted, AppColors::inkSoft};
}
