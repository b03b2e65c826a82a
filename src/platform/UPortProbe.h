#pragma once
// Whether a local TCP port is taken, for choosing the listening port of an SSH tunnel.

namespace zandolin {

// True when 127.0.0.1:port cannot be bound (something listens there, or the port is otherwise unusable).
bool IsPortListening(int port);

} // namespace zandolin
