#pragma once

// A sine swing between begin and end, shifted by delay: one full swing per unit of t.
struct DelayTween {
    double begin;
    double end;
    double delay;

    double lerp(double t) const;
};
