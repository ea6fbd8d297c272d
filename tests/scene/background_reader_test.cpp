// The reading thread: the newest text wins, a stopped reading is never posted, and the reading
// posted holds the toolpath, the scene and the index.
#include "scene/background_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the reader posts, as a window's thread would receive it.
class Posts {
  public:
    void Take(scene::SharedReading reading) {
        std::lock_guard lock(mutex_);
        readings_.push_back(std::move(reading));
        arrived_.notify_all();
    }
    // Waits (generously: the machine may be loaded) until a posted reading holds `moves` moves.
    scene::SharedReading WaitFor(std::size_t moves) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 120s, [&] {
            return !readings_.empty() && readings_.back()->toolpath.moves.size() == moves;
        });
        return readings_.empty() ? nullptr : readings_.back();
    }
    std::vector<scene::SharedReading> All() {
        std::lock_guard lock(mutex_);
        return readings_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<scene::SharedReading> readings_;
};

std::string Program(int moves) {
    std::string program;
    for (int i = 0; i < moves; ++i) program += "G1 X" + std::to_string(i % 50) + " F100\r\n";
    return program + "M30\r\n";
}

TEST(BackgroundReader, TheNewestTextWins) {
    Posts posts;
    {
        scene::BackgroundReader reader([&](scene::SharedReading r) { posts.Take(std::move(r)); });
        // A long text, overtaken at once by a short one: only the short one may be posted last,
        // and the long one, stopped, is never posted at all.
        const std::string big = Program(400'000);
        reader.Read([big] { return big; }, 6.0);
        reader.Read([] { return Program(3); }, 6.0);
        const scene::SharedReading reading = posts.WaitFor(3);
        ASSERT_NE(reading, nullptr);
        EXPECT_TRUE(reading->toolpath.problems.empty());
        EXPECT_EQ(reading->scene.toolDiameter, 6.0);
        EXPECT_EQ(reading->index.MovesOfLine(2).size(), 1u);
        for (int wait = 0; wait < 100 && reader.Progress(); ++wait)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(reader.Progress(), std::nullopt) << "idle once the newest is posted";
    }
    for (const scene::SharedReading& reading : posts.All()) {
        EXPECT_EQ(reading->toolpath.moves.size(), 3u) << "an overtaken reading was posted";
    }
}

TEST(BackgroundReader, SaysHowFarItHasComeAndStopsWhenDestroyed) {
    Posts posts;
    std::optional<scene::ReadingProgress> seen;
    {
        scene::BackgroundReader reader([&](scene::SharedReading r) { posts.Take(std::move(r)); });
        const std::string big = Program(2'000'000);
        reader.Read([big] { return big; }, std::nullopt);
        for (int wait = 0; wait < 12000; ++wait) {
            const std::optional<scene::ReadingProgress> progress = reader.Progress();
            if (progress && progress->linesRead > 0 && !progress->drawing) {
                seen = progress;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
    }  // destroyed while reading: it must stop and join, not post
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->lines, 2'000'002u);  // the lines, and the empty one after the last break
    EXPECT_GT(seen->linesRead, 0u);
    EXPECT_LT(seen->linesRead, seen->lines);
    EXPECT_TRUE(posts.All().empty());
}

TEST(BackgroundReader, AnEmptyTextIsAReadingToo) {
    Posts posts;
    scene::BackgroundReader reader([&](scene::SharedReading r) { posts.Take(std::move(r)); });
    reader.Read([] { return gcode::CodePageText(); }, 6.0);
    const scene::SharedReading reading = posts.WaitFor(0);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(reading->empty);
}

}  // namespace
