// The language and size texts the engine puts into its items and reports.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <functional>

/// The "UI" language text of a key, cut to 259 characters; empty when the language file lacks it.
CString GetEngineLangText(const CString& key);

/// Replaces the language file for the engine's texts (tests and the headless driver give a table of
/// their own); an empty function restores the language file.
void SetEngineLangTextSource(std::function<CString(const CString&)> source);

/// The size text of the result list: GB, MB or KB with two decimals above 1024 bytes, else the
/// whole count followed by the cached "Byte" text.
CString MakeSizeText(uint64_t size);
