// The recovery dialog's latest-progress state: reports in, the newest view out, nothing queued.
#include "engine/recovery/RecoverProgressState.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RecoverProgressState, KeepsOnlyTheLatestReport) {
    const struct {
        uintptr_t wParam;
        intptr_t lParam;
        size_t index, count;
        int perMille;
        uint64_t items;
    } steps[] = {
        {0, 3, 0, 3, 0, 1},    // item 0 of 3 starts with an empty bar
        {400, 0, 0, 3, 400, 1}, // its bar
        {5000, 0, 0, 3, 1000, 1}, // a bar past its end is cut
        {1, 3, 1, 3, 0, 2},    // the next item starts at 0 again
        {1, 3, 1, 3, 0, 3},    // the same index posted again is still a new start
    };
    CRecoverProgressState state;
    tagRecoverProgressView view;
    EXPECT_FALSE(state.TakeChanged(&view));
    for (const auto& s : steps) {
        state.Report(s.wParam, s.lParam);
        ASSERT_TRUE(state.TakeChanged(&view)) << s.wParam;
        EXPECT_EQ(view.m_Index, s.index);
        EXPECT_EQ(view.m_Count, s.count);
        EXPECT_EQ(view.m_PerMille, s.perMille);
        EXPECT_EQ(view.m_Items, s.items);
        EXPECT_FALSE(state.TakeChanged(&view)) << "a view is taken once";
    }
    // Reports between two takes fold into the last one.
    state.Report(7, 9);
    state.Report(250, 0);
    state.Report(8, 9);
    ASSERT_TRUE(state.TakeChanged(&view));
    EXPECT_EQ(view.m_Index, 8u);
    EXPECT_EQ(view.m_PerMille, 0);
}

TEST(RecoverProgressState, TheBarCoversTheWholeRun) {
    const struct {
        size_t index, count;
        int perMille;
        int bar;
    } cases[] = {
        {0, 1, 400, 400},      // one item: its own bar
        {0, 0, 250, 250},      // nothing started yet: the bar as reported
        {0, 4, 1000, 250},     // the first of four done
        {3, 4, 500, 875},
        {24999, 50000, 0, 499},
        {49999, 50000, 1000, 1000},
        {60000, 50000, 1000, 1000}, // an index past the count stays at the end
    };
    for (const auto& c : cases) {
        tagRecoverProgressView view;
        view.m_Index = c.index;
        view.m_Count = c.count;
        view.m_PerMille = c.perMille;
        EXPECT_EQ(RunBarValue(view), c.bar) << c.index << " of " << c.count;
    }
}

TEST(RecoverProgressState, AReaderOnAnotherThreadSeesTheLastItem) {
    constexpr size_t kItems = 50000;
    CRecoverProgressState state;
    std::thread worker([&] {
        for (size_t i = 0; i < kItems; ++i) {
            state.Report(i, static_cast<intptr_t>(kItems));
            state.Report(1000, 0);
        }
    });
    tagRecoverProgressView view;
    size_t last = 0;
    while (last + 1 < kItems) {
        if (state.TakeChanged(&view)) {
            EXPECT_GE(view.m_Index, last); // never goes back
            last = view.m_Index;
        }
    }
    worker.join();
    EXPECT_EQ(last, kItems - 1);
}

} // namespace
