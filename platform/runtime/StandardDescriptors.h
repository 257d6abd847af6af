#pragma once

namespace qf::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 the program was started
// without (a shell's `>&-`). Called first thing in `main`: a file the
// program opens later would otherwise take the free number, and what it
// writes for standard output (a transcript, a ready line) would land in
// that file. Standard output is opened for reading only, so a write to it
// still fails with EBADF, as on the closed descriptor, and the program can
// say its output was lost.
void keepStandardDescriptorsTaken();

}  // namespace qf::platform
