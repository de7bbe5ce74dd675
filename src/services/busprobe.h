#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// Qt connects to the session bus, and its accessibility bridge to the accessibility bus, with
// calls that wait for the bus without a time limit, on the window's thread. A bus that takes the
// connection and never answers would hold the window back for ever; so before the application
// object exists, each bus the program would use is asked for the first steps of its handshake.
namespace BusProbe {

// True unless a server at `address` (a D-Bus address list) takes the connection and then does
// not finish the handshake and answer a first call within `limit`. A server that is not there,
// or refuses, cannot hold anyone up; an address of a kind not probed counts as answering.
bool Answers(const QByteArray &address, std::chrono::milliseconds limit);

// The session bus address as libdbus would pick it: the environment's, else the user's
// "<runtime folder>/bus" when that exists. Empty when there is none.
QByteArray SessionBusAddress();

// Probes the session bus and the accessibility bus named in the environment; one that does not
// answer in `limit` is replaced in the environment by an address that fails at once, so that Qt
// and this program go on without it. Returns one line for each bus turned off.
QStringList TurnOffSilentBuses(std::chrono::milliseconds limit);

// An address that every D-Bus client refuses at once, without starting a bus of its own.
inline constexpr const char *NoBusAddress = "unix:path=/dev/null";

} // namespace BusProbe
