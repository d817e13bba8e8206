#pragma once

#include <string>

namespace velmora::draw {

// The paint tool's picture slots, in the system's path form (resolve with PathMap::ToNative).
// Slot n is a stroke file and a 400 x 400 picture whose names are the two folders' names with
// the number appended: slot 3 is "C:\Orvantis\Draw_c3.tng" and "C:\Orvantis\Draw3.png", beside
// the folders, not inside them. Stations and the server already hold slots under these names,
// so they stay.
inline constexpr const char* kPictureFolder = "C:\\Orvantis\\Draw";
inline constexpr const char* kStrokeFolder = "C:\\Orvantis\\Draw_c";
// The drawing loaded when the tool opens, in the stroke stream's form (no extension).
inline constexpr const char* kStartupDrawing = "C://A_TempTarmelImage//Draw01";

inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 20;     // the "Load" slider's range
inline constexpr int kSlotButtons = 16;  // slots 1..16 have a button; 17..20 only files
inline constexpr int kExportSize = 400;  // the slot picture's width and height

inline std::string SlotStrokeFile(int slot) {
    return std::string(kStrokeFolder) + std::to_string(slot) + ".tng";
}

inline std::string SlotPictureFile(int slot) {
    return std::string(kPictureFolder) + std::to_string(slot) + ".png";
}

// The slot whose picture lies under the drawing of `slot` (the onion skin): the one before,
// and slot 16 before slot 1.
inline int PreviousSlot(int slot) {
    return slot <= kFirstSlot ? kSlotButtons : slot - 1;
}

}  // namespace velmora::draw
