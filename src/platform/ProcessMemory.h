#pragma once

namespace velmora {

// Resident size of this process in MB (bytes / 1024 / 1024, rounded), 0 when unknown.
int processMemoryMB();

} // namespace velmora
