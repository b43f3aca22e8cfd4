/*
 * Reads the process's resident memory from Linux's /proc.
 */
#include "platform/ProcessMemory.h"

#include <cmath>
#include <fstream>
#include <string>

namespace velmora {

int processMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long long kib = 0;
            status >> kib;
            // The kernel counts in KiB: 153600 becomes 150.
            return int(std::nearbyint(double(kib) / 1024.0));
        }
        // Skips the rest of the line, so the next word read is a key again.
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace velmora
