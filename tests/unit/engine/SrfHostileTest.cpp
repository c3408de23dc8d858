// Scan-result files that no saver wrote: each ends with its message and loads nothing it should not.
#include "SrfTestFiles.h"
#include "app/WindowMessages.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/resultfile/LoadResultWorker.h"
#include "engine/resultfile/ResultFileReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace srftest;

namespace {

// Writes the part before the records: the header with its mode digit, the terminated volume path
// and the source size as 64 bits. The caller appends the block count and the blocks, and leaving
// the count out is a case of its own. The size can be changed to describe a volume that doesn't
// match the one present.
CSrfBytes VolumeFile(char digit = '1', uint64_t size = kVolumeSize) {
    CSrfBytes f;
    f.Header(digit).Units(u"\\\\.\\E:", true).U64(size);
    return f;
}

// Mode digit 6 puts a source kind between the header and the path: 1 goes with a volume path, 2
// with a drive path. Other kinds are refused, so the cases for them write these fields themselves.
CSrfBytes DeepScanFile() {
    CSrfBytes f;
    f.Header('6').U32(1).Units(u"\\\\.\\E:", true).U64(kVolumeSize);
    return f;
}

// For mode digit 5 the drive path is written without a terminator, and one block describing the
// partition comes before the count. That block is passed in its stored form, so a case can hand
// over one that is empty, too long or doesn't expand to a partition record. The caller appends the
// count.
CSrfBytes LostPartitionFile(const std::vector<uint8_t>& partitionBlock) {
    CSrfBytes f;
    f.Header('5').Units(u"\\\\.\\PhysicalDrive1", false).U64(kDiskSize).Block(partitionBlock, 0);
    return f;
}

// The test expects this name for each item that loads, so a damaged record that slipped through in
// its place would be noticed.
std::vector<uint8_t> Good() {
    return ItemRecordBytes(u"good.txt");
}

// A record whose bytes from..to are UTF-16 'A' units: a text field without its terminator.
std::vector<uint8_t> Unterminated(std::vector<uint8_t> record, size_t from, size_t to) {
    // The range takes in from and leaves out to, and must be of even length, as each step writes
    // two bytes, the low one first. The range 0 to 520 fills the 260 units of the name field,
    // which leaves no zero unit to stop at.
    for (size_t i = from; i < to; i += 2) {
        record[i] = 'A';
        record[i + 1] = 0;
    }
    return record;
}

// The extension is fixed, so a case differs only in position, size and status. A hit must have a
// positive size and lie wholly within the source: base kVolumeSize with offset 512 begins behind
// the end. Base 512 with offset INT64_MAX has no sum that fits in 64 bits, so a check that simply
// added the two would overflow before it could compare.
std::vector<uint8_t> HitBytes(int64_t base, int64_t offset, int64_t size, int32_t status) {
    return HitRecordBytes(MakeHit(base, offset, size, status, "jpg"));
}

// Groups of eight pairs, each copying 18 bytes: a block well inside the length bound that
// describes far more than one record.
std::vector<uint8_t> Overlong() {
    // Each group is one control byte and eight pairs, 17 bytes, so 100 groups take 1700 bytes.
    // That is below the 1788 that another case uses as the first length too long, so the length
    // check alone can't catch the block. Expanded it would give 100 * 8 * 18 = 14400 bytes, and
    // expansion has to stop at the record's size instead of writing on.
    std::vector<uint8_t> stored;
    for (int g = 0; g < 100; ++g) {
        stored.push_back(0);
        for (int k = 0; k < 8; ++k)
            stored.insert(stored.end(), {0x00, 0x0F});
    }
    return stored;
}

// Begins with the partition of drive 1, the drive LostPartitionFile names, and changes one field,
// so the refusal can only come from that field. A start sector of kDiskSize / 512, for example, is
// the first one behind the end with sectors of 512 bytes. The change is a plain function pointer,
// so a lambda passed here can't capture anything.
tagSavedPartition PartitionWith(void (*change)(tagSavedPartition*)) {
    tagSavedPartition p = MakePartition(1);
    change(&p);
    return p;
}

// One damaged file and what must become of it. The fields are filled by position in the table
// below, so a new field has to go at the end or into each row.
struct tagHostileCase {
    // Named in the output of a failed check, so it should say what is wrong with the file.
    const char* what;
    std::vector<uint8_t> bytes;
    ELoadResult result;
    const char16_t* message; ///< the error box, or null for none
    size_t loaded;           ///< records loaded when the result is kLoaded
    // Blocks passed over without ending the load. Together with loaded it must equal the count
    // stored in the file.
    uint32_t skipped;
};

// Most rows damage a single thing in a file that is otherwise well formed, so the expected result
// can be traced to it. Many put a good record behind the damage, which shows whether reading went
// on, or before it, which shows whether earlier records are given up with the rest.
std::vector<tagHostileCase> HostileCases() {
    // The number given with each block selects the key position. Block 0 therefore doesn't expand
    // under the tests' key and is skipped, while block 1 loads, which gives the 1 loaded and 1
    // skipped of that case.
    const CString other(u"D:\\Program Files\\Dravolin"); // differs from the tests' folder at position 0 only
    // Two kinds of damage end differently. A block that can't be expanded to one record, for
    // instance of length 0 or one byte, is skipped and the next one is read. A block that runs
    // past the end of the file, or a record that expands well but holds an invalid field, ends the
    // whole load, and records already read are not handed over. In "a name without terminator" the
    // good first record is lost too, so loaded is 0.
    std::vector<tagHostileCase> cases = {
        // Block lengths.
        {"a block length of 0", VolumeFile().U32(2).U32(0).Record(Good(), 1).Bytes(), ELoadResult::kLoaded, nullptr,
         1, 1},
        {"a block length of 0xFFFFFFFF", VolumeFile().U32(2).U32(0xFFFFFFFF).Record(Good(), 1).Bytes(),
         ELoadResult::kTruncated, u"WrongDataFile", 0, 0},
        {"a block one byte past the worst case", [] {
             // All 1788 bytes are really in the file. The reader can then step over the block by
             // its length and find the good record behind it; with fewer bytes the case would end
             // as truncated.
             CSrfBytes f = VolumeFile().U32(2).U32(1788);
             for (int i = 0; i < 1788; ++i)
                 f.Byte(0xFF);
             // Must carry number 1, its place in the file, even though block 0 before it is
             // unusable: a skipped block still uses up its number.
             return f.Record(Good(), 1).Bytes();
         }(),
         ELoadResult::kLoaded, nullptr, 1, 1},
        {"a block of one byte", VolumeFile().U32(1).U32(1).Byte(0x41).Bytes(), ELoadResult::kLoaded, nullptr, 0, 1},
        {"a block that describes more than one record", VolumeFile().U32(2).Block(Overlong(), 0).Record(Good(), 1).Bytes(),
         ELoadResult::kLoaded, nullptr, 1, 1},
        {"more blocks announced than present", VolumeFile().U32(3).Record(Good(), 0).Bytes(), ELoadResult::kTruncated,
         u"WrongDataFile", 0, 0},
        {"a block cut short", VolumeFile().U32(1).U32(100).U64(0).Bytes(), ELoadResult::kTruncated, u"WrongDataFile",
         0, 0},
        {"no count", VolumeFile().Bytes(), ELoadResult::kTruncated, u"WrongDataFile", 0, 0},
        // Records.
        {"a name without terminator", VolumeFile().U32(2).Record(Good(), 0).Record(Unterminated(Good(), 0, 520), 1).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a path without terminator", VolumeFile().U32(1).Record(Unterminated(Good(), 520, 1040), 0).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a time without terminator", VolumeFile().U32(1).Record(Unterminated(Good(), 1040, 1560), 0).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a contiguity flag of 2", VolumeFile().U32(2).Record(Good(), 0).Record(ItemRecordBytes(u"x", 2), 1).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a file saved under another program folder",
         VolumeFile().U32(2).Block(StoreLiterals(Good()), 0, other).Block(StoreLiterals(Good()), 1, other).Bytes(),
         ELoadResult::kLoaded, nullptr, 1, 1},
        // Header and mode digit.
        {"mode digit 0", VolumeFile('0').U32(1).Record(Good(), 0).Bytes(), ELoadResult::kBadMode,
         u"ReadResultDataError", 0, 0},
        {"mode digit 7", VolumeFile('7').U32(1).Record(Good(), 0).Bytes(), ELoadResult::kBadMode,
         u"ReadResultDataError", 0, 0},
        {"mode digit 4", VolumeFile('4').U32(1).Record(Good(), 0).Bytes(), ELoadResult::kLoaded, nullptr, 1, 0},
        {"another signature with mode digit 1",
         CSrfBytes().Text("SRFSRFSR1").Units(u"\\\\.\\E:", true).U64(kVolumeSize).U32(1).Record(Good(), 0).Bytes(),
         ELoadResult::kLoaded, nullptr, 1, 0},
        {"an empty file", {}, ELoadResult::kCannotOpen, u"ReadResultDataError", 0, 0},
        {"shorter than its header", CSrfBytes().Text("yoq0000").Bytes(), ELoadResult::kCannotOpen,
         u"ReadResultDataError", 0, 0},
        // Source blocks.
        {"ends inside its source block", CSrfBytes().Header('1').Units(u"\\\\.\\E", false).Bytes(),
         ELoadResult::kBadSourceBlock, u"ReadResultDataError", 0, 0},
        {"ends before the source size", CSrfBytes().Header('1').Units(u"\\\\.\\E:", true).U32(0).Bytes(),
         ELoadResult::kBadSourceBlock, u"ReadResultDataError", 0, 0},
        {"a network path in place of a volume",
         CSrfBytes().Header('1').Units(u"\\\\h\\s:", true).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a volume path without terminator",
         CSrfBytes().Header('1').Units(u"\\\\.\\E:x", false).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a volume that is not there", CSrfBytes().Header('1').Units(u"\\\\.\\Q:", true).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a volume of another size", VolumeFile('1', kVolumeSize + 512).U32(1).Record(Good(), 0).Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"another volume", CSrfBytes().Header('2').Units(u"\\\\.\\F:", true).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        // Deep-scan files.
        {"a source kind of 0",
         CSrfBytes().Header('6').U32(0).Units(u"\\\\.\\E:", true).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kBadSourceKind, u"WrongDataFile", 0, 0},
        {"a source kind of 3",
         CSrfBytes().Header('6').U32(3).Units(u"\\\\.\\E:", true).U64(kVolumeSize).U32(0).Bytes(),
         ELoadResult::kBadSourceKind, u"WrongDataFile", 0, 0},
        {"a drive path without terminator",
         CSrfBytes().Header('6').U32(2).Units(u"\\\\.\\PhysicalDrive1234", false).Units(u"\\\\", false).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a drive number with a leading zero",
         CSrfBytes().Header('6').U32(2).Units(u"\\\\.\\PhysicalDrive01", true).U64(kDiskSize).U32(0).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a drive path on another device",
         CSrfBytes().Header('6').U32(2).Units(u"\\\\.\\CdRom1", true).U64(kDiskSize).U32(0).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a hit of status 0", DeepScanFile().U32(2).Record(HitBytes(0, 0, 512, 1), 0).Record(HitBytes(0, 0, 512, 0), 1).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a hit of size 0", DeepScanFile().U32(1).Record(HitBytes(0, 0, 0, 1), 0).Bytes(), ELoadResult::kBadRecord,
         u"WrongDataFile", 0, 0},
        {"a hit of negative size", DeepScanFile().U32(1).Record(HitBytes(0, 0, -512, 1), 0).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a hit before the source", DeepScanFile().U32(1).Record(HitBytes(-4096, 0, 512, 1), 0).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a hit past the source's end",
         DeepScanFile().U32(1).Record(HitBytes(static_cast<int64_t>(kVolumeSize), 512, 512, 1), 0).Bytes(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a hit whose offsets overflow",
         DeepScanFile().U32(1).Record(HitBytes(512, INT64_MAX, 512, 1), 0).Bytes(), ELoadResult::kBadRecord,
         u"WrongDataFile", 0, 0},
        {"a hit extension without terminator", [] {
             std::vector<uint8_t> hit = HitBytes(0, 0, 512, 1);
             // Fills from the extension to the end of the record, so no zero byte is left behind
             // it at which a reader running past the field could stop by chance.
             std::fill(hit.begin() + kDeepScanHitExtensionOffset, hit.end(), static_cast<uint8_t>('x'));
             return DeepScanFile().U32(1).Record(hit, 0).Bytes();
         }(),
         ELoadResult::kBadRecord, u"WrongDataFile", 0, 0},
        {"a hit in a block the size of an item",
         DeepScanFile().U32(2).Record(Good(), 0).Record(HitBytes(0, 0, 512, 1), 1).Bytes(), ELoadResult::kLoaded,
         nullptr, 1, 1},
        // Lost-partition files.
        {"a partition block of length 0", LostPartitionFile({}).U32(0).Bytes(), ELoadResult::kWrongDisk, u"WrongDisk",
         0, 0},
        {"a partition block past its worst case", LostPartitionFile(std::vector<uint8_t>(1221, 0xFF)).U32(0).Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"a partition block of the wrong length",
         LostPartitionFile(StoreLiterals(std::vector<uint8_t>(1083, 0))).U32(0).Bytes(), ELoadResult::kWrongDisk,
         u"WrongDisk", 0, 0},
        {"a partition of another drive",
         LostPartitionFile(StoreLiterals(PartitionRecordBytes(MakePartition(2)))).U32(0).Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"a partition of 0 bytes per sector",
         LostPartitionFile(StoreLiterals(PartitionRecordBytes(
                               PartitionWith([](tagSavedPartition* p) { p->m_BytesPerSector = 0; }))))
             .U32(0)
             .Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"a partition past the disk's end",
         LostPartitionFile(StoreLiterals(PartitionRecordBytes(
                               PartitionWith([](tagSavedPartition* p) { p->m_StartSector = kDiskSize / 512; }))))
             .U32(0)
             .Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"a partition name without terminator",
         LostPartitionFile(StoreLiterals(Unterminated(PartitionRecordBytes(MakePartition(1)), 44, 564))).U32(0).Bytes(),
         ELoadResult::kWrongDisk, u"WrongDisk", 0, 0},
        {"a lost drive path of another shape",
         CSrfBytes().Header('5').Units(u"\\\\.\\PhysicalDriveX", false).U64(kDiskSize).Bytes(),
         ELoadResult::kSourceNotOpened, u"ErrWhenOpenHistoryObject", 0, 0},
        {"a sound lost-partition file",
         LostPartitionFile(StoreLiterals(PartitionRecordBytes(MakePartition(1)))).U32(1).Record(Good(), 0).Bytes(),
         ELoadResult::kLoaded, nullptr, 1, 0},
    };
    return cases;
}

} // namespace

// Each file goes through the reader alone and then through the complete load, since the two can
// fail apart: the reader may judge a file rightly while the load still shows a wrong message or
// hands records on.
TEST(SrfHostile, EveryFileEndsWithItsMessageAndLoadsNothingWrong) {
    // Provides the volumes and drives that the saved paths are matched against, so a case fails
    // for its own damage and not for want of a source. It must outlive all the loads below.
    CMappedSources sources;
    // Built from the program folder under which the records were stored. With another folder, good
    // blocks would no longer expand.
    const CResultFileKey key(kProgramFolder);
    for (const auto& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        // The same path is written again for each case, so the reader's handle on it has to be
        // closed by the time the next case begins.
        const CString path = sources.Folder().Join(u"hostile.srf");
        ASSERT_TRUE(WriteBytes(path, c.bytes));

        // The reader alone, from the file and from memory alike.
        CResultFileReader reader(key);
        // Two separate results, so that the read from memory can't cover up what the read from the
        // file left behind.
        tagLoadedResult fromFile, fromMemory;
        EXPECT_EQ(c.result, reader.Read(path, &fromFile));
        EXPECT_EQ(c.result, reader.ReadMemory(CByteSpan(c.bytes.data(), c.bytes.size()), &fromMemory));
        const tagLoadedResult& got = fromFile;
        if (c.result == ELoadResult::kLoaded) {
            // Mode 6 keeps its records in the list of hits, the other modes in the list of files.
            const size_t count = got.m_FileMode == 6 ? got.m_DeepHits.size() : got.m_FoundFiles.size();
            EXPECT_EQ(c.loaded, count);
            EXPECT_EQ(c.skipped, got.m_SkippedBlocks);
            // Each block the file announced is accounted for, either loaded or skipped. A block
            // dropped without being counted would show here.
            EXPECT_EQ(c.loaded + c.skipped, got.m_StoredCount);
            for (const auto& item : got.m_FoundFiles)
                EXPECT_EQ(CString(u"good.txt"), item->GetName());
        } else {
            // A failed read must leave the result as it was constructed, with mode 0 and no open
            // source, so a caller can't mistake half a result for a whole one.
            EXPECT_EQ(0, got.m_FileMode) << "the result was written on failure";
            EXPECT_FALSE(got.m_SourceHandle.IsOpen());
        }
        // A null message in the table is compared as an empty text.
        EXPECT_EQ(c.message ? CString(c.message) : CString(), CString(LoadResultMessageKey(c.result)));

        // The load as the dialog runs it: its message, and nothing handed to the main window on failure.
        CScanOwnerQueue dialog, mainWindow;
        // These starting values expose a callback that never ran: a failing case would find ended
        // still at kLoaded, and a loaded one would find gotRecord still false.
        ELoadResult ended = ELoadResult::kLoaded;
        bool gotRecord = false;
        const ELoadResult result =
            CLoadResultWorker::RunLoad(path, 0, key, dialog, mainWindow, nullptr,
                                       [&](ELoadResult r, std::unique_ptr<tagLoadedResult> l) {
                                           ended = r;
                                           gotRecord = l != nullptr;
                                       });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.result, ended);
        EXPECT_EQ(c.result == ELoadResult::kLoaded, gotRecord);
        const auto boxes = dialog.TakeMessageBoxes();
        // A failure shows exactly one box, with the error icon. Skipped blocks are no failure: a
        // file that loads with some of them shows none.
        if (c.message) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(CString(c.message), boxes[0].m_Key);
            EXPECT_EQ(kMessageIconError, boxes[0].m_Icon);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // A load fills one of the two lists, depending on its mode, so their sum is the number
        // handed over. On failure it must be 0, even when good records were read before the
        // damage.
        const size_t handed = mainWindow.TakeFoundFiles().size() + mainWindow.TakeDeepScanHits().size();
        EXPECT_EQ(c.result == ELoadResult::kLoaded ? c.loaded : 0u, handed);
        // A finished load sends the main window three messages and a failed one sends none, so
        // after a failure the window isn't told of a load at all.
        EXPECT_EQ(c.result == ELoadResult::kLoaded ? 3u : 0u, mainWindow.TakeMessages().size());
    }
}

TEST(SrfHostile, OnlyCorruptRecordsClearTheResults) {
    // Both results mean that the file was accepted and the damage showed up among its blocks.
    for (ELoadResult r : {ELoadResult::kBadRecord, ELoadResult::kTruncated})
        EXPECT_TRUE(LoadResultClearsResults(r));
    // The other results leave the list alone. That holds for a refused file or a wrong disk and
    // equally for a load that was stopped or ran out of memory.
    for (ELoadResult r :
         {ELoadResult::kLoaded, ELoadResult::kCannotOpen, ELoadResult::kBadMode, ELoadResult::kBadSourceBlock,
          ELoadResult::kSourceNotOpened, ELoadResult::kWrongDisk, ELoadResult::kBadSourceKind,
          ELoadResult::kNoMemory, ELoadResult::kStopped})
        EXPECT_FALSE(LoadResultClearsResults(r));
}

TEST(SrfHostile, ANonexistentFileIsRefusedBeforeAnythingStarts) {
    CMappedSources sources;
    // Shared pointers, because the worker object holds on to its receivers, unlike RunLoad above,
    // which takes plain references.
    auto dialog = std::make_shared<CScanOwnerQueue>();
    auto mainWindow = std::make_shared<CScanOwnerQueue>();
    CLoadResultWorker worker(dialog, mainWindow, CResultFileKey(kProgramFolder));
    bool ended = false;
    // Start itself finds the file missing and answers false. The end callback belongs to a load
    // that began, so it must not be called.
    EXPECT_FALSE(worker.Start(sources.Folder().Join(u"none.srf"), 0,
                              [&](ELoadResult, std::unique_ptr<tagLoadedResult>) { ended = true; }));
    // With nothing started the wait succeeds at once. It comes before the check of ended so that a
    // thread started by mistake would have finished by then and its callback would be seen.
    ASSERT_TRUE(worker.Wait(1000));
    EXPECT_FALSE(ended);
    // The refusal still reaches the user: the box is already queued although no load ran.
    const auto boxes = dialog->TakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(CString(u"ReadResultDataError"), boxes[0].m_Key);
    // The mode stays at 0, the value a failed read leaves as well.
    EXPECT_EQ(0, worker.GetMode());
}
