/*
 * Evaluates the swing: midway at t = delay, at end at delay + 0.25.
 */
#include "UI/Widget/delay_tween.h"

#include <cmath>

double DelayTween::lerp(double t) const
{
    constexpr double kPi = 3.141592653589793;
    return begin + (end - begin) * (std::sin((t - delay) * 2 * kPi) + 1) / 2;
}
