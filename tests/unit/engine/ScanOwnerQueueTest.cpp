// The windowless owner queues what workers post and frees every record it is handed, posted or not.
#include "engine/ScanOwnerQueue.h"

#include "app/WindowMessages.h"

#include <gtest/gtest.h>

namespace {

// The done count serves as a label by which a test recognises the record when it comes out of the
// queue.
std::unique_ptr<tagScanProgress> Progress(int32_t done) {
    auto p = std::make_unique<tagScanProgress>();
    p->m_Done = done;
    p->m_Total = 100;
    return p;
}

} // namespace

TEST(ScanOwnerQueue, DeliversMessagesInOrderWithTheirRecords) {
    CScanOwnerQueue queue;
    auto first = Progress(1);
    // Noted before the move, which leaves the unique pointer null.
    const tagScanProgress* firstAddress = first.get();
    EXPECT_EQ(EPostResult::kPosted, queue.PostScanProgress(std::move(first), 1));
    // A sent report goes through the same queue as the posted ones and keeps its place; only
    // m_Sent tells them apart.
    EXPECT_EQ(EPostResult::kPosted, queue.SendScanProgress(Progress(2), 0));
    EXPECT_EQ(EPostResult::kPosted, queue.PostOwnerMessage(WM_SCAN_FINISHED, 0, 1));

    tagOwnerMessage m;
    ASSERT_TRUE(queue.WaitMessage(&m, 1000));
    EXPECT_EQ(WM_SCAN_PROGRESS, m.m_Message);
    // The number and the owning pointer name the same record, so it travelled without being
    // copied.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(firstAddress), m.m_WParam);
    EXPECT_EQ(firstAddress, m.m_Progress.get());
    EXPECT_EQ(1, m.m_LParam);
    EXPECT_FALSE(m.m_Sent);
    ASSERT_TRUE(queue.WaitMessage(&m, 1000));
    EXPECT_TRUE(m.m_Sent);
    EXPECT_EQ(2, m.m_Progress->m_Done);
    ASSERT_TRUE(queue.WaitMessage(&m, 1000));
    EXPECT_EQ(WM_SCAN_FINISHED, m.m_Message);
    EXPECT_EQ(1, m.m_LParam);
    // The message variable is reused, so this also shows that the previous record doesn't linger
    // in it.
    EXPECT_FALSE(m.m_Progress);
    EXPECT_FALSE(queue.WaitMessage(&m, 10));
}

TEST(ScanOwnerQueue, RefusesRecordsPassedAsPlainNumbers) {
    CScanOwnerQueue queue;
    // The queue frees the records it is handed. If it accepted this address, it would try to free
    // memory on the stack.
    tagScanProgress stackRecord;
    EXPECT_EQ(EPostResult::kRefused,
              queue.PostOwnerMessage(WM_SCAN_PROGRESS, reinterpret_cast<uintptr_t>(&stackRecord), 1));
    EXPECT_EQ(EPostResult::kRefused, queue.PostOwnerMessage(WM_PARTITION_FOUND, 1, 0));
    EXPECT_TRUE(queue.TakeMessages().empty());
    EXPECT_EQ(2, queue.GetRefusedPosts());
}

TEST(ScanOwnerQueue, FailedPostsFreeTheirRecordsAndLeaveNothingQueued) {
    // The records of failed posts and of messages never read are freed with no reader involved;
    // the native build's leak checker fails this test otherwise.
    CScanOwnerQueue queue;
    // The next two posts fail whatever they carry, here one report and one plain message.
    queue.FailNextPosts(2, EPostResult::kBusy);
    EXPECT_EQ(EPostResult::kBusy, queue.PostScanProgress(Progress(1), 1));
    EXPECT_EQ(EPostResult::kBusy, queue.PostOwnerMessage(WM_SCAN_FINISHED, 0, 0));
    EXPECT_EQ(EPostResult::kPosted, queue.PostScanProgress(Progress(3), 1));
    // Closing refuses new posts but keeps what is already queued, so record 3 can still be read
    // below.
    queue.Close();
    EXPECT_EQ(EPostResult::kGone, queue.SendScanProgress(Progress(4), 1));
    EXPECT_EQ(EPostResult::kGone, queue.PostOwnerMessage(WM_SCAN_FINISHED, 0, 0));
    const auto left = queue.TakeMessages();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(3, left[0].m_Progress->m_Done);
    // Two busy answers and two after Close make 4; the post in the next line comes after this
    // count.
    EXPECT_EQ(4, queue.GetRefusedPosts());
    EXPECT_EQ(EPostResult::kGone, queue.PostScanProgress(Progress(5), 1));
    // Files and hits are still accepted after Close. Nobody takes them, so the queue's destructor
    // has to free them.
    queue.AddFoundFile(std::make_unique<CFileItem>(u"never-read.txt", u"C:\\", u"", 1, 0));
    queue.AddDeepScanHit(std::make_unique<tagDeepScanHit>());
}

TEST(ScanOwnerQueue, HandOverKeepsArrivalOrderAndCountsEveryFile) {
    CScanOwnerQueue queue;
    for (int i = 0; i < 3; ++i)
        queue.AddFoundFile(
            std::make_unique<CFileItem>(CString(u"f") + char16_t(u'0' + i), u"C:\\", u"", 1, i));
    // A null file is neither queued nor counted: three files come out below, and the total later
    // reaches 4, not 5.
    queue.AddFoundFile(nullptr);
    auto files = queue.TakeFoundFiles();
    ASSERT_EQ(3u, files.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint64_t>(i), files[i]->GetReference());
    EXPECT_TRUE(queue.TakeFoundFiles().empty());
    // The total counts arrivals, not what is waiting: the three files already taken and this one
    // make 4, so a wait for 4 succeeds at once.
    queue.AddFoundFile(std::make_unique<CFileItem>(u"late", u"C:\\", u"", 1, 9));
    EXPECT_EQ(4u, queue.GetFoundFileTotal());
    EXPECT_TRUE(queue.WaitFoundFileTotal(4, 0));

    // Only the key is set, so the information icon checked below is the record's default.
    tagOwnerMessageBox box;
    box.m_Key = u"NTFSInvalid";
    queue.RequestMessageBox(box);
    const auto boxes = queue.TakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(CString(u"NTFSInvalid"), boxes[0].m_Key);
    EXPECT_EQ(kMessageIconInformation, boxes[0].m_Icon);
}
