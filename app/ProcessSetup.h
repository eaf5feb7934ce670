#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesperlock {

// What the process settles before the QApplication exists, and what it reads from its
// surroundings.
class ProcessSetup {
public:
    // Reopens any closed descriptor among 0, 1 and 2 on /dev/null, before anything else opens a
    // file or a connection: the X connection would otherwise get descriptor 1, and the first
    // output line would go into the X protocol stream.
    static void reopenClosedStandardDescriptors();
    // Standard error carries nothing in normal operation: Qt's debug and warning chatter (a
    // missing XDG_RUNTIME_DIR, an unknown font) is dropped; critical and fatal messages still show,
    // and so do Vesperlock's own logging categories ("vesperlock.*") where QT_LOGGING_RULES
    // switches them on.
    static void quietQtMessages();
    // Set while the QApplication is being made: Qt then ends the program when it can open no
    // display at all, and Vesperlock says so in one line and ends with status 1 instead.
    static void openingDisplay(bool opening);
    // Settles how the allocator keeps memory, before any thread starts, so that after the overlay
    // hides the idle process is no larger than before it came:
    // - Buffers of a screen's size (grabs, blur passes, window contents) get mappings of their
    //   own, returned to the system when freed, rather than staying in the heap.
    // - Every thread allocates from the one heap: a heap of a thread's own (the X connection's
    //   reader's, a blur worker's) keeps the pages touched at its end, where trimming does not
    //   reach, and they grew over the first nights.
    static void tuneAllocator();
    // Hands the free parts of the allocator's heap back to the system: after the overlay goes,
    // the night's idle process is no larger than before it came.
    static void releaseFreedMemory();
    // The environment, with HOME taken from the password database when it is unset.
    static std::optional<std::string> environment(std::string_view name);
    // The absolute path of the running program (for the autostart entry).
    static std::filesystem::path executablePath(const std::vector<std::string>& arguments);
};

} // namespace vesperlock
