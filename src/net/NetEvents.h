#pragma once

#include <cstdint>
#include <functional>

namespace velmora::net {

class CNetConnection;

// Connection events: the wParam of a posted WM_NETEVENT and the code of a direct call.
inline constexpr int NET_RECEIVED = 1625;
inline constexpr int NET_CONNECTED = 1627;
inline constexpr int NET_DISCONNECTED = 1628;

// WM_USER + 0x258: the window message that carries a connection event to the main window.
inline constexpr std::uint32_t WM_NETEVENT = 0x658;

inline constexpr std::int32_t kNetEventTagMark = 1639;

// The lParam of a posted WM_NETEVENT is this record's address. It lives inside the connection,
// so the receiver takes the connection from it and frees nothing.
struct NetEventTag {
    CNetConnection* connection = nullptr;
    std::int32_t mark = kNetEventTagMark;
};

// Called on the connection's loop thread with NET_CONNECTED, NET_RECEIVED or NET_DISCONNECTED.
using NetEventSink = std::function<void(int code, CNetConnection& connection)>;

// Posts a window message to the main window (the Qt window wraps PostMessageTo in it). Must be
// safe to call from any thread.
using NetNotifyPoster =
    std::function<void(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)>;

}  // namespace velmora::net
