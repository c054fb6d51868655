#pragma once

// The owner of a Winsock socket, for headers that must not pull Winsock 2 into
// their includers: the socket is held as the integer SOCKET is, and closed out
// of line, where Winsock is included.
#include <windows.h>

#include "shell/Handles.h"

namespace vanix {

struct SocketTraits {
  using Handle = UINT_PTR;                                 // SOCKET
  static constexpr Handle Invalid() { return ~Handle{0}; } // INVALID_SOCKET
  static void Close(Handle handle);
};

using SocketHandle = UniqueWinHandle<SocketTraits>;

} // namespace vanix
