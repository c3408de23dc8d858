// The answers of the change-journal enumeration: only records of a sane length inside the answer count.
#include "platform/ChangeJournal.h"

#include "platform/RawFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }
void PutU64(std::vector<uint8_t>* b, size_t at, uint64_t v) { std::memcpy(b->data() + at, &v, 8); }

// An answer with the next start reference and records of the given lengths, each naming
// reference 0x0005000000000000 + its index + 100 (the top bits a sequence number).
std::vector<uint8_t> Answer(const std::vector<uint32_t>& lengths, size_t cut = 0) {
    size_t size = 8;
    for (uint32_t l : lengths)
        size += l < 16 ? 16 : l;
    std::vector<uint8_t> b(size);
    PutU64(&b, 0, 777);
    size_t at = 8;
    for (size_t i = 0; i < lengths.size(); ++i) {
        PutU32(&b, at, lengths[i]);
        PutU64(&b, at + 8, 0x0005000000000000ull + 100 + i);
        at += lengths[i] < 16 ? 16 : lengths[i];
    }
    if (cut)
        b.resize(b.size() - cut);
    return b;
}

TEST(ChangeJournal, TakesOnlyRecordsOfASaneLengthInsideTheAnswer) {
    struct tagCase {
        const char* what;
        std::vector<uint8_t> answer;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"three records", Answer({64, 72, 96}), {100, 101, 102}},
        {"a zero length ends it", Answer({64, 0, 96}), {100}},
        {"a length short of the reference ends it", Answer({64, 12, 96}), {100}},
        {"a record running past the answer ends it", Answer({64, 96}, 8), {100}},
        {"the head alone", Answer({}), {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> list;
        uint64_t next = 0;
        ASSERT_TRUE(DecodeUsnEnumAnswer(CByteSpan(c.answer.data(), c.answer.size()), &next, &list)) << c.what;
        EXPECT_EQ(next, 777u) << c.what;
        EXPECT_EQ(list, c.expected) << c.what;
    }
    // A length near 2^32 must not wrap the bound check.
    std::vector<uint8_t> huge = Answer({64, 64});
    PutU32(&huge, 8 + 64, 0xFFFFFFF8u);
    std::vector<uint32_t> list;
    uint64_t next = 0;
    ASSERT_TRUE(DecodeUsnEnumAnswer(CByteSpan(huge.data(), huge.size()), &next, &list));
    EXPECT_EQ(list, std::vector<uint32_t>{100});
    uint8_t shortHead[7] = {};
    next = 5;
    EXPECT_FALSE(DecodeUsnEnumAnswer(CByteSpan(shortHead, sizeof shortHead), &next, &list));
    EXPECT_EQ(next, 5u);
}

TEST(ChangeJournal, AMappedTestDriveHasNoJournal) {
    SetDeviceMapping(u"\\\\.\\Q:", u"nothing.img");
    std::vector<uint32_t> list{1, 2};
    EXPECT_FALSE(ListInUseRecords(u'Q', &list, {}));
    EXPECT_TRUE(list.empty());
    ClearDeviceMappings();
}

} // namespace
