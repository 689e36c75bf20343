// How long the controllers take for what the program sends them: a move
// ramped from rest to rest with the acceleration and speed it was given, and
// a frame on the serial line. The machine's own model, kept free of the rest
// of the program so that the controller simulator times its moves with it
// and the time estimate predicts them with the same arithmetic.
#pragma once

#include <cmath>

// The binary controller takes its accelerations (commands 0x12, 0x13 and
// 0x14) in thousands of pulses/s^2 and its speeds in tens of pulses/s; the
// ASCII controller takes both ("AC", "SP") in pulses.
constexpr double kBinaryAccelerationUnit = 1000.0;
constexpr double kBinarySpeedUnit = 10.0;

// Bits a character takes on the line: start, eight data bits, stop.
constexpr double kBitsPerCharacter = 10.0;

// Seconds of a move of `distance` (any length unit) at `speed` per second
// with `acceleration` per second squared, from rest to rest: up to speed,
// on at speed, down to rest; a move too short to reach the speed turns half
// way. A speed of 0 or less takes a unit a second (a controller never
// stands still on a move); an acceleration of 0 or less reaches the speed at
// once.
inline double RampedMoveSeconds(double distance, double speed, double acceleration)
{
    distance = std::fabs(distance);
    if (distance <= 0.0)
        return 0.0;
    if (!(speed > 0.0))
        speed = 1.0;
    if (!(acceleration > 0.0))
        return distance / speed;
    // The distance the ramps up and down take together.
    const double ramps = speed * speed / acceleration;
    if (distance >= ramps)
        return distance / speed + speed / acceleration;
    return 2.0 * std::sqrt(distance / acceleration);
}

// Seconds `characters` take on a line of `baud` bits a second.
inline double LineSeconds(double characters, double baud)
{
    return baud > 0.0 ? characters * kBitsPerCharacter / baud : 0.0;
}
