// Reads programs for the preview on a thread of its own, so that a window's thread only hands
// over the text and posts the result: the newest text wins (a new reading stops the one under
// way between two lines), and the reading says how far it has come.
//
// Each reading gives the toolpath, the scene built from its moves and the index that maps the
// picture and the lines to each other (MoveIndex). The text itself is made on the reading
// thread by the function handed over, so a window converts its own string there and not on its
// thread. `post` runs on the reading thread, once for each reading that finished and is still
// the newest when it finishes; a window passes it to its own thread and must not call Read from
// it (a reading stopped or overtaken is never posted). The destructor stops the reading under way
// and waits for the thread. Every member may be called from the window's thread; none blocks on a
// reading.
//
//   BackgroundReader reader([&](auto reading) { window.Post(reading); });
//   reader.Read([] { return gcode::CodePageText("G1 X10 F100\r\nM30\r\n"); }, 6.0);
//   reader.Read([] { return gcode::CodePageText("G1 X20 F100\r\nM30\r\n"); }, 6.0);
//     -> post runs once or twice, the last time with the reading of X20; Progress() gives
//        nothing once that reading is posted
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "gcode/reader/toolpath.h"
#include "gcode/text/text.h"
#include "scene/move_index.h"
#include "scene/toolpath_scene.h"

namespace scene {

struct Reading {
    bool empty = false;  // the text was empty: nothing to read, and a hint to show
    gcode::Toolpath toolpath;
    ToolpathScene scene;
    MoveIndex index;
};

using SharedReading = std::shared_ptr<const Reading>;

// How far the newest reading has come: the lines read of the lines there are, then whether the
// picture is being built.
struct ReadingProgress {
    std::size_t linesRead = 0;
    std::size_t lines = 0;
    bool drawing = false;
};

class BackgroundReader {
  public:
    using Post = std::function<void(SharedReading)>;
    using MakeText = std::function<gcode::CodePageText()>;

    explicit BackgroundReader(Post post);
    ~BackgroundReader();
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // Reads the text `makeText` gives with the tool table `tools`, drawn with the tool's
    // diameter if known; stops the reading under way, and a reading asked for before it
    // started is never begun.
    void Read(MakeText makeText, std::optional<double> toolDiameter, gcode::ToolTable tools = {});

    // Nothing when no reading is waiting or under way.
    std::optional<ReadingProgress> Progress() const;

  private:
    struct Request {
        MakeText makeText;
        std::optional<double> toolDiameter;
        gcode::ToolTable tools;
        std::uint64_t number = 0;
    };

    void Run(std::stop_token stop);
    std::shared_ptr<Reading> ReadOne(const Request& request, std::stop_token stop);

    Post post_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Request> waiting_;
    std::uint64_t newest_ = 0;  // the number of the newest request
    std::stop_source current_;  // of the reading under way
    bool busy_ = false;
    // Of the reading under way, guarded by mutex_.
    std::size_t lines_ = 0;
    bool drawing_ = false;
    std::shared_ptr<const gcode::ReadingWatch> watch_;
    std::jthread thread_;  // last: started once everything it uses exists, joined first
};

}  // namespace scene
