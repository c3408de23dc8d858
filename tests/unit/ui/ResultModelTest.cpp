// The fill: slices per tick, every item once and in order, the end only after the producer has
// ended, items a stopped worker appends late, and the check counts.
#include "ui/results/ResultModel.h"

#include "engine/ScanOwnerQueue.h"
#include "platform/Thread.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

/// A sink that records the rows the fill added.
class CSinkForTest : public IResultListSink {
public:
    std::vector<const CFileItem*> files;
    std::vector<const tagDeepScanHit*> hits;
    std::vector<bool> visible, media;
    void AddFileRow(CFileItem& item, bool m, bool v) override {
        files.push_back(&item);
        media.push_back(m);
        visible.push_back(v);
    }
    void AddHitRow(tagDeepScanHit& hit, bool m, bool v) override {
        hits.push_back(&hit);
        media.push_back(m);
        visible.push_back(v);
    }
};

std::unique_ptr<CFileItem> NumberedFile(int i) {
    const CString name = CString(u"f") + CString::FromUtf8(std::to_string(i)) + (i % 2 ? u".jpg" : u".mp3");
    return std::make_unique<CFileItem>(name, u"C:\\d\\", u"2015-06-20  10:30", 10, 0);
}

} // namespace

TEST(ResultFill, DrainsAFakeProducerInSlicesEveryItemOnceInOrder) {
    CCachedTextsForTest texts;
    CTypeTreeModel type;
    CPathTreeModel path;
    CTimeTreeModel time;
    CResultModel model({&type, &path, &time});
    CScanOwnerQueue handOver;
    for (int i = 0; i < 2500; ++i)
        handOver.AddFoundFile(NumberedFile(i));
    model.SetProducerEnded(false);
    CSinkForTest sink;

    const size_t expected[] = {1002, 1002, 496, 0};
    for (size_t step = 0; step < 4; ++step) {
        const tagFillTick tick = model.FillResultListTick(&handOver, sink);
        EXPECT_EQ(tick.m_Moved, expected[step]) << step;
        EXPECT_FALSE(tick.m_Finished) << "the producer has not ended";
        EXPECT_EQ(tick.m_BecameNonEmpty, step == 0);
    }
    ASSERT_EQ(sink.files.size(), 2500u);
    for (size_t i = 0; i < sink.files.size(); ++i)
        ASSERT_EQ(sink.files[i], model.GetFiles()[i].get());
    model.SetProducerEnded(true);
    EXPECT_TRUE(model.FillResultListTick(&handOver, sink).m_Finished);
    EXPECT_EQ(model.GetProcessedCount(), 2500u);
    // Nothing is checked while the check keys are empty; the trees saw every file.
    EXPECT_EQ(model.GetCheckedCount(), 0u);
    EXPECT_EQ(type.GetFirstTopLevel()->m_Count, 2500);
    EXPECT_EQ(time.GetFirstTopLevel()->m_Count, 2500);
    EXPECT_EQ(sink.media[0], true);  // mp3
    EXPECT_EQ(sink.media[1], false); // jpg
}

TEST(ResultFill, ItemsAppendedAfterStopStillArrive) {
    // The user's stop sets the engine's stop flag while the worker is still appending; the fill ends
    // only once the owner says the producer has ended (after the join), and that tick drains.
    CScanOwnerQueue handOver;
    CResultModel model;
    CSinkForTest sink;
    model.SetProducerEnded(false);
    handOver.AddFoundFile(NumberedFile(1));
    EXPECT_EQ(model.FillResultListTick(&handOver, sink).m_Moved, 1u);
    EXPECT_FALSE(model.FillResultListTick(&handOver, sink).m_Finished);
    handOver.AddFoundFile(NumberedFile(2)); // appended by the worker after the stop
    model.SetProducerEnded(true);           // the owner has joined the worker
    const tagFillTick last = model.FillResultListTick(&handOver, sink);
    EXPECT_FALSE(last.m_Finished);
    EXPECT_EQ(last.m_Moved, 1u);
    EXPECT_TRUE(model.FillResultListTick(&handOver, sink).m_Finished);
    EXPECT_EQ(sink.files.size(), 2u);
}

TEST(ResultFill, AWorkerThreadAndTheTicksMeetEveryItemOnce) {
    CScanOwnerQueue handOver;
    CResultModel model;
    CSinkForTest sink;
    model.SetProducerEnded(false);
    constexpr int kItems = 5000;
    std::thread worker([&] {
        for (int i = 0; i < kItems; ++i)
            handOver.AddFoundFile(NumberedFile(i));
    });
    while (!handOver.WaitFoundFileTotal(kItems, 0))
        model.FillResultListTick(&handOver, sink);
    worker.join();
    model.SetProducerEnded(true);
    int ticks = 0;
    while (!model.FillResultListTick(&handOver, sink).m_Finished)
        ASSERT_LT(++ticks, 10);
    ASSERT_EQ(sink.files.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(sink.files[static_cast<size_t>(i)]->GetName(), NumberedFile(i)->GetName());
}

TEST(ResultFill, AScanThatFindsNothingEndsAtTheFirstTickAfterItsEnd) {
    CScanOwnerQueue handOver;
    CResultModel model;
    CSinkForTest sink;
    model.SetProducerEnded(false);
    EXPECT_FALSE(model.FillResultListTick(&handOver, sink).m_Finished);
    model.SetProducerEnded(true);
    const tagFillTick tick = model.FillResultListTick(&handOver, sink);
    EXPECT_TRUE(tick.m_Finished);
    EXPECT_FALSE(model.HasResults());
}

TEST(ResultFill, KeysDecideVisibilityAndChecksOfNewItems) {
    CCachedTextsForTest texts;
    CScanOwnerQueue handOver;
    CPathTreeModel path;
    CResultModel model({nullptr, &path, nullptr});
    CSinkForTest sink;
    // A ticked folder and a name filter at the same time: each list keeps its own kind.
    model.CheckedKeys().Set(EFilterKind::kFolder, {u"C:\\keep\\"});
    model.VisibleKeys().Set(EFilterKind::kName, {u"doc"});
    handOver.AddFoundFile(std::make_unique<CFileItem>(u"a.doc", u"C:\\keep\\", u"2015-06-20  10:30", 7, 0));
    handOver.AddFoundFile(std::make_unique<CFileItem>(u"b.jpg", u"C:\\keep\\sub\\", u"2015-06-20  10:30", 5, 0));
    handOver.AddFoundFile(std::make_unique<CFileItem>(u"c.doc", u"C:\\other\\keep\\", u"2015-06-20  10:30", 3, 0));
    model.FillResultListTick(&handOver, sink);
    EXPECT_EQ(sink.visible, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(model.GetFiles()[0]->m_Checked, 1u);
    EXPECT_EQ(model.GetFiles()[1]->m_Checked, 1u);
    EXPECT_EQ(model.GetFiles()[2]->m_Checked, 0u);
    EXPECT_EQ(model.GetCheckedCount(), 2u);
    EXPECT_EQ(model.GetCheckedBytes(), 12u);
    // The folder tree shows the new nodes with the files' states.
    EXPECT_TRUE(path.GetRootNode().FindChild(u"C:")->FindChild(u"keep")->m_Checked);
    EXPECT_FALSE(path.GetRootNode().FindChild(u"C:")->FindChild(u"other")->m_Checked);

    model.OnRowCheck(model.GetFiles()[2].get(), nullptr, true);
    EXPECT_EQ(model.GetCheckedCount(), 3u);
    EXPECT_EQ(model.GetCheckedBytes(), 15u);
    model.OnRowCheck(model.GetFiles()[0].get(), nullptr, false);
    model.RecountChecked();
    EXPECT_EQ(model.GetCheckedCount(), 2u);
    EXPECT_EQ(model.GetCheckedBytes(), 8u);

    model.Clear();
    EXPECT_FALSE(model.HasResults());
    EXPECT_EQ(model.GetCheckedCount(), 0u);
    EXPECT_TRUE(model.CheckedKeys().IsEmpty());
}

TEST(ResultFill, DeepScanListsHitsAndFillsOnlyTheTypeTree) {
    CCachedTextsForTest texts;
    CScanOwnerQueue handOver;
    CTypeTreeModel type;
    CPathTreeModel path;
    CResultModel model({&type, &path, nullptr});
    model.SetDeepScan(true);
    CSinkForTest sink;
    auto hit = std::make_unique<tagDeepScanHit>();
    SetHitText(hit->m_Name, sizeof hit->m_Name, "File0000001.avi");
    SetHitText(hit->m_Extension, sizeof hit->m_Extension, "avi");
    hit->m_Size = 4096;
    handOver.AddDeepScanHit(std::move(hit));
    handOver.AddFoundFile(NumberedFile(1)); // no place in the deep-scan mode
    model.CheckedKeys().Set(EFilterKind::kType, {u"avi"});
    model.FillResultListTick(&handOver, sink);
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_TRUE(sink.media[0]);
    EXPECT_EQ(model.GetCheckedBytes(), 4096u);
    EXPECT_EQ(type.GetFirstTopLevel()->m_Count, 1);
    EXPECT_TRUE(path.IsEmpty());
}
