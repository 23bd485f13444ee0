// The editor's picture without a window: drawn once in the instance's current state and
// written as a PNG file. Pure functions of their arguments and the file system, except
// TakeSnapshot, which drives the instance's editor; one thread per instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EditorInstance;

// Opens the editor, clicks its pop-up panel open when asked (it is closed in an instance
// whose editor no one has clicked), draws everything and copies the picture (Width() ×
// Height() pixels, 0xAARRGGBB, row by row), then clicks the panel closed again and closes
// the editor. False with a one-line reason.
bool TakeSnapshot(EditorInstance& instance, bool panelOpen, std::vector<uint32_t>& pixels, std::string& error);

// Writes width × height pixels (0xAARRGGBB, row by row) as an 8-bit RGBA PNG that
// appears complete or not at all. False with a one-line reason.
bool WritePng(const std::string& path, int width, int height, const uint32_t* argb, std::string& error);
