// Finding artwork among a bundle's resources. A bundle is a folder NAME.bundle with
// Contents/Info.txt (a line "identifier ID") and Contents/Resources/. The bundle that
// holds this code is found by itself; others (or this one, seen from a program that
// links the plug-in directly) can be registered by folder. Thread-safe.
#pragma once

#include <string>

// Makes the bundle in `folder` known under `identifier`, replacing an earlier folder.
void RegisterBundleFolder(const char* identifier, const char* folder);
// The path of resource `name` of `type` in the bundle with `identifier`: `name` must end
// in ".type" (any letter case); its directory and extension are dropped and the base
// name is looked up among the bundle's resources. Empty when there is none.
std::string FindBundleResource(const char* identifier, const char* name, const char* type);
