#pragma once

// The user's D-Bus session bus, where the keyring (Secret Service) answers.
namespace platform {

// True when a session bus can be found without starting one: its address is in the environment,
// or the user's bus socket exists in the runtime folder.
bool sessionBusReachable();

// Without a session bus, D-Bus clients (the keyring's, and Qt's own for accessibility) would
// start one through X11 autolaunch, and that bus stays running after the program ends. Pointing
// the address at the user's bus socket, which does not exist, makes them fail at once instead.
// Call before the QApplication is created.
void avoidSessionBusAutolaunch();

}  // namespace platform
