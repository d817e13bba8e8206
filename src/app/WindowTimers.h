#pragma once

// The main window's timer ids, one name per id. The window's OnTimer dispatches on them; the
// parts it owns (handshake, received commands, control events) start and stop them through
// their hosts.
namespace velmora::timers {

inline constexpr int kReapply = 2;         // re-apply the settings, first handshake step
inline constexpr int kStartWorkers = 3;    // start the workers a moment after opening
inline constexpr int kPortSwitch = 4;      // switch to the data port the server named
inline constexpr int kAppearance = 5;      // apply the window appearance the server sent
inline constexpr int kScheduler = 6;       // the scheduler window the server asked for
inline constexpr int kReleasedValue = 7;   // send the value of the control released last
inline constexpr int kSpeechAndVideo = 9;  // speech relay and video polling
inline constexpr int kDrawingTool = 10;    // the drawing tool a command or a control opens
inline constexpr int kWatchdog = 11;       // watchdog and self-announcement
inline constexpr int kPanelRequest = 13;   // ask for the panel once the data port is up

}  // namespace velmora::timers
