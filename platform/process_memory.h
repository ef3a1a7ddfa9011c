// How a short-lived process keeps its working memory. A run touches about
// two megabytes of fresh memory (the section buffers, the masks, the maps
// it compares), and on Linux each 4 KiB page of it costs a fault the first
// time it is written: some 300 faults, a tenth of a run's time.
#pragma once

namespace rutmire::platform {

// Keeps the blocks a process allocates on one heap that grows in steps of
// several megabytes and never shrinks, and asks the system to back it with
// large pages (2 MiB on x86-64), so that a run's buffers come in two or three
// faults. A process's peak memory grows by at most those large pages. Call
// it first thing in main(), before any thread starts; where the system or
// its C library offers nothing of the kind it does nothing.
void keepHeapInLargePages();

} // namespace rutmire::platform
