// The NTFS change journal of a mounted volume: the MFT records it lists as in use.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <functional>
#include <vector>

/// Fills *list with the low 32 bits of the file reference of every record the change journal of the
/// volume of a drive letter lists, ascending, and returns true. Returns false, with *list emptied,
/// when the volume is not NTFS, has no journal or cannot be asked (natively, and for a volume the
/// test device map stands in for, there never is one: every record is then read). The journal is
/// only read, never created or changed. stop, when set, is asked between answers; a stopped or
/// failed enumeration keeps the records listed so far (a partial list is still correct, since
/// every record it does not name is read).
bool ListInUseRecords(char16_t letter, std::vector<uint32_t>* list, const std::function<bool()>& stop);

/// Decodes one answer of the enumeration of the MFT through the change journal: its first 8 bytes
/// are the file reference to start the next call at, then come records, each with its length in
/// its first 4 bytes and its file reference at offset 8. A record is taken only when its length
/// covers that reference and lies inside the answer; decoding ends at the first that does not.
/// False when the answer is shorter than its 8-byte head (*nextStart is then not written).
[[nodiscard]] bool DecodeUsnEnumAnswer(CByteSpan answer, uint64_t* nextStart, std::vector<uint32_t>* list);
