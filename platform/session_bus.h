#pragma once

// The user's D-Bus session bus, where the keyring (Secret Service) answers.
namespace platform {

// True when the environment names the session bus. Without its address D-Bus clients look for a
// bus by themselves and, finding none, start one through X11 autolaunch that stays running after
// the program ends: the program then treats the machine as one without a bus (the session lives
// in memory) and never asks D-Bus.
bool sessionBusReachable();

// Without a bus address, points the clients that would still ask D-Bus (Qt's own, for
// accessibility) at the user's bus socket, where they find the user's bus or fail at once
// instead of starting one; the keyring is not asked (sessionBusReachable stays false).
// Call before the QApplication is created.
void avoidSessionBusAutolaunch();

}  // namespace platform
