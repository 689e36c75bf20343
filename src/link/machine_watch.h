// Where the machine must stand when its axes rest. While a job runs, every
// move the program sends leaves here the target of each axis it drives, and
// every position read with the axes at rest is laid against those targets.
// A controller that reset (its counters back to zero where the axes stood),
// a limit switch that stopped the axes short, or an emergency stop (the
// pause field held, the axes stopped) shows as a resting machine that is not
// where it was sent: the job is then stopped at once, with one message, and
// nothing more is cut in a frame the program no longer knows.
//
// An axis whose end the program cannot know is not judged until its next
// move: after homing, a counter load or a stop. A touch-off's descent, with
// the contact stop on, may end on the surface, above its target: it is
// judged only for going deeper. Every other descent must reach its target,
// whatever the contact stop's setting: one that stopped short (a limit
// switch, or a contact that closed where none should be) cut nothing below
// where it stopped.
#pragma once

#include <cstdint>
#include <string>

// The greatest difference, in pulses, between a resting axis and its target
// that is still a move made: the controllers take their targets in whole
// pulses (or tenths of one), and the binary arcs end on a circle.
constexpr double kWatchTolerancePulses = 2.0;

// Armed from a job's claim of the run to its end. Arming forgets every
// target: the job's first moves set them.
void WatchMachine(bool on);
bool MachineWatched();

// A move of `axis` (0 X, 1 Y, 2 Z) to an absolute target, or by a distance
// from its last target, in pulses.
void WatchMoveTo(int axis, double target);
void WatchMoveBy(int axis, double distance);
// The axes of `mask` (bit 0 X, 1 Y, 2 Z) end where the program cannot tell.
void WatchForget(unsigned mask);
// The contact stop on or off: while it is on, a touch-off's descent may
// end short.
void WatchContactStop(bool on);
// The next Z move is a touch-off's descent, which the contact stop is to end
// where the tool meets the board.
void WatchTouchDescent();
// An arc of the ASCII controller about a centre by an angle (degrees), from
// the X and Y targets it starts on.
void WatchArc(double centreX, double centreY, double angleDegrees);
// The effect of an ASCII command frame the controller took, read from its
// code and body as the controller reads them.
void WatchAsciiFrame(const std::string& code, const std::string& body);

// Judges the position reply just read (g_MachineX, Y, Z, the idle flags and
// the pause field). True when the machine stands where it was sent, moves
// still, or is not watched; false when the job was stopped for it: the
// machine halted and the operator told once (an emergency stop when the
// pause field is held, else a lost position). A machine that stands where
// it was sent with its pause field held half a second is stopped as by its
// emergency stop: nothing tells the two apart, and a job cannot wait on a
// machine that may never go on.
bool CheckWatchedPosition();
// A binary controller that reports itself busy with no axis moving: the
// pause button, or an emergency stop that stopped the axes short of their
// targets. Where it stands is read and judged as above.
void JudgeBinaryRestWhileBusy();
