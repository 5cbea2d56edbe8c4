#pragma once
// Keeps a display of console lines (the lines joined by line feeds) up to date while the lines
// grow. Each update hands over only the text added since the previous one, so showing a large
// output costs time in proportion to its size, not to its size times the number of updates.
#include "exec/console_lines.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

class TConsoleDisplay {
public:
    class TUpdate {
    public:
        bool Restart = false; // the display is to be emptied before Append() is added
        // The text to add. Where the lines hold it in one piece it is not copied: it then
        // holds only until the lines change.
        std::string_view Append() const { return Copied ? std::string_view(Copy) : InPlace; }

    private:
        friend class TConsoleDisplay;
        bool Copied = false;
        std::string Copy;
        std::string_view InPlace;
    };

    // What the display lacks of lines. Lines that were cleared or replaced since the last
    // update are shown again from the start.
    TUpdate Next(const TConsoleLines& lines);
    // The display has been emptied; the next update starts it again.
    void Forget();
    // Bytes of the display that show lines (it may hold more after them).
    size_t ShownBytes() const { return Shown; }
    // The first line the next update reads: the lines before it may be forgotten.
    size_t FirstLineNeeded() const { return Lines > 0 ? Lines - 1 : 0; }

    // A display that keeps the output itself (its lines forget what it has shown) holds at
    // most `limit` bytes of it (0: no limit). Past the limit the oldest go, down to half of it
    // and on to the start of the next line, and a line at the top says how much went, as the
    // console does with what it keeps itself. What to cut from the front of the display and
    // the note to put in its place, found with lineStartAfter (the display's position after
    // the end of the line that holds a position, or its end); nothing within the limit.
    struct TFrontCut {
        size_t Bytes;
        std::string Note;
    };
    std::optional<TFrontCut> CutFront(size_t limit,
                                      const std::function<size_t(size_t)>& lineStartAfter);

private:
    uint64_t Generation = 0;
    bool Known = false;       // Generation names the lines shown so far
    size_t Lines = 0;         // lines shown, the last of them perhaps in part
    size_t LastLineBytes = 0; // how much of that last line is shown
    size_t Shown = 0;
    size_t Dropped = 0;   // bytes of output cut from the front
    size_t NoteBytes = 0; // the note that says so, at the front
};

} // namespace korvane
