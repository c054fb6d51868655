// Winsock 2 comes before <windows.h>.
#include <winsock2.h>

#include "net/SocketHandle.h"

#include <type_traits>

namespace vanix {

// The header spells out SOCKET and INVALID_SOCKET without Winsock; a mismatch stops the build
// here.
static_assert(std::is_same_v<SocketTraits::Handle, SOCKET>);
static_assert(SocketTraits::Invalid() == INVALID_SOCKET);

void SocketTraits::Close(Handle handle) { ::closesocket(handle); }

} // namespace vanix
