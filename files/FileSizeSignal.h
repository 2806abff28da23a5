#pragma once

namespace rom {

// A file-size limit (ulimit -f) must fail a write with EFBIG rather than
// kill the program half-way, with the user's edits or the files it was
// putting in place. Ignores SIGXFSZ for the whole process, unless a handler
// is set, and never sets it back, so no other thread sees it change. Every
// writer of the file layer calls it before its first write.
void ignoreFileSizeSignal();

} // namespace rom
