// Decoding the answers of the change-journal enumeration, shared by both systems.
#include "platform/ChangeJournal.h"

namespace {

constexpr size_t kAnswerHeadBytes = 8;
constexpr size_t kRecordLengthOffset = 0;
constexpr size_t kRecordReferenceOffset = 8;
// A record must at least reach past its file reference.
constexpr uint32_t kMinRecordBytes = kRecordReferenceOffset + 8;

} // namespace

bool DecodeUsnEnumAnswer(CByteSpan answer, uint64_t* nextStart, std::vector<uint32_t>* list) {
    uint64_t next = 0;
    if (!answer.U64(0, &next))
        return false;
    size_t offset = kAnswerHeadBytes;
    while (offset < answer.Size()) {
        uint32_t length = 0;
        uint64_t reference = 0;
        if (!answer.U32(offset + kRecordLengthOffset, &length) || length < kMinRecordBytes ||
            !answer.Has(offset, length) || !answer.U64(offset + kRecordReferenceOffset, &reference))
            break;
        list->push_back(static_cast<uint32_t>(reference));
        offset += length;
    }
    *nextStart = next;
    return true;
}
