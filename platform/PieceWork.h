#pragma once
// Work split into numbered pieces that share nothing, spread over a few cores.
#include <cstddef>
#include <functional>

namespace platform {

// Runs job(i) for every i below count: on the calling thread and, when there are two pieces or
// more, on helper threads (one per further core, at most three: the pieces this is used for are
// bound by memory more than by the processor). Pieces are taken in turn, so their order is not
// set. After the first exception no further piece starts; it is rethrown here once every helper
// has stopped. Without a thread to be had, the calling thread does all the pieces.
void ForEachPiece(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace platform
