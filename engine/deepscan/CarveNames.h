// The names of carved files: hit names, the cleaning of what plug-ins report, and free names in a folder.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// An extension as it may appear in a file name: the plug-in's text up to its terminator, kept to
/// ASCII letters, digits, "_" and "-" (at most 20), "bin" when nothing is left. A plug-in's text
/// could otherwise hold separators, "..", device names or characters no file system accepts.
std::string SanitizeHitExtension(std::string_view extension);
/// A carved file's name from a hit's stored name: kept when it is a plain file name, else rebuilt
/// as index-free "File.<extension>" (the caller's MakeFreeFileName then keeps it unique).
CString SanitizeHitFileName(std::string_view name, std::string_view extension);
/// "File%.7d.%s" of the hit number and extension: the name a hit is listed and carved under.
std::string FormatHitName(int32_t number, std::string_view extension);
/// "File%.5d.%s": the name a hit gets when the list of collected names is shorter than the hits.
std::string FormatShortHitName(int32_t number, std::string_view extension);
/// folder + separator + name when no such file exists, else the first free "base(1).ext",
/// "base(2).ext" ...: a carve never overwrites an earlier recovery. Empty when none is free.
CString MakeFreeFileName(const CString& folder, const CString& name);
/// As above, also passing over the paths for which taken is true (promised to files not made yet).
CString MakeFreeFileName(const CString& folder, const CString& name, const std::function<bool(const CString&)>& taken);
/// The folder of the next run of 2500 carved files: folder + ".<series>" ("Quelvar.1", then
/// "Quelvar.1.2" ...). A name that grows past what a file system takes in one component (the
/// 86th folder would) starts again beside the first as "Quelvar.<series>", so later files are
/// still written. base names that first folder where it is not "Quelvar" (an extension's folder).
CString NextCarveFolder(const CString& destination, const CString& folder, uint32_t series,
                        const CString& base = CString(u"Quelvar"));
