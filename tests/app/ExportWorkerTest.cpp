#include "app/export/ExportWorker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {
void WaitDone(const rux::ExportWorker& w) {
    for (int i = 0; i < 2000 && !w.done(); ++i)
        std::this_thread::sleep_for(1ms);
}
} // namespace

TEST(ExportWorker, RunsOneJobAtATimeAndHandsOverItsResult) {
    rux::ExportWorker worker;
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(worker.Finish(), "");  // nothing ran

    std::atomic<bool> release{false};
    ASSERT_TRUE(worker.Start([&](std::atomic<float>& p) {
        p = 0.5f;
        while (!release)
            std::this_thread::sleep_for(1ms);
        return std::string("disk full");
    }));
    EXPECT_TRUE(worker.busy());
    // A second export may not replace the handle of a running one.
    EXPECT_FALSE(worker.Start([](std::atomic<float>&) { return std::string(); }));
    release = true;
    WaitDone(worker);
    ASSERT_TRUE(worker.done());
    EXPECT_FLOAT_EQ(worker.progress(), 1.f);
    EXPECT_EQ(worker.Finish(), "disk full");
    EXPECT_FALSE(worker.busy());

    // Collected: the next job starts from 0 and reports success as the empty text.
    ASSERT_TRUE(worker.Start([](std::atomic<float>& p) {
        EXPECT_FLOAT_EQ(p.load(), 0.f);
        return std::string();
    }));
    WaitDone(worker);
    EXPECT_EQ(worker.Finish(), "");
}

TEST(ExportWorker, ThrowingJobIsAFailureAndDestructionWaits) {
    std::atomic<bool> ran{false};
    {
        rux::ExportWorker worker;
        worker.Start([](std::atomic<float>&) -> std::string { throw std::runtime_error("boom"); });
        WaitDone(worker);
        EXPECT_EQ(worker.Finish(), "boom");
        worker.Start([&](std::atomic<float>&) {
            std::this_thread::sleep_for(50ms);
            ran = true;
            return std::string();
        });
    }  // quitting while a job runs joins it instead of aborting
    EXPECT_TRUE(ran);
}
