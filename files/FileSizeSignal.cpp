/*
 * Reads the current SIGXFSZ disposition first and replaces only the default, so a second call
 * changes nothing.
 */
#include "files/FileSizeSignal.h"

#include <csignal>

namespace rom {

void ignoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace rom
