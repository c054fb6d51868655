#pragma once

// The shared utilities of the program, one header for the whole unit; each
// part lives in a file of its own.
#include "util/OrmandText.h"  // text functions (Windows-free)
#include "util/TextAndPath.h" // folder parts, trailing backslash, ASCII case (Windows-free)
#if defined(_WIN32)
#include "util/OrmandFiles.h"       // file size, content and version, folder searches
#include "util/OrmandProbes.h"      // Windows version, 64-bit, installed programs
#include "settings/SettingsStore.h" // maker and product keys, data folder
#include "settings/PortableMode.h"  // settings.ini, clean-up at close
#endif
