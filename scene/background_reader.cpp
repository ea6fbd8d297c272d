/*
 * Runs one reading thread that takes the newest waiting request, reads it outside the lock and
 * posts the result only while it is still the newest. The members share their state under mutex_.
 * Each request gets a number from newest_, and a result whose number is no longer newest_ is
 * dropped.
 */
#include "scene/background_reader.h"

#include <algorithm>
#include <future>
#include <utility>

namespace scene {

BackgroundReader::BackgroundReader(Post post)
    : post_(std::move(post)), thread_([this](std::stop_token stop) { Run(stop); }) {}

BackgroundReader::~BackgroundReader() {
    // Stopping current_ ends the reading under way, and stopping the thread's token wakes Run's
    // wait. thread_, the last member, is destroyed first and joins once this lock is released.
    std::lock_guard lock(mutex_);
    current_.request_stop();
    thread_.request_stop();  // the jthread then joins
}

void BackgroundReader::Read(MakeText makeText, std::optional<double> toolDiameter,
                            gcode::ToolTable tools) {
    {
        std::lock_guard lock(mutex_);
        // Together with raising newest_, this makes any result the old reading still gives fail
        // Run's number check. A request that was waiting is overwritten and never begun.
        current_.request_stop();
        waiting_ = Request{std::move(makeText), toolDiameter, std::move(tools), ++newest_};
    }
    wake_.notify_one();
}

std::optional<ReadingProgress> BackgroundReader::Progress() const {
    std::lock_guard lock(mutex_);
    if (!waiting_ && !busy_) return std::nullopt;
    ReadingProgress progress;
    // While a newer request waits, or before ReadOne counts the lines, the progress stays at
    // zeros.
    if (!waiting_ && watch_ != nullptr) {
        progress.lines = lines_;
        // The count is capped at lines_, and once drawing starts every line counts as read.
        progress.linesRead = drawing_ ? lines_ : std::min(watch_->linesRead.load(), lines_);
        progress.drawing = drawing_;
    }
    return progress;
}

void BackgroundReader::Run(std::stop_token stop) {
    while (true) {
        Request request;
        std::stop_token readingStop;
        {
            std::unique_lock lock(mutex_);
            // This is false only when the thread is stopped with nothing waiting, and the thread
            // then ends.
            if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
            request = std::move(*waiting_);
            waiting_.reset();
            current_ = std::stop_source();
            readingStop = current_.get_token();
            busy_ = true;
        }
        std::shared_ptr<Reading> reading = ReadOne(request, readingStop);
        std::lock_guard lock(mutex_);
        busy_ = false;
        watch_ = nullptr;
        // Posted under the lock: a newer request cannot slip in between the check and the post.
        if (reading && request.number == newest_ && !readingStop.stop_requested()) {
            post_(std::move(reading));
        }
    }
}

std::shared_ptr<Reading> BackgroundReader::ReadOne(const Request& request, std::stop_token stop) {
    auto reading = std::make_shared<Reading>();
    const gcode::CodePageText text = request.makeText();
    if (stop.stop_requested()) return nullptr;
    reading->empty = text.empty();
    auto watch = std::make_shared<gcode::ReadingWatch>();
    watch->stop = stop;
    {
        std::lock_guard lock(mutex_);
        // The count is the newlines plus one: "G1\nM30\n" gives 3.
        lines_ = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        drawing_ = false;
        watch_ = watch;
    }
    reading->toolpath = gcode::ReadToolpath(text, request.tools, *watch);
    if (stop.stop_requested()) return nullptr;
    {
        std::lock_guard lock(mutex_);
        drawing_ = true;
    }
    // The index needs the moves alone: built on a second thread while the scene is.
    std::future<MoveIndex> index = std::async(
        std::launch::async, [&moves = reading->toolpath.moves] { return MoveIndex(moves); });
    reading->scene = BuildToolpathScene(reading->toolpath.moves, request.toolDiameter);
    gcode::NoteTools(reading->scene.figures, reading->toolpath, request.tools);
    reading->index = index.get();
    if (stop.stop_requested()) return nullptr;
    return reading;
}

}  // namespace scene
