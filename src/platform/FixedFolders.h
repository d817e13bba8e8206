#pragma once

// The system's fixed folders that more than the start-up code needs, in the form the server
// and the stored files know them; resolve them with PathMap::ToNative before touching the file
// system.
namespace velmora::platform {

// Where the server's file transfers put the panel's pictures, and where a picture named by its
// bare file name is looked up.
inline constexpr const char* kPanelImageDir = "C:\\Orvantis\\Panel Image";

// The schedule's report file: what a schedule read or edit had to leave out, one line each.
inline constexpr const char* kScheduleReportFile = "C:\\Orvantis\\VectorReport.txt";

}  // namespace velmora::platform
