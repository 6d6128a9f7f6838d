// The result of a writer, as the run control and the selective job read it.
#pragma once

namespace sstkez {

enum class [[nodiscard]] Result : int{
    kDone = 0,        // the file is complete
    kFileFailed = 1,  // the file cannot be opened or written
    kDbFailed = 2,    // a database error (records written before it stay)
    kNoMemory = 3,    // memory exhausted (selective job, authorisation-class update)
};

// The number the messages show ("RC: %ld").
constexpr long Code(Result result) { return static_cast<long>(result); }

}  // namespace sstkez
